/*
 * Turns SIGTERM and SIGINT into bytes on a non-blocking pipe that ordinary code reads later. Calls
 * of install share one pipe and are counted; onSignal writes the signal number, take reads one
 * back, and the last uninstall undoes it all. A mutex guards the shared state, but the write end
 * is atomic because a handler must not lock.
 */
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

namespace qv::platform {

namespace {

std::atomic<int> writeFd{-1};
int readFd = -1;
int users = 0;  // installs not yet matched by an uninstall
std::mutex installMutex;
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int signal) {
    // The interrupted code may still have to read errno, which the write can change.
    int saved = errno;
    int fd = writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe already holds enough wake-ups; the byte may be dropped.
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

int TerminationSignals::install() {
    std::lock_guard lock(installMutex);
    if (readFd >= 0) {
        ++users;
        return readFd;
    }
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
    readFd = fds[0];
    // Stored before the handlers are set, so the first signal already finds the pipe.
    writeFd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
    users = 1;
    return readFd;
}

int TerminationSignals::take() {
    std::lock_guard lock(installMutex);
    if (readFd < 0) return 0;
    unsigned char byte = 0;
    return ::read(readFd, &byte, 1) == 1 ? byte : 0;
}

void TerminationSignals::uninstall() {
    std::lock_guard lock(installMutex);
    if (readFd < 0 || --users > 0) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) ::sigaction(s, &action, nullptr);
    ::close(writeFd.exchange(-1));
    ::close(readFd);
    readFd = -1;
}

}  // namespace qv::platform
