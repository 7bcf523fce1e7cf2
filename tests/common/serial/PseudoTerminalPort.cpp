/*
 * Puts a pseudo-terminal pair behind a device-like link. create() opens both ends and points the
 * link at the slave, remove() deletes the link and closes them, and the constructor and destructor
 * go through these two. send() and receive() work on the master, while waitInputQueued() asks the
 * slave what has arrived; a master_ of -1 marks the device as absent.
 */
#include "tests/common/serial/PseudoTerminalPort.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <sys/ioctl.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace qv::test {

PseudoTerminalPort::PseudoTerminalPort(const std::filesystem::path& folder, int comPort)
    : link_(folder / ("tty" + std::to_string(comPort - 1))) {
    create();
}

PseudoTerminalPort::~PseudoTerminalPort() { remove(); }

std::string PseudoTerminalPort::prefixFor(const std::filesystem::path& folder) {
    return (folder / "tty").string();
}

void PseudoTerminalPort::create() {
    // Drops a pair still open, since its descriptors would be overwritten and create_symlink fails
    // on an existing link.
    remove();
    char name[256] = {};
    // Raw mode passes bytes through unchanged: no echo, no line buffering, no newline translation.
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    std::filesystem::create_symlink(name, link_);
}

void PseudoTerminalPort::remove() {
    if (master_ < 0) return;
    // The error_code overload does not throw on a failed removal, which matters because the
    // destructor comes through here.
    std::error_code ec;
    std::filesystem::remove(link_, ec);
    ::close(slave_);
    ::close(master_);
    master_ = slave_ = -1;
}

void PseudoTerminalPort::send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) throw std::runtime_error("write to pseudo-terminal failed");
        done += static_cast<size_t>(n);
    }
}

std::string PseudoTerminalPort::receive(int timeoutMs) {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    // The full timeout covers only the first byte; after that, 50 ms of silence ends the message.
    while (::poll(&p, 1, out.empty() ? timeoutMs : 50) > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

bool PseudoTerminalPort::waitInputQueued(size_t n, int timeoutMs) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int queued = 0;
        if (::ioctl(slave_, FIONREAD, &queued) == 0 && static_cast<size_t>(queued) >= n) return true;
        // Checked after the query, so a timeout of 0 still looks once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::yield();
    }
}

termios PseudoTerminalPort::lineSettings() const {
    termios t{};
    ::tcgetattr(master_, &t);  // on a master this reads the slave's settings
    return t;
}

}  // namespace qv::test
