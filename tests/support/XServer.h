#pragma once
// A virtual X server (Xvfb) of a test's own, on a display number the server picks free, for a
// program test that works the program's windows from outside as an operator would (xdotool:
// windows found by name, keys typed into them). Stopped when the test ends.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Wait.h"

extern char** environ;

namespace qv::test {

// Whether a program is on the PATH.
inline bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class XServer {
public:
    XServer() {
        if (!onPath("Xvfb") || !onPath("xdotool")) {
            why_ = "Xvfb or xdotool is not installed";
            return;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why_ = "no pipe";
            return;
        }
        // The server writes the display number it took to the pipe once it is ready.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "1680x1050x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (!started) {
            ::close(fds[0]);
            pid_ = -1;
            why_ = "Xvfb did not start";
            return;
        }
        std::string number;
        waitUntil(
            [&] {
                pollfd p{fds[0], POLLIN, 0};
                if (::poll(&p, 1, 100) != 1) return false;
                char c = 0;
                if (::read(fds[0], &c, 1) != 1) return true;  // ended
                if (c == '\n') return true;
                number += c;
                return false;
            },
            30'000);
        ::close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb named no display";
            return;
        }
        display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ready() const { return !display_.empty(); }
    // Why there is no server, when there is none.
    const std::string& why() const { return why_; }
    const std::string& display() const { return display_; }
    // "DISPLAY=:n", for a program's environment.
    std::string environment() const { return "DISPLAY=" + display_; }

    // The output of an xdotool command on this display.
    std::string xdotool(const std::string& arguments) const {
        std::string out;
        FILE* p = ::popen(("DISPLAY=" + display_ + " xdotool " + arguments + " 2>/dev/null").c_str(), "r");
        if (!p) return out;
        char buffer[256];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
        return out;
    }
    // The first visible window of that exact name (no pattern characters), once there is one.
    std::optional<std::string> window(const std::string& name) const {
        std::string quoted = "'^";
        for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        const std::string found = xdotool("search --onlyvisible --name " + quoted + "$'");
        if (found.empty()) return std::nullopt;
        return found.substr(0, found.find('\n'));
    }
    // Keys typed into the window (focused first), as xdotool names them ("alt+f", "Return").
    void type(const std::string& window, const std::string& keys) const {
        xdotool("windowfocus --sync " + window + " key --clearmodifiers " + keys);
    }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

}  // namespace qv::test
