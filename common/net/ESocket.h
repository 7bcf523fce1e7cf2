#pragma once
// One socket endpoint of a link that runs on a thread of its own: a TCP client, a TCP
// server that serves one client at a time, a plain TCP listener, an accepted connection or
// a UDP socket. Opening is idempotent and cheap to retry, so a link thread simply calls
// open() in its loop; reads and writes close the connection on any error and the next
// open() starts over. Settings come from the caller or from the text file "socket.dat".
//
// An ESocket belongs to one thread at a time and has no lock. Sockets are non-blocking
// throughout: a read or write never waits longer than its own time limits, whatever the
// peer does. Failures are reported through the socket log sink (SocketLog.h).

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/net/ConnectionSettings.h"
#include "common/net/OwnListeners.h"
#include "common/net/RefusalLog.h"

namespace qv::net {

class ESocket {
public:
    // Modes.
    static constexpr uint16_t kModeClient = 0;
    static constexpr uint16_t kModeServer = 1;      // listens and serves one client at a time
    static constexpr uint16_t kModeListener = 2;    // clients are taken with acceptClient
    static constexpr uint16_t kModeAccepted = 3;
    static constexpr uint16_t kModeUdpBroadcast = 4;
    static constexpr uint16_t kModeTcpClient = 5;   // as 0, naming the TCP protocol
    static constexpr uint16_t kModeUdp = 6;         // answers go to the last sender
    // Configuration sources.
    static constexpr uint16_t kConfigFromFile = 0;  // read configFileName at every open
    static constexpr uint16_t kConfigFromCaller = 1;
    static constexpr uint16_t kConfigAccepted = 2;

    // read(): `how` values. 0 polls first and completes the size; kReadFirstOnly returns
    // after the first receive; any other value completes the size without the first poll.
    static constexpr int kReadWaiting = 0;
    static constexpr int kReadFirstOnly = 0xDEAD;
    // write(): a time-out of this or more makes one send attempt only.
    static constexpr int kOnePassTimeoutMs = 0x999999;

    static constexpr uint16_t kDefaultPort = 1650;
    static constexpr int32_t kDefaultBufferSize = 0x4000;
    static constexpr int32_t kMinBufferSize = 512;
    static constexpr int32_t kMaxBufferSize = 0x200000;
    static constexpr int kReadCompletionTimeoutMs = 4000;
    static constexpr int kFailurePauseMs = 75;
    // A client connect still in its handshake after this long (program clock) has failed.
    static constexpr int64_t kConnectTimeoutMs = 20000;
    // After a refusal for the program's own port, a client waits this long (program clock)
    // before it tries the same link again.
    static constexpr int64_t kRefusedRetryMs = 10000;
    static constexpr const char* kDefaultConfigFile = "socket.dat";
    // Neither caller nor file named a host: stay on this computer.
    static constexpr const char* kDefaultHost = "127.0.0.1";

    ESocket();
    virtual ~ESocket();
    ESocket(const ESocket&) = delete;
    ESocket& operator=(const ESocket&) = delete;

    // Set-up; each takes effect at the next open().
    void setHost(const char* host);          // up to 127 characters; null ignored
    // 500..65000, or 0 for "any free port" (servers and UDP; localPort() tells which).
    // Returns 0 when taken, 1 (the port unchanged) otherwise.
    int setPort(int port);
    // A client link's port on a device the operator names (a printer's port, whose own rule
    // the setting checks): any port but 0, also below the range of setPort, which is that of
    // the program's own links and listeners.
    void setPeerPort(uint16_t port) {
        if (port != 0) port_ = port;
    }
    void setRecvBufferSize(int32_t bytes);   // 512..0x200000, otherwise ignored
    void setSendBufferSize(int32_t bytes);
    void setMode(unsigned mode);             // below 7, otherwise ignored
    void setConfigSource(unsigned source);   // below 3, otherwise ignored
    // budget clamped to 0..1000000 bytes (0 = unlimited), rate to 5000..100000000 bytes/s.
    void setRateLimit(int32_t budget, int32_t bytesPerSecond);
    void setNoDelayOff(bool off) { noDelayOff_ = off; }
    // The set-up of a link from its connection-table entry: host, port, receive buffer from
    // recvSize, send buffer from xmitSize, the mode, and settings given by the caller.
    void configure(const ConnectionSettings& connection, unsigned mode);
    void chooseConfigFile(const char* fileName);  // up to 127 characters

    // Reads the settings file now; false when it cannot be opened. open() calls it when
    // the configuration source is kConfigFromFile.
    bool readConfigFile();

    void open();
    // 1 when the link is not usable (an unusable connection is closed), 0 when it is. In
    // mode 1 a client waiting on the listener replaces the current one: the current
    // connection is closed, 1 is returned and the next open() accepts the newcomer.
    int checkConnection();
    // Closes the connection and, with alsoListener, the listener. Returns the close result.
    int close(bool alsoListener);

    // Bytes read, 0 when nothing was there, -1 when the connection failed (it is closed).
    int read(void* buffer, int size, int how);
    // Bytes written (fewer than length when the time ran out), -1 when the connection failed
    // (it is closed).
    int write(const void* buffer, int length, int timeoutMs);

    // Mode 2: takes a waiting client into a new socket (mode 3), or null.
    std::unique_ptr<ESocket> acceptClient();
    // Takes an already connected stream socket (mode 3); the ESocket owns it from here.
    static std::unique_ptr<ESocket> adoptConnection(int fd, int32_t recvBufferSize = kDefaultBufferSize,
                                                    int32_t sendBufferSize = kDefaultBufferSize);
    int isWritable();           // poll result for writing, -1 without a socket
    int isConnectionPending();  // 1 when a client waits on the listener
    int readSome(void* buffer, int size);
    int writeOnce(const void* buffer, int length);
    // Waits up to timeoutMs for bytes (or the peer's close) on the connection: 1 when there
    // is something to read, 0 when not, -1 without a connection.
    int waitReadable(int timeoutMs);

    // A flag that, once set, cuts a pending write short: write() then returns what it sent
    // so far within one poll slice of 50 ms. Lets a stopping link end a write to a peer that
    // stopped reading. Null: none. The flag must outlive the socket's use.
    void setWriteCancel(const std::atomic<bool>* cancel) { writeCancel_ = cancel; }

    // Told, on the thread that opens, each time a listener opens (its port, error 0) and when
    // one cannot be opened (the port asked for, the error number): a failure only once until
    // a listener opens again, however often the link retries. Null: nobody is told.
    using ListenObserver = std::function<void(uint16_t port, int error)>;
    void setListenObserver(ListenObserver observer) { listenObserver_ = std::move(observer); }

    // The program's own listening ports: a listener enters its bound address and port while it
    // is open; a client refuses to connect to any of them as if the peer had refused (one
    // line on the standard error, naming the link as who, for each address refused in a row).
    // The peer is checked once the handshake completed: a connect still in progress is no
    // connection yet. A client refused this way tries again only kRefusedRetryMs later, and
    // while the listener its name reached stays open it is refused without connecting.
    // Null: no check. The object must outlive the socket.
    void setOwnListeners(OwnListeners* listeners, std::string who = {}) {
        ownListeners_ = listeners;
        who_ = std::move(who);
    }

    // Bytes or a connection this socket turned away, said through the program's refusal log
    // (the one its OwnListeners carries; none without) for the port it serves or names, with
    // the peer of the connection it has or had last.
    void noteRefusal(Refusal kind);
    const sockaddr_in& connectedPeer() const { return connectedPeer_; }

    // Limits read completion and the pause after a failure (tests shorten them). The read
    // completion time-out is also how long a framed reader waits for the next byte of a
    // message that has begun before it takes the link as failed.
    void setReadCompletionTimeoutMs(int ms) { completionTimeoutMs_ = ms; }
    int readCompletionTimeoutMs() const { return completionTimeoutMs_; }
    void setFailurePauseMs(int ms) { failurePauseMs_ = ms; }

    const std::string& hostName() const { return hostName_; }
    const std::string& configFileName() const { return configFileName_; }
    uint16_t port() const { return port_; }
    uint16_t mode() const { return mode_; }
    uint16_t configSource() const { return configSource_; }
    int32_t recvBufferSize() const { return recvBufferSize_; }
    int32_t sendBufferSize() const { return sendBufferSize_; }
    bool noDelayOff() const { return noDelayOff_; }
    // A client connect still in its handshake is no connection yet.
    bool hasConnection() const { return connection_ >= 0; }
    bool isConnecting() const { return connecting_ >= 0; }
    bool hasListener() const { return listener_ >= 0; }
    // How many connections this socket has closed: a reader that kept bytes of a connection
    // knows by a change that they belong to one that ended.
    uint64_t connectionsEnded() const { return connectionsEnded_; }
    // The port the listener or UDP socket is bound to; 0 when none is.
    uint16_t localPort() const;
    const sockaddr_in& lastPeer() const { return lastPeer_; }

    static int instanceCount() { return instances_.load(); }

private:
    bool isUdp() const { return mode_ == kModeUdpBroadcast || mode_ == kModeUdp; }
    bool resolve(sockaddr_in& out);
    void openClient();
    // Waits up to waitMs for the handshake of the connect in progress; once it ended, the
    // socket is taken (or refused) as a connect that completed at once.
    void completeConnect(int waitMs);
    void finishConnect(int fd, int err);
    bool openListener(int backlog);
    void listenFailed(int error);
    // Whether the resolved client address, or the peer of the connected socket given, is one
    // of the program's own listeners (then refused and said once).
    bool refuseOwnListener(int connected = -1);
    void closeConnecting();
    void rememberPeer(int fd);
    void acceptWaiting();
    void openUdp();
    void applyBufferSizes(int fd);
    void applyBufferSize(int fd, int option, int32_t wanted, const char* failText);
    void closeConnection();
    void closeListener();
    // Closes the connection and pauses: every failed exchange ends this way.
    void failConnection();
    void pause(int ms) const;
    int completeRead(uint8_t* buffer, int got, int size);
    int32_t rateAllowance();
    int readUdp(void* buffer, int size, int how);
    int writeUdp(const void* buffer, int length);

    std::string configFileName_ = kDefaultConfigFile;
    std::string hostName_ = kDefaultHost;
    int connection_ = -1;
    int connecting_ = -1;          // a client connect still in its handshake
    int64_t connectStartMs_ = 0;
    uint16_t port_ = kDefaultPort;
    uint16_t mode_ = kModeClient;
    uint16_t configSource_ = kConfigFromFile;
    sockaddr_in address_{};
    sockaddr_in lastPeer_{};
    int32_t sendBufferSize_ = kDefaultBufferSize;
    int32_t recvBufferSize_ = kDefaultBufferSize;
    bool noDelayOff_ = false;
    int listener_ = -1;
    sockaddr_in listenAddress_{};
    int32_t rateBudget_ = 0;
    int32_t rateBytesPerSecond_ = 0;
    int64_t rateUsed_ = 0;
    uint32_t rateLastTick_ = 0;
    int completionTimeoutMs_ = kReadCompletionTimeoutMs;
    int failurePauseMs_ = kFailurePauseMs;
    const std::atomic<bool>* writeCancel_ = nullptr;
    ListenObserver listenObserver_;
    bool listenFailureTold_ = false;
    OwnListeners* ownListeners_ = nullptr;
    std::string who_;
    OwnListeners* listenerEnteredIn_ = nullptr;  // where the open listener's address is entered
    sockaddr_in refusalSaid_{};                  // the own address last refused and said
    sockaddr_in refusedName_{};                  // the address named when a connection reached...
    sockaddr_in refusedPeer_{};                  // ...this listener of the program
    int64_t refusedUntilMs_ = 0;                 // no new attempt before (program clock)
    sockaddr_in connectedPeer_{};                // the peer of the connection, or of the last one
    bool replacing_ = false;                     // a newcomer takes the one-client port over
    uint64_t connectionsEnded_ = 0;

    static std::atomic<int> instances_;
};

}  // namespace qv::net
