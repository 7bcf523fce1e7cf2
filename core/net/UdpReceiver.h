#pragma once
// Receives UDP datagrams on one port, unicast or from one multicast group, on a thread of
// its own, and hands each to the owner's receive function with (bytes + 1, buffer): the
// datagram is followed by a NUL in the buffer and cut to 10239 bytes. The network sensor
// receivers of the navigation inputs use it.
//
// The thread waits on the socket and on a stop descriptor together, so destruction returns
// at once while nothing arrives. Socket failures at start end the thread quietly: the
// receiver exists but never delivers (stopped() tells a test so). The receive function runs
// on the receiver's thread; the owner makes it safe against its own threads.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace qv::net {

inline constexpr int kUdpBufferSize = 10240;
inline constexpr int kUdpLargestDatagram = kUdpBufferSize - 1;
inline constexpr int kUdpRetryPauseMs = 20;

// Resolves text and port for IPv4 UDP into out: 0, or -1 when it does not resolve.
int resolveUdpAddress(const std::string& address, uint16_t port, sockaddr_in& out);

// A non-blocking IPv4 UDP socket with SO_REUSEADDR, bound to 0.0.0.0 and port; with the
// multicast flag, joined to the group named by address on membershipInterface (network
// order; INADDR_ANY lets the system choose). The address is resolved in both cases. The
// descriptor, or -1 after any failed step (the socket is then closed).
int openUdpSocket(const std::string& address, uint16_t port, bool multicast,
                  in_addr_t membershipInterface = htonl(INADDR_ANY));

class UdpReceiver {
public:
    using ReceiveFunction = std::function<void(int length, const char* buffer)>;

    // Throws std::invalid_argument ("address" for an empty address, "recvFun" for an empty
    // function) and std::runtime_error ("Failed to create stop thread event") when the stop
    // descriptor cannot be made; a failed thread start passes its error on.
    UdpReceiver(const std::string& address, uint16_t port, bool multicast, ReceiveFunction receive,
                in_addr_t membershipInterface = htonl(INADDR_ANY));
    // Stops the thread and waits for it.
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    // True once the thread ended (stopped, or its socket could not be had).
    bool stopped() const { return stopped_.load(); }
    // The port the socket is bound to once the thread opened it (0 before or without one).
    uint16_t boundPort() const { return boundPort_.load(); }

private:
    void run(std::string address, uint16_t port, bool multicast, ReceiveFunction receive, in_addr_t membership);

    int stopFd_ = -1;
    std::atomic<bool> stopped_{false};
    std::atomic<uint16_t> boundPort_{0};
    std::thread thread_;
};

}  // namespace qv::net
