/*
 * Plays a printer on TCP and records what a client sends it. The serving thread repeats runOnce():
 * poll, read, cut the bytes into command blocks and lines, check them against the printer type,
 * then accept newcomers. Faulty input is noted in errors_ and the reading goes on. mutex_ guards
 * ports and records between that thread and the callers; a caller who changes the ports calls
 * wake() so that the poll starts again with the new descriptors. To refuse connects, a listener
 * gives way to a bound socket that does not listen, which keeps the port taken.
 */
#include "standins/printer/PrinterStandin.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/NamedThread.h"
#include "platform/RegularFile.h"

namespace qv::standin {

namespace {

constexpr std::uint8_t kHeaderType5[6] = {0x1B, 0x2A, 0x72, 0x06, 0xC0, 0x01};
constexpr std::uint8_t kHeaderType12[6] = {0x1B, 0x2A, 0x72, 0x09, 0x40, 0x01};

bool headered(int type) { return type == 5 || type == 12; }

}  // namespace

PrinterStandin::PrinterStandin(PrinterStandinOptions options)
    : options_(std::move(options)), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PrinterStandin::~PrinterStandin() {
    // The thread has to end first: what follows closes its descriptors without the lock.
    stop();
    closeConnection(data_);
    closeConnection(control_);
    closeListener(data_);
    closeListener(control_);
    for (Port* p : {&data_, &control_}) {
        if (p->reserved >= 0) ::close(p->reserved);
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// The header is not counted. parseData() cuts lines by this length and writePgm() takes it as the
// page width, so the two agree.
std::size_t PrinterStandin::lineBytes() const {
    switch (options_.type) {
    case 5: return 1728;
    case 12: return 2368;
    case 7: return 4096;
    default: return 2048;
    }
}

bool PrinterStandin::hasControlPort() const {
    // The same types for which expectedCommands() has a list. A type with a list but no port could
    // not be set up, and lineDone() would note an error for its lines.
    return options_.type == 2 || options_.type == 7 || options_.type == 9;
}

std::vector<std::string> PrinterStandin::expectedCommands() const {
    // Order counts, as parseCommands() compares by position. An entry can hold no zero byte: the
    // text received ends at the first.
    if (options_.type == 2 || options_.type == 9) return {"LPI 200", "SHA 64"};
    if (options_.type == 7)
        return {"Direction:F", "LPIsel:3", std::string("Contrast:\xCF"), std::string("Format:\xFF\x3F"), "Shades:64",
                "Mark:"};
    return {};
}

bool PrinterStandin::listen(Port& port, std::uint16_t number, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A refusal binds its placeholder beside the listener before closing it (see refuse()).
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(number);
    if (::inet_pton(AF_INET, options_.address.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        error = "cannot listen on " + options_.address + ":" + std::to_string(number) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    port.listener = fd;
    // Read back from the socket, because number 0 lets the system choose; start(), refuse() and
    // reopen() need the real one.
    port.number = ntohs(addr.sin_port);
    return true;
}

void PrinterStandin::closeListener(Port& port) {
    // Shut down first: the serving thread may be polling this socket, and a close alone
    // leaves it listening (and taking connects) until that poll returns.
    if (port.listener >= 0) ::shutdown(port.listener, SHUT_RDWR);
    if (port.listener >= 0) ::close(port.listener);
    port.listener = -1;
}

void PrinterStandin::refuse(Port& port) {
    if (port.listener < 0) return;
    // The placeholder is bound while the listener still holds the port, so there is no moment
    // in which the port is free for another socket (a client's ephemeral port, or a connect
    // that meets itself); only then does the listener go.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port.number);
        ::inet_pton(AF_INET, options_.address.c_str(), &addr.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // Bound but not listening: the port stays ours and connects to it are refused.
            port.reserved = fd;
        } else {
            // Without the placeholder another socket may take the port, but the listener still
            // goes.
            std::fprintf(stderr, "printer stand-in: cannot hold port %u while refusing: %s\n",
                         static_cast<unsigned>(port.number), std::strerror(errno));
            ::close(fd);
        }
    }
    closeListener(port);
}

void PrinterStandin::reopen(Port& port) {
    if (port.listener >= 0 || port.number == 0) return;
    // The placeholder becomes the listener again: the port never leaves our hands.
    if (port.reserved >= 0 && ::listen(port.reserved, 4) == 0) {
        port.listener = port.reserved;
        port.reserved = -1;
        return;
    }
    if (port.reserved >= 0) ::close(port.reserved);
    port.reserved = -1;
    std::string ignored;
    listen(port, port.number, ignored);
}

void PrinterStandin::closeConnection(Port& port) {
    if (port.connection >= 0) ::close(port.connection);
    port.connection = -1;
    // Half a line or command must not be joined to the next connection's bytes.
    port.pending.clear();
}

bool PrinterStandin::start(std::string* error) {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        bool ok = false;
        // The control port sits right above the data port: with port 0, find a free pair.
        for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
            if (!listen(data_, options_.port, text)) break;
            if (!hasControlPort()) {
                ok = true;
            } else if (data_.number < 65535 && listen(control_, static_cast<std::uint16_t>(data_.number + 1), text)) {
                ok = true;
            } else {
                // The port above cannot be had, say 40001 beside 40000. With port 0 the next
                // attempt asks the system for another; a fixed port is not retried.
                closeListener(data_);
                if (options_.port != 0) break;
            }
        }
        if (!ok) {
            if (error) *error = text;
            return false;
        }
        dataPort_.store(data_.number);
    }
    running_.store(true);
    thread_ = platform::startNamedThread("PRINTER_STANDIN", [this] { loop(); });
    return true;
}

void PrinterStandin::stop() {
    if (!running_.exchange(false)) return;
    // Ends the poll at once instead of after up to 50 ms.
    wake();
    thread_.join();
}

void PrinterStandin::loop() {
    while (running_.load()) runOnce(50);
}

void PrinterStandin::wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

// The caller holds mutex_. Just the listeners change here; open connections go on. Calling it
// again is harmless, as refuse() and reopen() return when the port is already in the state asked
// for.
void PrinterStandin::applyRefusals() {
    if (refuseAll_) refuse(data_);
    else reopen(data_);
    if (!hasControlPort()) return;
    if (refuseAll_ || refuseControl_) refuse(control_);
    else reopen(control_);
}

void PrinterStandin::refuseConnections(bool refuse) {
    {
        std::lock_guard lock(mutex_);
        refuseAll_ = refuse;
        applyRefusals();
    }
    wake();
}

void PrinterStandin::refuseControl(bool refuse) {
    {
        std::lock_guard lock(mutex_);
        // refuseAll_ outranks this: the control port opens again once both are false.
        refuseControl_ = refuse;
        applyRefusals();
    }
    wake();
}

void PrinterStandin::closeAfterLines(int n) {
    std::lock_guard lock(mutex_);
    closeAfter_ = n;
}

int PrinterStandin::connectionsAccepted() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

std::size_t PrinterStandin::lineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::vector<PrintedLine> PrinterStandin::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> PrinterStandin::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<std::size_t> PrinterStandin::resetBytes() const {
    std::lock_guard lock(mutex_);
    // One entry for a data connection, in order of arrival: the bytes of the reset pairs it opened
    // with.
    return resetBytes_;
}

std::vector<std::uint8_t> PrinterStandin::dataBytes() const {
    std::lock_guard lock(mutex_);
    return dataBytes_;
}

std::vector<std::string> PrinterStandin::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

bool PrinterStandin::readInto(Port& port) {
    std::uint8_t chunk[16384];
    for (;;) {
        // Reads until the socket has no more. True means the connection still stands, false that
        // runOnce() should close it.
        const ssize_t n = ::recv(port.connection, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            port.pending.insert(port.pending.end(), chunk, chunk + n);
            if (&port == &data_) dataBytes_.insert(dataBytes_.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        return false;  // closed by the program, or failed
    }
}

void PrinterStandin::runOnce(int waitMs) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        for (Port* p : {&data_, &control_}) {
            // A descriptor of -1 is skipped by poll, so closed ports need no special case.
            fds.push_back({p->listener, POLLIN, 0});
            fds.push_back({p->connection, POLLIN, 0});
        }
    }
    ::poll(fds.data(), fds.size(), waitMs);
    // Reading sets the counter back to 0; otherwise later polls would return at once. The results
    // for the ports are not looked at: the poll ran without the lock and the descriptors may have
    // changed, so the reads and accepts below are simply tried, without blocking.
    if (fds[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    }
    std::lock_guard lock(mutex_);
    // Read what the current connections hold before a newcomer replaces them.
    if (control_.connection >= 0 && !readInto(control_)) closeConnection(control_);
    // Done before the lines, which parseData() may hold back until the expected commands are in.
    parseCommands();
    if (data_.connection >= 0 && !readInto(data_)) {
        // The last chance for lines held back: closeConnection() discards what is pending.
        parseData(true);
        closeConnection(data_);
    }
    parseData();
    if (control_.listener >= 0) {
        const int fd = ::accept4(control_.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            closeConnection(control_);
            control_.connection = fd;
            // Reset for a new connection, not when the old one closes, so a client may send its
            // commands, hang up and go on to print.
            commandsThisConnection_ = 0;
        }
    }
    if (data_.listener >= 0) {
        const int fd = ::accept4(data_.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            // The newcomer takes over; an unfinished line of the old connection is dropped.
            closeConnection(data_);
            data_.connection = fd;
            ++connections_;
            resetBytes_.push_back(0);
            // Only headered types may open with resets. For the others the first bytes are grey
            // values already, even 0x1B 0x41.
            afterReset_ = !headered(options_.type);
        }
    }
}

void PrinterStandin::parseCommands() {
    const std::vector<std::string> expected = expectedCommands();
    std::size_t at = 0;
    std::vector<std::uint8_t>& p = control_.pending;
    while (p.size() - at >= kCommandBytes) {
        const auto block = p.begin() + static_cast<std::ptrdiff_t>(at);
        const auto end = std::find(block, block + kCommandBytes, std::uint8_t{0});
        std::string text(block, end);
        if (!std::all_of(end, block + kCommandBytes, [](std::uint8_t b) { return b == 0; }))
            errors_.push_back("command block not padded with zeros: " + text);
        // The position moves on after a mismatch too, so one wrong command in the place of a right
        // one gives one error.
        if (commandsThisConnection_ >= expected.size() || expected[commandsThisConnection_] != text)
            errors_.push_back("command out of order: " + text);
        commands_.push_back(std::move(text));
        ++commandsThisConnection_;
        at += kCommandBytes;
    }
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(at));
}

void PrinterStandin::parseData(bool closing) {
    // The set-up commands and the lines come on two connections, which the network may
    // deliver in either order: lines wait while the commands the device sent first are still
    // on their way (a device that sends lines without commands still shows, at the close).
    if (!closing && control_.connection >= 0 && commandsThisConnection_ < expectedCommands().size()) return;
    std::vector<std::uint8_t>& p = data_.pending;
    const std::size_t length = lineBytes();
    const bool withHeader = headered(options_.type);
    const std::uint8_t* header = options_.type == 12 ? kHeaderType12 : kHeaderType5;
    std::size_t at = 0;
    bool strayReported = false;
    // lineDone() may close the connection and clear p; without this test p.size() - at would wrap
    // round.
    while (data_.connection >= 0) {
        const std::size_t left = p.size() - at;
        if (!afterReset_) {
            if (left < 2) break;
            if (p[at] == 0x1B && p[at + 1] == 0x41) {
                if (!resetBytes_.empty()) resetBytes_.back() += 2;
                at += 2;
                continue;
            }
            // From the first other bytes on, 0x1B 0x41 no longer counts as a reset on this
            // connection.
            afterReset_ = true;
        }
        if (withHeader) {
            // A whole line has to be there, 6 + 1728 = 1734 bytes for type 5, before its header is
            // looked at.
            if (left < 6 + length) break;
            if (!std::equal(header, header + 6, p.begin() + static_cast<std::ptrdiff_t>(at))) {
                // The search moves on a byte at a time to the next header; strays are reported
                // once per call, at the first one's offset in the pending bytes.
                if (!strayReported) errors_.push_back("byte outside a line at " + std::to_string(at));
                strayReported = true;
                ++at;
                continue;
            }
            at += 6;
        } else if (left < length) {
            break;
        }
        const auto begin = p.begin() + static_cast<std::ptrdiff_t>(at);
        at += length;
        // A copy, as lineDone() may clear the pending bytes.
        lineDone(std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(length)));
    }
    if (data_.connection >= 0) p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(std::min(at, p.size())));
}

void PrinterStandin::lineDone(std::vector<std::uint8_t> data) {
    const int type = options_.type;
    // 0 to 63 for types 5 and 12, 33 to 254 for type 7; the others may use the whole byte.
    const auto outside = [&](std::uint8_t v) {
        if (type == 5 || type == 12) return v > 63;
        if (type == 7) return v < 33 || v > 254;
        return false;
    };
    if (std::any_of(data.begin(), data.end(), outside))
        errors_.push_back("grey value outside the range of type " + std::to_string(type) + " in line " +
                          std::to_string(lines_.size()));
    // Lines get here too early when no control connection is open, or at the close, where
    // parseData() does not wait.
    if (commandsThisConnection_ < expectedCommands().size())
        errors_.push_back("line before the printer was set up: line " + std::to_string(lines_.size()));
    lines_.push_back({connections_, std::move(data)});
    // closeAfterLines(3) lets three lines in: the third is kept, then the count reaches 0.
    if (closeAfter_ > 0 && --closeAfter_ == 0) {
        // The printer goes away: its connections close and it takes no new ones.
        closeAfter_ = -1;
        refuseAll_ = true;
        closeConnection(data_);
        closeConnection(control_);
        // Called directly, since runOnce() already holds mutex_ here and refuseConnections() would
        // take it a second time. refuseConnections(false) brings the printer back.
        applyRefusals();
    }
}

bool PrinterStandin::writePgm(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // The bytes go out as received, so maxval follows the type's grey range; against 255, a page
    // of values up to 63 would look nearly black.
    const int maxval = options_.type == 5 || options_.type == 12 ? 63 : 255;
    std::string page = "P5\n" + std::to_string(lineBytes()) + ' ' + std::to_string(lines_.size()) + '\n' +
                       std::to_string(maxval) + '\n';
    for (const PrintedLine& line : lines_) page.append(line.data.begin(), line.data.end());
    return platform::replaceFile(path, page);
}

}  // namespace qv::standin
