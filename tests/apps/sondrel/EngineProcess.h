/*
 * Builds the settings text that points an engine at a test's ports, and runs the program with
 * posix_spawn. The constructor hands the child the test's folder through its environment and sends
 * its stdout and stderr to files there. Liveness checks and exit waits then go through one
 * non-blocking waitpid, whose status is kept once it arrives. The settings file must be written
 * before the object is constructed, as the child starts at once.
 */
#pragma once
// The sondrel program as a child process of a test: its own configuration folder (the
// engine's settings file lives there), its output captured in files, its exit status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

extern char** environ;

namespace qv::test {

inline std::string engineSettingsFile(const TempDir& config) { return config.file("Pelworth_Bathymetric_Processing.ini"); }

// Settings that point the engine's three links at the given ports.
inline std::string engineLinkSettings(int control, int dataInput, int dataOutput) {
    return "[controlStatus]\nPort=" + std::to_string(control) + "\n[dataInput]\nPort=" + std::to_string(dataInput) +
           "\n[dataOutput]\nPort=" + std::to_string(dataOutput) + "\n";
}

class EngineProcess {
public:
    EngineProcess(const TempDir& config, const std::string& name = "sondrel") : config_(config), name_(name) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            // The 20 characters compared include the equals sign, so a longer variable name with
            // the same beginning is still passed on.
            if (std::strncmp(*e, "QUORVANE_CONFIG_DIR=", 20) != 0) env.emplace_back(*e);
        }
        env.push_back("QUORVANE_CONFIG_DIR=" + config.path().string());
        std::vector<char*> envp;
        // The pointers lead into the strings of env, so they are taken only after its last
        // push_back, which could move them.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = SONDREL_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = config.file(name + ".out"), err = config.file(name + ".err");
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        started_ = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~EngineProcess() {
        // running() reaps a child that has already ended, so the kill goes only to a pid still
        // held by this child.
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    bool running() {
        poll();
        return started_ && !status_;
    }
    void signal(int s) const { ::kill(pid_, s); }
    // The exit code once the process ended normally within timeoutMs.
    std::optional<int> waitForExit(int64_t timeoutMs) {
        waitUntil([&] { return poll(); }, timeoutMs);
        // Empty on a timeout and also when a signal killed the process.
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    std::string err() const { return TempDir::read(config_.file(name_ + ".err")); }

private:
    bool poll() {
        // A child can be reaped only once, so later calls answer from the stored status.
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
    }

    // Held by reference: the folder must outlive this object.
    const TempDir& config_;
    std::string name_;
    pid_t pid_ = -1;
    bool started_ = false;
    std::optional<int> status_;
};

}  // namespace qv::test
