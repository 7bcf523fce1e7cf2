/*
 * Drives a serial device through a non-blocking descriptor, with poll doing the waiting.
 * serialOpen builds a SerialHandle, and serialOpenDevice turns its name into a device path, puts
 * the terminal in raw mode with marked input and stores the descriptor once that has succeeded;
 * serialConfigure then lays a parsed settings text over it. Received bytes pass through the
 * handle's LineStatusDecoder, whose state carries over between reads, so opening and purging the
 * input reset it. Reads, writes and line controls on a null handle or one without a device return
 * 0.
 */
#include "common/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/serial/SerialDevicePath.h"
#include "common/serial/SerialSpeed.h"

namespace qv {

namespace {

using SteadyClock = std::chrono::steady_clock;

bool isLive(const SerialHandle* h) { return h && h->tag == SerialHandle::kLiveTag; }
bool isOpen(const SerialHandle* h) { return isLive(h) && h->device >= 0; }

// B0 stands for a rate without a case here, such as 14400, which serialConfigure sets through
// setArbitrarySerialSpeed instead. It must not reach the device as a speed, since termios takes B0
// as a request to hang up.
speed_t termiosSpeed(int baud) {
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts digits alone: a sign, a blank or a zero value fails and leaves out untouched. Testing
// the limit after each digit stops a long run before v can overflow.
bool parsePositive(std::string_view s, int maxValue, int& out) {
    if (s.empty()) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > maxValue) return false;
    }
    if (v == 0) return false;
    out = static_cast<int>(v);
    return true;
}

void closeDevice(SerialHandle& h) {
    if (h.device < 0) return;
    ::ioctl(h.device, TIOCNXCL);  // a pseudo-terminal keeps the flag while its master lives
    ::close(h.device);
    // The destructor runs this again after serialClose; -1 keeps it from closing a descriptor
    // number that may by then belong to another file.
    h.device = -1;
}

// A passed deadline gives 0, which makes poll return at once; a negative value would make it wait
// without limit.
int remainingMs(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

SerialHandle::~SerialHandle() { closeDevice(*this); }

// Works on a local copy, so out changes only when the whole text is valid. "9600" alone gives 9600
// baud with the defaults N, 8 and one stop bit, while "9600," fails on its empty parity field.
bool parseSerialLineSettings(std::string_view text, SerialLineSettings& out) {
    SerialLineSettings s;
    std::string_view fields[4];
    int n = 0;
    while (true) {
        size_t comma = text.find(',');
        if (n == 4) return false;
        fields[n++] = trim(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (!parsePositive(fields[0], 4'000'000, s.baud)) return false;
    if (n > 1) {
        if (fields[1].size() != 1) return false;
        char p = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
        if (std::strchr("NEOMS", p) == nullptr || p == '\0') return false;
        s.parity = p;
    }
    if (n > 2 && (!parsePositive(fields[2], 8, s.dataBits) || s.dataBits < 5)) return false;
    if (n > 3) {
        if (fields[3] == "1") s.stopBitsTimesTwo = 2;
        else if (fields[3] == "1.5") s.stopBitsTimesTwo = 3;
        else if (fields[3] == "2") s.stopBitsTimesTwo = 4;
        else return false;
    }
    out = s;
    return true;
}

SerialHandlePtr serialOpen(std::string_view portName, const char* settings) {
    auto h = std::make_unique<SerialHandle>();
    std::string_view cut = portName.substr(0, SerialHandle::kNameCapacity - 1);
    std::memcpy(h->name, cut.data(), cut.size());
    h->name[cut.size()] = '\0';
    if (!serialOpenDevice(h.get(), settings)) return nullptr;
    return h;
}

int serialOpenDevice(SerialHandle* h, const char* settings) {
    if (!isLive(h)) return 0;
    closeDevice(*h);
    h->lineStatus.reset();
    auto port = comPortNumber(h->name);
    auto path = port ? serialDevicePath(*port) : std::nullopt;
    if (!path) return 0;
    // O_NONBLOCK keeps open from waiting for a carrier and leaves the waiting in reads and writes
    // to poll; O_NOCTTY keeps the port from becoming the controlling terminal.
    int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    // Exclusive use: a second opener (this program or another) fails as it would on a COM port.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 0;
    }
    ::ioctl(fd, TIOCEXCL);
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return 0;
    }
    // Raw bytes both ways; breaks and parity errors are marked in the input (see
    // LineStatusDecoder) rather than turned into signals or dropped.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
    t.c_iflag |= PARMRK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return 0;
    }
    h->device = fd;
    // Until the caller sets time-outs, reads return at once; those set during an earlier opening
    // are dropped.
    h->readTimeouts = SerialReadTimeouts{-1, 0};
    if (settings) serialConfigure(h, settings);
    return 1;
}

void serialConfigure(SerialHandle* h, std::string_view settings) {
    if (!isOpen(h)) return;
    SerialLineSettings s;
    termios t{};
    if (parseSerialLineSettings(settings, s) && ::tcgetattr(h->device, &t) == 0) {
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag |= kSizes[s.dataBits - 5];
        switch (s.parity) {
        case 'E': t.c_cflag |= PARENB; break;
        case 'O': t.c_cflag |= PARENB | PARODD; break;
        case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 'S': t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
        }
        if (s.parity == 'N') t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        else t.c_iflag |= INPCK;
        // One and a half stop bits exist only on some UARTs; termios offers one or two.
        if (s.stopBitsTimesTwo > 2) t.c_cflag |= CSTOPB;
        speed_t sp = termiosSpeed(s.baud);
        if (sp != B0) ::cfsetspeed(&t, sp);
        // The free rate goes in after tcsetattr, which would otherwise write back the old speed
        // held in t.
        if (::tcsetattr(h->device, TCSANOW, &t) == 0 && sp == B0) {
            detail::setArbitrarySerialSpeed(h->device, s.baud);
        }
    }
    // The purge runs even when the text did not parse, so a call with a bad text still discards
    // pending bytes.
    serialPurge(h);
    serialPurgeOutput(h);
}

void serialSetReadTimeout(SerialHandle* h, float seconds) {
    if (!isLive(h)) return;
    float ms = seconds * 1000.0f;
    // The limits are tested before the cast because converting an out-of-range float to int is
    // undefined. 0.25 s gives 250 ms; negative values and NaN give 0.
    int total = ms > 0.0f ? (ms < 2.0e9f ? static_cast<int>(ms) : 2'000'000'000) : 0;
    h->readTimeouts = SerialReadTimeouts{-1, total};
}

void serialSetReadTimeouts(SerialHandle* h, SerialReadTimeouts timeouts) {
    if (!isLive(h)) return;
    if (timeouts.totalMs < 0) timeouts.totalMs = 0;
    h->readTimeouts = timeouts;
}

// Loops over poll, read and decode until count data bytes are in, the wait ends or the device
// fails. A break yields no data byte, so a break alone does not end the wait: the call can return
// 0 with breakFlag set.
int serialRead(SerialHandle* h, void* buffer, int count, int* breakFlag) {
    if (count <= 0) return 0;
    if (breakFlag) *breakFlag = 0;
    if (!isOpen(h) || !buffer) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const SerialReadTimeouts to = h->readTimeouts;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(to.totalMs);
    bool brk = false;
    int got = 0;
    bool failed = false;
    while (got < count) {
        int waitMs = remainingMs(deadline);
        // After the first data byte, a negative interval polls without waiting and picks up what
        // is already there. With an interval of 50 ms and 20 ms left of the total, the wait is 20
        // ms.
        if (got > 0) waitMs = to.intervalMs < 0 ? 0 : std::min(waitMs, to.intervalMs);
        pollfd p{h->device, POLLIN, 0};
        int r = ::poll(&p, 1, waitMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (r == 0) break;
        if (!(p.revents & POLLIN)) {
            failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            break;
        }
        ssize_t n = ::read(h->device, out + got, static_cast<size_t>(count - got));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            failed = true;
            break;
        }
        if (n == 0) {  // end of input: the device hung up
            failed = true;
            break;
        }
        // Decoding can shrink the n bytes, even to none: with count 1 and a doubled FF, the first
        // read yields nothing and the loop reads again to get the one FF.
        got += static_cast<int>(h->lineStatus.decode(out + got, static_cast<size_t>(n), brk));
    }
    if (breakFlag && brk) *breakFlag = 1;
    // A failure after some bytes returns those bytes; -1 is left for a call that got none.
    if (got == 0 && failed) return -1;
    return got;
}

int serialWrite(SerialHandle* h, const void* buffer, int count) {
    if (!h || h->device < 0 || count <= 0 || !buffer) return 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(h->device, in + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The output queue is full: wait without a time limit until there is room. An interrupted
        // poll leaves revents at 0, so the write is tried again.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{h->device, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
            continue;
        }
        break;
    }
    return done;
}

int serialSetBreak(SerialHandle* h) {
    if (!h || h->device < 0) return 0;
    return ::ioctl(h->device, TIOCSBRK) == 0 ? 1 : 0;
}

int serialClearBreak(SerialHandle* h) {
    if (!h || h->device < 0) return 0;
    return ::ioctl(h->device, TIOCCBRK) == 0 ? 1 : 0;
}

int serialSendBreak(SerialHandle* h) {
    if (!serialSetBreak(h)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the line's break length
    return serialClearBreak(h);
}

int serialSetModemLines(SerialHandle* h, bool dtr, bool rts) {
    if (!isOpen(h)) return 0;
    int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    bool ok = true;
    // The second request is made even if the first fails. With dtr true and rts false, on holds
    // DTR and off holds RTS.
    if (on) ok = ::ioctl(h->device, TIOCMBIS, &on) == 0 && ok;
    if (off) ok = ::ioctl(h->device, TIOCMBIC, &off) == 0 && ok;
    return ok ? 1 : 0;
}

void serialPurge(SerialHandle* h) {
    if (!isOpen(h)) return;
    ::tcflush(h->device, TCIFLUSH);
    // The flushed bytes may include the rest of an escape; a decoder still waiting for it would
    // misread the next fresh byte.
    h->lineStatus.reset();
}

void serialPurgeOutput(SerialHandle* h) {
    if (!isOpen(h)) return;
    ::tcflush(h->device, TCOFLUSH);
}

void serialClose(SerialHandlePtr& h) {
    if (!isLive(h.get())) return;
    closeDevice(*h);
    h->tag = SerialHandle::kClosedTag;
    h.reset();
}

}  // namespace qv
