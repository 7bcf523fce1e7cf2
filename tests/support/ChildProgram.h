/*
 * Spawns a process with its own arguments, environment and output files, then follows it by its
 * process id. The constructor does all the preparation, waitForExit collects the exit status and
 * keeps it in status_, and the destructor looks there to learn whether there is still a process to
 * end. The two free functions read /proc, so they need Linux.
 */
#pragma once
// One of our programs run as a process in a working folder, its output captured in files
// there; killed when the test ends without it having ended.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

extern char** environ;

namespace qv::test {

class ChildProgram {
public:
    // env: "NAME=value" entries that replace or join this process's environment for the child.
    ChildProgram(const std::string& program, const TempDir& folder, const std::string& outputName,
                 std::vector<std::string> args = {}, std::vector<std::string> env = {})
        : out_(folder.file(outputName + ".out")), err_(folder.file(outputName + ".err")) {
        // The program's path is also argv[0]. It is used as given, without a search of PATH.
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, which must not change or go away before the
        // spawn.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions run in the order they were added, so both output files are opened before
        // the change of folder. O_TRUNC empties what an earlier run left under the same name.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            // Whole names are compared, up to the equals sign: a given "HOME=/x" replaces
            // "HOME=/root" and leaves "HOMEPAGE=y" alone.
            for (const std::string& given : env) replaced = replaced || given.substr(0, given.find('=')) == name;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        started_ = posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProgram() {
        // Once the status is collected the system may give the id to another process, so a child
        // already waited for is not signalled. The wait after the kill leaves no zombie behind.
        if (started_ && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return pid_; }
    void signal(int s) const { ::kill(pid_, s); }
    // The exit status, once the process ended normally within timeoutMs.
    std::optional<int> waitForExit(int64_t timeoutMs) {
        waitUntil(
            [&] {
                int status = 0;
                // WNOHANG returns 0 while the child runs. A child can be waited for just once, so
                // the stored status also answers later calls.
                if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
                return status_.has_value();
            },
            timeoutMs);
        // A child ended by a signal gives no value, the same as one still running at the timeout.
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    std::string out() const { return TempDir::read(out_); }
    std::string err() const { return TempDir::read(err_); }

private:
    std::string out_;
    std::string err_;
    pid_t pid_ = -1;
    bool started_ = false;
    // The raw status from waitpid, empty until the child has been collected.
    std::optional<int> status_;
};

// The processes named `name` that work in `folder` (whoever started them).
inline std::vector<pid_t> processesNamedIn(const std::string& name, const std::string& folder) {
    std::vector<pid_t> found;
    std::error_code ec;
    // The cwd links in /proc hold resolved paths, so the folder must be resolved too or a symbolic
    // link in it would prevent a match.
    const auto wanted = std::filesystem::weakly_canonical(folder, ec);
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string c;
        std::getline(comm, c);
        // The kernel keeps 15 characters of a name here, so `name` must be no longer. A process
        // that has gone meanwhile reads as empty and is passed over.
        if (c != name) continue;
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path() / "cwd", linkError) == wanted) found.push_back(std::stoi(id));
    }
    return found;
}

// True while a process with this id exists (zombies count as gone).
inline bool processAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    std::string line;
    std::getline(stat, line);
    // The line reads like "42 (name) S 1". The name may itself hold spaces and parentheses, so the
    // last one is sought; the state letter stands two places after it.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace qv::test
