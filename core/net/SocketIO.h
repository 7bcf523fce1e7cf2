#pragma once
// One TCP client link of the socket manager: a non-blocking socket plus the state of the
// message being read and the block being written. The manager thread drives it under the
// manager lock; other threads only change its options and alive times, ask whether it is
// connected and ask for it to be closed.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/net/OwnListeners.h"
#include "core/net/HostResolver.h"

namespace qv::net {

class SocketMessageHandler;

class SocketIO {
public:
    static constexpr int kMinBufferSize = 1460;
    static constexpr int kMaxBufferSize = 500000;
    static constexpr int kDefaultBufferSize = 2048;
    // A receive buffer of this size is left to the kernel, which grows the window with the
    // stream (a fixed SO_RCVBUF would hold a fast sender to it).
    static constexpr int kKernelBufferSize = 0;
    // Alive times and reconnect intervals at or below these switch the feature off.
    static constexpr int kLivenessOffMs = 500;
    static constexpr int kReconnectOffMs = 100;
    // Bytes one link reads in one pass of the manager before the other links get their turn:
    // a stream that never completes a message (junk) must not hold the manager. A few of the
    // largest pings: a live stream is read in bursts, each handed on with one wake of its bus.
    static constexpr std::size_t kReadBytesPerPass = 1024 * 1024;

    ~SocketIO();
    SocketIO(const SocketIO&) = delete;
    SocketIO& operator=(const SocketIO&) = delete;

    // Silence after which keepAliveDue is called, and silence after that keep-alive after
    // which the link is declared dead. Either at or below 500 ms switches the check off.
    void setAliveTimes(int intervalMs, int deadTimeMs);
    void setNoDelay(bool on);
    void setRecvBufferSize(int bytes);  // clamped to 1460..500000; kKernelBufferSize as it is
    void setSendBufferSize(int bytes);

    // 0 while down or still connecting; otherwise the number of activity events since the
    // link came up.
    int isConnected() const;
    bool isDown() const { return downCount_.load() > 0; }
    bool closeRequested() const { return closeRequested_.load() > 0; }

    const std::string& hostName() const { return hostName_; }
    std::uint16_t port() const { return port_; }
    int recvBufferSize() const { return recvBufferSize_.load(); }
    int sendBufferSize() const { return sendBufferSize_.load(); }
    bool noDelay() const { return noDelay_.load(); }
    int reconnectIntervalMs() const { return reconnectIntervalMs_; }
    int handlerArg() const { return handlerArg_; }

    // The text of the link's last failure.
    std::string lastText() const;
    // Bytes thrown away while looking for the start of a message.
    std::uint64_t discardedBytes() const { return discardedBytes_.load(); }
    std::uint64_t bytesReceived() const { return bytesReceived_.load(); }
    std::uint64_t bytesSent() const { return bytesSent_.load(); }
    // Connect attempts since the link was created.
    int connectAttempts() const { return connectAttempts_.load(); }

private:
    friend class SocketManager;
    enum class ConnectResult { Started, Down, NoSocket };
    struct Lookup;

    SocketIO(std::string host, std::uint16_t port, int sendBufferSize, int recvBufferSize,
             SocketMessageHandler* handler, int reconnectIntervalMs, int handlerArg);

    // The first connect, on the caller's thread before the link joins the manager, to the
    // address the caller resolved. A failure calls no handler here: the manager tells the
    // handler on its own thread (deliverDownNotice).
    ConnectResult connectFirst(std::int64_t now, const in_addr& address);

    // Everything below runs on the manager thread (or its stand-in in a test) under the
    // manager lock.
    // A reconnect: a dotted quad connects at once; a name is looked up on a thread of its own
    // while the link waits, connecting.
    void reconnect(std::int64_t now);
    void beginAttempt();
    ConnectResult openSocket(std::int64_t now, const in_addr& address, bool notify);
    // Whether host:port is one of the program's own listeners, or (connected) the socket's
    // connection reached one; then the link goes down as for a refused connect (said once per
    // link, with the host as named) and true is returned.
    bool refuseOwnListener(std::int64_t now, const in_addr& host, bool notify, bool connected = false);
    void startLookup(std::int64_t now);
    // Connects once the lookup under way has an answer; false while there is none yet.
    bool finishLookup(std::int64_t now);
    // notify false: the handler is told later, by deliverDownNotice.
    void goDown(std::int64_t now, const std::string& text, bool notify = true);
    void deliverDownNotice();
    void noteActivity(std::int64_t now);
    // The poll events the link waits for in this pass; 0 when it takes no part.
    short pollEvents(std::int64_t now);
    // Handles what poll reported; returns true when bytes moved.
    bool serve(short revents, std::int64_t now);
    void housekeeping(std::int64_t now);
    void detachHandler();
    bool downNoticePending() const { return downNoticePending_; }

    void applyOptions();
    void closeSocket();
    void resetReadState();
    bool checkSocketError(std::int64_t now);
    // Gets the buffer for the message whose header is complete; false while waiting or
    // when the link went down.
    bool acquireBuffer(std::int64_t now);
    bool bodyComplete() const { return bodyRead_ >= bodySize_; }
    // The header is whole: its body size from the handler; false when the link went down for
    // a negative one.
    bool takeHeader(std::int64_t now);
    void completeMessage(std::int64_t now);
    bool readPass(std::int64_t now);
    bool writePass(std::int64_t now);
    bool fetchOutput();
    void resynchronise();
    void setText(const std::string& text);

    const std::string hostName_;
    const std::uint16_t port_;
    const int reconnectIntervalMs_;
    const int handlerArg_;
    SocketMessageHandler* handler_;
    HostResolver resolver_;                // set by the manager; reconnects look names up with it
    const OwnListeners* ownListeners_ = nullptr;  // set by the manager: ports never connected to
    std::string who_;                             // names the link when one is refused
    bool refusalSaid_ = false;
    in_addr connectHost_{};  // the address the connection under way was asked for
    std::shared_ptr<Lookup> lookup_;       // a reconnect's name lookup under way
    bool downNoticePending_ = false;       // a failure the handler has not been told of yet

    std::atomic<int> recvBufferSize_;
    std::atomic<int> sendBufferSize_;
    std::atomic<bool> noDelay_{false};
    std::atomic<int> optionsVersion_{1};
    int optionsApplied_ = 0;
    std::atomic<int> aliveIntervalMs_{0};
    std::atomic<int> deadTimeMs_{0};

    int fd_ = -1;
    std::atomic<int> upCount_{0};
    std::atomic<int> downCount_{0};
    std::atomic<int> closeRequested_{0};
    std::atomic<int> connectAttempts_{0};
    std::int64_t downTick_ = 0;
    std::int64_t lastActivity_ = 0;
    bool keepAliveSent_ = false;

    // Reading.
    int headerSize_ = 0;
    std::vector<std::uint8_t> header_;
    int headerRead_ = 0;
    // The start of the next message's header, read together with the end of a body.
    std::vector<std::uint8_t> nextHeader_;
    int nextRead_ = 0;
    std::int64_t bodySize_ = -1;  // set once the header is whole
    std::int64_t bodyRead_ = 0;
    std::uint8_t* receiveBuffer_ = nullptr;
    bool skipping_ = false;
    bool waitingForBuffer_ = false;

    // Writing.
    const std::uint8_t* output_ = nullptr;
    int outputLength_ = -1;
    int outputSent_ = 0;

    std::atomic<std::uint64_t> discardedBytes_{0};
    std::atomic<std::uint64_t> bytesReceived_{0};
    std::atomic<std::uint64_t> bytesSent_{0};

    mutable std::mutex textMutex_;
    std::string lastText_;
};

}  // namespace qv::net
