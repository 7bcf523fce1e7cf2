#pragma once
// The one-shot ICMP echo with which the main window's status evaluation asks whether the
// sonar host answers at all while the command link is down (the caller stores the result
// with NetworkManager::setPingResult). One object keeps the socket of the current attempt,
// the packet buffer and the sequence counter; it is used from one thread.
//
// Only an echo reply from the host asked, with our identifier and the sequence just sent,
// counts as the answer: another program's echo, a destination-unreachable or a stale reply
// is read past until the 200 ms time-out. Failures come back as negative errno values.

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/net/HostResolver.h"
#include "platform/IcmpSocket.h"

namespace qv::net {

inline constexpr int kEchoRequestSize = 44;
inline constexpr int kEchoChecksumBytes = 40;  // bytes 40..43 are sent but not summed
inline constexpr int kEchoBufferSize = 100;
inline constexpr int kEchoTimeoutMs = 200;
inline constexpr uint16_t kEchoPort = 7;  // carried in the address, meaningless for ICMP

// RFC 1071: the one's complement of the one's complement sum of the 16-bit words (a last odd
// byte padded with zero); -1 for a count of 0 or less.
int internetChecksum(const uint8_t* bytes, int count);

// The 44 bytes of an echo request: type 8, code 0, checksum over bytes 0..39, the
// identifier, the sequence, four zero bytes, the payload 0x20..0x3B, four zero bytes.
std::array<uint8_t, kEchoRequestSize> buildEchoRequest(uint16_t sequence, uint16_t identifier = 0);

// Four decimal numbers of 0..255 separated by dots, nothing else: the address in network
// order; nullopt for any other text.
std::optional<in_addr_t> parseIpv4Address(std::string_view text);

// What a reply must match to count as the answer.
struct EchoExpectation {
    in_addr_t source = 0;     // network order
    uint16_t identifier = 0;
    uint16_t sequence = 0;
};

// The sequence field of packet when it is the expected echo reply (an IPv4 header in front,
// recognised by its first byte, is skipped); -1 otherwise.
int echoReplySequence(std::span<const uint8_t> packet, in_addr_t from, const EchoExpectation& expected);

class IcmpEcho {
public:
    // open: socket(2) as the platform layer calls it; empty for the real one. resolve: the
    // lookup of a host name, as the sonar links make it; empty for the system's.
    explicit IcmpEcho(platform::SocketOpenFunction open = {}, HostResolver resolve = {});
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    // The whole exchange with the host at address (four numbers, else a name looked up here,
    // on the caller's thread, as the sonar links look it up): the reply's sequence (0..65535)
    // or a negative error (-EINVAL for a name that resolves to no IPv4 address). The socket
    // is closed whatever the outcome.
    int pingHost(std::string_view address);

    // The steps of pingHost, each returning its negative error on failure.
    // A socket with the receive time-out; the descriptor, or a negative error.
    int openIcmpSocket(int timeoutMs);
    // Sends the request with the current sequence (then counts it up); 1 or a negative error.
    int sendEchoRequest(in_addr_t address, uint16_t port);
    // Reads until the expected reply or the time-out: its sequence, or a negative error
    // (-ETIMEDOUT when nothing fitting came).
    int receiveEchoReply();
    // With a linger time above 0, lingers that long; closes. 1, or a negative error.
    int closeIcmpSocket(int lingerSeconds);

    uint16_t nextSequence() const { return sequence_; }
    bool socketOpen() const { return socket_.ok(); }
    platform::IcmpSocketKind socketKind() const { return socket_.kind; }

private:
    platform::SocketOpenFunction open_;
    HostResolver resolve_;
    platform::IcmpSocket socket_;
    int timeoutMs_ = kEchoTimeoutMs;
    uint16_t sequence_ = 0;
    EchoExpectation expected_{};
    std::array<uint8_t, kEchoBufferSize> buffer_{};
};

}  // namespace qv::net
