/*
 * Sends one ICMP echo request and waits for the matching reply. pingHost turns the text into an
 * address, then opens, sends, receives and closes in that order on the one socket_.
 * sendEchoRequest stores in expected_ what the reply must carry, and receiveEchoReply checks each
 * packet against it through echoReplySequence, so a receive needs a send before it. The free
 * functions build, sum and parse bytes without touching a socket.
 */
#include "core/net/IcmpEcho.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

namespace qv::net {

namespace {

constexpr uint8_t kEchoRequestType = 8;
constexpr uint8_t kEchoReplyType = 0;
constexpr int kPayloadOffset = 12;
constexpr int kPayloadSize = 28;
constexpr uint8_t kPayloadFirst = 0x20;

uint16_t readBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void writeBigEndian16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

int internetChecksum(const uint8_t* bytes, int count) {
    if (!bytes || count <= 0) return -1;
    // Carries gather in the upper half and are folded back until none is left; one pass may not
    // do: 0x1FFFF folds to 0x10000, then to 1, giving the result 0xFFFE.
    uint32_t sum = 0;
    int i = 0;
    for (; i + 1 < count; i += 2) sum += readBigEndian16(bytes + i);
    if (i < count) sum += static_cast<uint32_t>(bytes[i]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<int>(~sum & 0xFFFF);
}

std::array<uint8_t, kEchoRequestSize> buildEchoRequest(uint16_t sequence, uint16_t identifier) {
    std::array<uint8_t, kEchoRequestSize> p{};
    p[0] = kEchoRequestType;
    p[1] = 0;
    writeBigEndian16(&p[4], identifier);
    writeBigEndian16(&p[6], sequence);
    for (int i = 0; i < kPayloadSize; ++i) p[kPayloadOffset + i] = static_cast<uint8_t>(kPayloadFirst + i);
    // Comes last because the sum covers the identifier, sequence and payload, and needs its own
    // two bytes still zero.
    writeBigEndian16(&p[2], static_cast<uint16_t>(internetChecksum(p.data(), kEchoChecksumBytes)));
    return p;
}

std::optional<in_addr_t> parseIpv4Address(std::string_view text) {
    uint32_t value = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        const size_t start = pos;
        uint32_t number = 0;
        // Stops after three digits, so "1234" leaves a digit that the check below refuses. Leading
        // zeros stay decimal: "010" is 10.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 3) {
            number = number * 10 + static_cast<uint32_t>(text[pos] - '0');
            ++pos;
        }
        if (pos == start || number > 255) return std::nullopt;
        if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return std::nullopt;
        value = (value << 8) | number;
    }
    if (pos != text.size()) return std::nullopt;
    return htonl(value);
}

int echoReplySequence(std::span<const uint8_t> packet, in_addr_t from, const EchoExpectation& expected) {
    if (from != expected.source) return -1;
    size_t start = 0;
    // A bare echo reply starts with type 0, so its upper four bits cannot be 4. With a header,
    // 0x45 means 5 words, so the message starts at byte 20.
    if (!packet.empty() && (packet[0] >> 4) == 4) {
        // An IPv4 header precedes the message (raw sockets): its length is in the first byte.
        start = static_cast<size_t>(packet[0] & 0x0F) * 4;
        if (start < 20) return -1;
    }
    // The eight bytes of the echo header must be there before any of them is read.
    if (packet.size() < start + 8) return -1;
    const uint8_t* icmp = packet.data() + start;
    if (icmp[0] != kEchoReplyType || icmp[1] != 0) return -1;
    if (readBigEndian16(icmp + 4) != expected.identifier) return -1;
    const uint16_t sequence = readBigEndian16(icmp + 6);
    if (sequence != expected.sequence) return -1;
    return sequence;
}

IcmpEcho::IcmpEcho(platform::SocketOpenFunction open, HostResolver resolve)
    : open_(std::move(open)), resolve_(resolve ? std::move(resolve) : HostResolver(resolveHost)) {}

IcmpEcho::~IcmpEcho() {
    if (socket_.ok()) ::close(socket_.fd);
}

int IcmpEcho::pingHost(std::string_view address) {
    // The sonar links take a host name as well as four numbers, so the echo asks the same
    // host. Refused before anything is opened or sent: a text that resolves to no address.
    std::optional<in_addr_t> target = parseIpv4Address(address);
    if (!target && !address.empty()) {
        if (const std::optional<in_addr> found = resolve_(std::string(address))) target = found->s_addr;
    }
    if (!target) return -EINVAL;
    const int opened = openIcmpSocket(kEchoTimeoutMs);
    if (opened < 0) return opened;
    int result = sendEchoRequest(*target, kEchoPort);
    if (result >= 0) result = receiveEchoReply();
    // After a failed send the socket is already closed; this call then just returns -EBADF, which
    // is dropped so that result keeps the first error.
    closeIcmpSocket(0);
    return result;
}

int IcmpEcho::openIcmpSocket(int timeoutMs) {
    // Closes the socket of an earlier attempt, whose descriptor would otherwise be lost.
    if (socket_.ok()) closeIcmpSocket(0);
    socket_ = platform::openIcmp(open_);
    if (!socket_.ok()) return socket_.fd;
    timeoutMs_ = timeoutMs;
    // 200 ms becomes 0 s and 200000 microseconds.
    timeval tv{timeoutMs / 1000, static_cast<suseconds_t>((timeoutMs % 1000) * 1000)};
    if (::setsockopt(socket_.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        // Saved first, because closing may overwrite errno.
        const int error = -errno;
        closeIcmpSocket(0);
        return error;
    }
    return socket_.fd;
}

int IcmpEcho::sendEchoRequest(in_addr_t address, uint16_t port) {
    if (!socket_.ok()) return -EBADF;
    // Counts up even when the send fails, and wraps from 65535 to 0.
    const uint16_t sequence = sequence_++;
    const auto request = buildEchoRequest(sequence);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    const ssize_t n = ::sendto(socket_.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                               sizeof to);
    if (n != static_cast<ssize_t>(request.size())) {
        const int error = n < 0 ? -errno : -EIO;
        closeIcmpSocket(0);
        return error;
    }
    // The request was built with identifier 0, so the one to expect is asked of the platform
    // layer, after the send.
    expected_ = {address, platform::icmpIdentifier(socket_), sequence};
    return 1;
}

int IcmpEcho::receiveEchoReply() {
    if (!socket_.ok()) return -EBADF;
    using Clock = std::chrono::steady_clock;
    // A fixed end time: unrelated packets and interrupted waits use up the time-out instead of
    // restarting it.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return -ETIMEDOUT;
        pollfd p{socket_.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (ready == 0) return -ETIMEDOUT;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT keeps the read from blocking if the packet poll announced is gone; the loop
        // then waits again for the time left.
        const ssize_t n = ::recvfrom(socket_.fd, buffer_.data(), buffer_.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return -errno;
        }
        const int sequence = echoReplySequence({buffer_.data(), static_cast<size_t>(n)}, from.sin_addr.s_addr, expected_);
        if (sequence >= 0) return sequence;
    }
}

int IcmpEcho::closeIcmpSocket(int lingerSeconds) {
    if (!socket_.ok()) return -EBADF;
    int result = 1;
    if (lingerSeconds > 0) {
        linger l{1, lingerSeconds};
        if (::setsockopt(socket_.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) result = -errno;
    }
    // A close error is reported only if setting the linger time did not fail before it.
    if (::close(socket_.fd) != 0 && result > 0) result = -errno;
    // Forgets the descriptor, so that neither the destructor nor a later call closes a number the
    // system may have given out again.
    socket_ = {};
    return result;
}

}  // namespace qv::net
