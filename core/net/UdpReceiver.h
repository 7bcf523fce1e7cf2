#pragma once
// Receives UDP datagrams on one port, unicast or from one multicast group, on a thread of its
// own and hands each to the owner's receive function: (bytes received + 1, the bytes followed
// by a NUL, the sender's address). A datagram longer than kMaxDatagram bytes arrives cut to that length.
//
// The thread opens the socket (address reuse on, bound to every local address and the port;
// with the multicast flag it joins the group named by the address on the membership
// interface). A socket that cannot be set up ends the thread without delivering anything; the
// owner learns why through setupFailed when it gave one, and through state().
//
// Destruction wakes the thread (it waits on the socket and a stop descriptor together), joins
// it and releases the socket. The receive function runs on the receiver's thread; what it
// shares with other threads it must lock itself.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace qv {

class UdpReceiver {
public:
    static constexpr int kBufferSize = 10240;
    static constexpr int kMaxDatagram = kBufferSize - 1;
    static constexpr int kRetryPauseMs = 20;

    using ReceiveFunction = std::function<void(int lengthPlusOne, const char* data, const sockaddr_in& from)>;
    using SetupReport = std::function<void(const std::string& reason)>;

    enum class State { Starting, Receiving, Failed, Stopped };

    struct Options {
        // The local interface address the multicast membership is made on ("0.0.0.0": any).
        std::string membershipInterface = "0.0.0.0";
        // Called once on the receiver's thread when the socket cannot be set up.
        SetupReport setupFailed;
    };

    // Throws std::invalid_argument("address") for an empty address, ("recvFun") for an empty
    // receive function, std::runtime_error when the stop descriptor or the thread cannot be had.
    UdpReceiver(std::string address, uint16_t port, bool multicast, ReceiveFunction receive);
    UdpReceiver(std::string address, uint16_t port, bool multicast, ReceiveFunction receive, Options options);
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    State state() const { return state_.load(); }
    // The port the socket is bound to once Receiving (the one asked for, or the one the system
    // chose for port 0); 0 before.
    uint16_t boundPort() const { return boundPort_.load(); }

private:
    void run();
    // One wait on the socket and the stop descriptor; false once the stop was asked for.
    bool step(int socket, char* buffer);

    const std::string address_;
    const uint16_t port_;
    const bool multicast_;
    const ReceiveFunction receive_;
    const Options options_;
    int stopFd_ = -1;
    std::atomic<State> state_{State::Starting};
    std::atomic<uint16_t> boundPort_{0};
    std::thread thread_;
};

// An IPv4 UDP socket with SO_REUSEADDR, bound to the address and the port ("0.0.0.0": every
// interface; "127.0.0.1": this computer only); with the multicast flag bound to every
// interface and joined to the group given by address on the interface given by
// membershipInterface. The address is resolved in both cases. Returns the socket, or -1 with the reason in *error (when
// given) after closing whatever was opened.
int openUdpSocket(const std::string& address, uint16_t port, bool multicast,
                  const std::string& membershipInterface = "0.0.0.0", std::string* error = nullptr);

// Resolves the text (a dotted quad or a host name) and the port for IPv4 UDP into out;
// 0 on success, -1 when nothing was found.
int resolveUdpAddress(const std::string& address, uint16_t port, sockaddr_in& out);

}  // namespace qv
