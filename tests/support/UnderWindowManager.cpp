// under-window-manager: runs a test program on an X display of its own, as the demo shows the
// programs: a private Xvfb screen (1680x1050 unless --screen says otherwise) with openbox
// framing the windows, or with no window manager (--no-window-manager).
//
//   under-window-manager [--screen WxH] [--no-window-manager] -- program [arguments...]
//
// The display number is the first free one of QV_TEST_X_DISPLAYS ("first-last", 200-399 unless
// set): a number another server holds is passed over, also when two runs start together (the
// server refuses a number whose lock it cannot take). The program gets DISPLAY and
// QT_QPA_PLATFORM=xcb; its exit status is this one's. The servers end with it, also when this
// runner is killed.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy with builds and other tests.
constexpr auto kServerStart = std::chrono::seconds(60);
constexpr auto kWindowManagerStart = std::chrono::seconds(60);
constexpr auto kEnding = std::chrono::seconds(10);

std::string logFolder() {
    const char* out = std::getenv("QV_TEST_OUTPUT_DIR");
    const std::string folder = out && *out ? out : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

// Starts a program whose standard output and error go to the log file, and which is killed
// when this runner ends. keepFd stays open in it (the server's ready pipe).
pid_t spawn(const std::vector<std::string>& args, const std::string& log, const std::vector<std::string>& env,
            int keepFd = -1) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (!log.empty()) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
    }
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::fprintf(stderr, "under-window-manager: cannot run %s: %s\n", argv[0], std::strerror(errno));
    ::_exit(127);
}

bool exited(pid_t pid, int* status = nullptr) {
    int s = 0;
    if (::waitpid(pid, &s, WNOHANG) != pid) return false;
    if (status) *status = s;
    return true;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + kEnding;
    while (!exited(pid)) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void printLog(const std::string& log) {
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) std::fprintf(stderr, "  %s", line);
        std::fclose(f);
    }
}

struct Server {
    pid_t pid = -1;
    int display = -1;
    std::string log;
};

// A number whose lock names a running process. A server killed outright (a runner killed on a
// test's timeout takes its servers with it) leaves its lock and socket behind: Xvfb takes such
// a number over, so it is tried again.
bool heldByALiveServer(int display) {
    FILE* lock = std::fopen(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), "r");
    if (!lock) return false;
    long pid = 0;
    const bool named = std::fscanf(lock, "%ld", &pid) == 1 && pid > 0;
    std::fclose(lock);
    return !named || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Starts Xvfb on the first display number of the range it can take; the server says on a pipe
// when it accepts connections. It does not reset when its last client leaves (a program
// connecting during a reset would be refused).
std::optional<Server> startServer(int first, int last, const std::string& screen) {
    for (int n = first; n <= last; ++n) {
        const std::string number = std::to_string(n);
        if (heldByALiveServer(n)) continue;
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return std::nullopt;
        Server server{.display = n, .log = logFolder() + "/xvfb-" + number + ".log"};
        server.pid = spawn({"Xvfb", ":" + number, "-screen", "0", screen + "x24", "-nolisten", "tcp", "-noreset", "-displayfd",
                            std::to_string(ready[1])},
                           server.log, {}, ready[1]);
        ::close(ready[1]);
        std::string said;
        const auto deadline = Clock::now() + kServerStart;
        while (Clock::now() < deadline && said.find('\n') == std::string::npos) {
            pollfd p{ready[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[32];
            const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
            if (got <= 0) break;  // the server ended: the number was taken meanwhile
            said.append(buffer, static_cast<size_t>(got));
        }
        ::close(ready[0]);
        if (said.find('\n') != std::string::npos && !exited(server.pid)) return server;
        std::fprintf(stderr, "under-window-manager: Xvfb did not start on :%d\n", n);
        printLog(server.log);
        end(server.pid);
    }
    return std::nullopt;
}

// True once a window manager has said on the root window that it runs.
bool windowManagerRuns(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool runs = false;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_get_property_reply_t* p =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            runs = p && xcb_get_property_value_length(p) > 0;
            std::free(p);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return runs;
}

pid_t running = -1;  // the test program, for the signals this runner passes on

void passOn(int signal) {
    if (running > 0) ::kill(running, signal);
}

}  // namespace

int main(int argc, char** argv) {
    std::string screen = "1680x1050";
    bool windowManager = true;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--screen" && i + 1 < argc) screen = argv[++i];
        else if (a == "--no-window-manager") windowManager = false;
        else {
            std::fprintf(stderr, "usage: under-window-manager [--screen WxH] [--no-window-manager] -- program [arguments...]\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "under-window-manager: no program given\n");
        return 2;
    }

    int first = 200;
    int last = 399;
    if (const char* range = std::getenv("QV_TEST_X_DISPLAYS")) std::sscanf(range, "%d-%d", &first, &last);
    const std::optional<Server> server = startServer(first, last, screen);
    if (!server) {
        std::fprintf(stderr, "under-window-manager: no X server could be started on :%d to :%d (Xvfb is installed by scripts/setup)\n",
                     first, last);
        return 1;
    }
    const std::string display = ":" + std::to_string(server->display);

    pid_t manager = -1;
    if (windowManager) {
        const std::string log = logFolder() + "/openbox-" + std::to_string(server->display) + ".log";
        manager = spawn({"openbox", "--sm-disable"}, log, {"DISPLAY=" + display});
        const auto deadline = Clock::now() + kWindowManagerStart;
        while (!windowManagerRuns(display)) {
            if (exited(manager) || Clock::now() > deadline) {
                std::fprintf(stderr, "under-window-manager: openbox did not start on %s (it is installed by scripts/setup)\n",
                             display.c_str());
                printLog(log);
                end(manager);
                end(server->pid);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::vector<std::string> command(argv + i, argv + argc);
    std::fprintf(stderr, "under-window-manager: %s on %s (%s)\n", command[0].c_str(), display.c_str(),
                 windowManager ? "openbox" : "no window manager");
    std::signal(SIGTERM, passOn);
    std::signal(SIGINT, passOn);
    running = spawn(command, "", {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
    int status = 0;
    while (::waitpid(running, &status, 0) < 0 && errno == EINTR) {
    }
    running = -1;
    end(manager);
    end(server->pid);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
