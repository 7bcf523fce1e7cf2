/*
 * Opens, reads, writes and closes one IPv4 socket for a link loop that retries by calling open()
 * again. open() picks a path by mode_ and leaves its result in connection_, connecting_ or
 * listener_, where -1 means no descriptor; it returns nothing, so callers look at those members
 * afterwards. A client connect may span several open() calls and is checked against OwnListeners
 * before connecting, once the connect has started and when the handshake is done. Stream errors
 * end in failConnection(), which closes and then pauses so that a retrying loop does not spin.
 */
#include "common/net/ESocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/net/SocketLog.h"
#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv::net {

std::atomic<int> ESocket::instances_{0};

namespace {

constexpr int kMaxTextLength = 127;
constexpr int kSmallestBufferStep = 1460;  // buffers are never sized below one segment
// Longest single wait for room in the send buffer; write() looks at its cancel flag and its
// deadline again after each such slice.
constexpr int kWritablePollMs = 50;
constexpr int kCompletionPollMs = 50;

// The text must not be null: the string constructor needs a real one, so the setters test for null
// before they call this.
std::string clipText(const char* text) {
    std::string s(text);
    if (s.size() > kMaxTextLength) s.resize(kMaxTextLength);
    return s;
}

int64_t nowMs() { return platform::clock().monotonicMs(); }

// One poll of one descriptor; returns poll's result and the events seen.
int pollOne(int fd, short events, int timeoutMs, short& revents) {
    pollfd p{fd, events, 0};
    int rc;
    // A poll broken off by a signal is started again, so callers do not have to treat EINTR as a
    // failure.
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // On a time-out or failure the events read as 0, so callers may test the bits without looking
    // at the result first.
    revents = rc > 0 ? p.revents : 0;
    return rc;
}

// Reading SO_ERROR also clears it, so the value can be fetched once. It is how completeConnect
// learns whether a non-blocking connect succeeded (0) or why it failed.
int pendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

// Chooses only the wording of the log line in finishConnect; the descriptor is closed whichever
// answer this gives.
bool connectFailureCloses(int err) {
    switch (err) {
        case EBADF: case EFAULT: case EINVAL: case ENOTSOCK: case EAFNOSUPPORT:
        case ENETUNREACH: case EHOSTUNREACH: case EALREADY: case EADDRINUSE:
        case EADDRNOTAVAIL: case ETIMEDOUT: case ECONNREFUSED:
            return true;
        default:
            return false;
    }
}

// Also a choice of wording only: the read paths close the connection for either answer.
bool initialReadErrorKnown(int err) {
    return err == EBADF || err == EFAULT || err == EINVAL || err == ECONNREFUSED;
}

}  // namespace

ESocket::ESocket() { instances_.fetch_add(1); }

ESocket::~ESocket() {
    // Closing the listener also takes its address out of the OwnListeners it was entered in, so
    // that object must still exist at this point.
    close(true);
    instances_.fetch_sub(1);
}

void ESocket::setHost(const char* host) {
    if (host) hostName_ = clipText(host);
}

int ESocket::setPort(int port) {
    // 0 asks the system for a free port; 1 to 499 are refused, so setPort(80) returns 1 and the
    // old port stays in use.
    if (port == 0 || (port >= 500 && port <= 65000)) {
        port_ = static_cast<uint16_t>(port);
        return 0;
    }
    socketLog(kLogNotice, " Invalid port ID %ud", static_cast<unsigned>(port));
    return 1;
}

void ESocket::setRecvBufferSize(int32_t bytes) {
    if (bytes >= kMinBufferSize && bytes <= kMaxBufferSize) recvBufferSize_ = bytes;
}

void ESocket::setSendBufferSize(int32_t bytes) {
    if (bytes >= kMinBufferSize && bytes <= kMaxBufferSize) sendBufferSize_ = bytes;
}

void ESocket::setMode(unsigned mode) {
    if (mode < 7) mode_ = static_cast<uint16_t>(mode);
}

void ESocket::setConfigSource(unsigned source) {
    if (source < 3) configSource_ = static_cast<uint16_t>(source);
}

void ESocket::setRateLimit(int32_t budget, int32_t bytesPerSecond) {
    rateBudget_ = std::clamp<int32_t>(budget, 0, 1'000'000);
    // The lower bound of 5000 keeps the rate above zero, which write() relies on when it divides
    // by it. Before the first call the rate is 0, but then the budget is 0 too and that division
    // is not reached.
    rateBytesPerSecond_ = std::clamp<int32_t>(bytesPerSecond, 5000, 100'000'000);
    // A new limit starts with the whole budget free; what was sent under the old one is forgotten.
    rateUsed_ = 0;
    rateLastTick_ = 0;
}

void ESocket::chooseConfigFile(const char* fileName) {
    if (fileName) configFileName_ = clipText(fileName);
}

// Reads host, port, receive size, send size and mode, separated by white space. The port and the
// mode are decimal, the two sizes hexadecimal.
bool ESocket::readConfigFile() {
    std::string path = platform::toNativePath(configFileName_);
    FILE* f = platform::openRegularStream(path);
    if (!f) return false;
    // Fields in order; a missing or out-of-range field leaves its member as it was.
    char host[65] = {};
    // The width of 64 leaves room for the terminating zero in the 65-byte array; the two numbers
    // must change together.
    if (std::fscanf(f, "%64s", host) == 1) hostName_ = host;
    int port = 0;
    // Unlike setPort, the file cannot ask for port 0: that value is out of range here and the
    // earlier port stays.
    if (std::fscanf(f, "%d", &port) == 1 && port >= 500 && port <= 65000) port_ = static_cast<uint16_t>(port);
    unsigned size = 0;
    // The size is hexadecimal: the text 4000 means 16384 bytes, while 100 means 256, which is
    // below the minimum of 512 and is ignored.
    if (std::fscanf(f, "%x", &size) == 1 && size >= kMinBufferSize && size <= kMaxBufferSize) {
        recvBufferSize_ = static_cast<int32_t>(size);
    }
    if (std::fscanf(f, "%x", &size) == 1 && size >= kMinBufferSize && size <= kMaxBufferSize) {
        sendBufferSize_ = static_cast<int32_t>(size);
    }
    int mode = 0;
    if (std::fscanf(f, "%d", &mode) == 1 && mode >= 0) setMode(static_cast<unsigned>(mode));
    std::fclose(f);
    return true;
}

uint16_t ESocket::localPort() const {
    // A UDP socket is bound itself and so answers for its own port; a TCP client or an accepted
    // connection has no listener and gets 0.
    int fd = listener_ >= 0 ? listener_ : (isUdp() ? connection_ : -1);
    if (fd < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

void ESocket::configure(const ConnectionSettings& connection, unsigned mode) {
    setHost(connection.hostName.c_str());
    setPort(connection.port);
    setRecvBufferSize(connection.recvSize);
    setSendBufferSize(connection.xmitSize);
    setMode(mode);
    // Without this the source could still be the file, and the next open() would overwrite the
    // values just set.
    setConfigSource(kConfigFromCaller);
}

void ESocket::pause(int ms) const {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Fills out with the IPv4 address of hostName_ and with port_. The same result serves as the peer
// address of a client and as the bind address of a listener. A name lookup may block the calling
// thread; a dotted address avoids it.
bool ESocket::resolve(sockaddr_in& out) {
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port_);
    unsigned short a, b, c, d;
    if (std::sscanf(hostName_.c_str(), "%hu.%hu.%hu.%hu", &a, &b, &c, &d) == 4 &&
        ::inet_pton(AF_INET, hostName_.c_str(), &out.sin_addr) == 1) {
        return true;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. The first
    // address found is used.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName_.c_str(), nullptr, &hints, &found) != 0 || !found) {
        socketLog(kLogLinkError, " Socket (Can't connect: %s):\n", hostName_.c_str());
        return false;
    }
    out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

void ESocket::open() {
    // An open connection is left as it is, which lets a loop call this on each turn.
    if (connection_ >= 0) return;
    // An accepted connection has no address to go back to, so once closed it stays closed.
    if (mode_ == kModeAccepted) return;
    if (mode_ == kModeListener && listener_ >= 0) return;
    if (configSource_ == kConfigFromFile && !readConfigFile()) {
        socketLog(kLogLinkError, " Socket (Can't open %s): %i\n", configFileName_.c_str(), errno);
        pause(500);
        return;
    }
    // The mode is looked at only now because the file just read may have changed it.
    switch (mode_) {
        case kModeClient:
        case kModeTcpClient:
            openClient();
            break;
        case kModeServer:
            // The listener outlives the clients it serves: it is opened once, and later opens go
            // straight on to accept the next client.
            if (listener_ < 0 && !openListener(2)) return;
            acceptWaiting();
            break;
        case kModeListener:
            openListener(SOMAXCONN);
            break;
        case kModeUdpBroadcast:
        case kModeUdp:
            openUdp();
            break;
        // Only kModeAccepted can arrive here, when the settings file has just chosen it; there is
        // nothing to open for it.
        default:
            break;
    }
}

// Answers whether the target is one of the program's own listeners, from the address in address_,
// from an earlier connection under the same name, or from the real peer of a connected descriptor.
// On true the retry delay has begun, but the descriptor is still open: the caller closes it.
bool ESocket::refuseOwnListener(int connected) {
    if (!ownListeners_) return false;
    bool own = ownListeners_->reaches(address_.sin_addr, port_);
    // Where a connection under this name went before, while that listener is still open: the
    // name is another spelling of it, refused without connecting again.
    if (!own && refusedPeer_.sin_port != 0 && refusedName_.sin_addr.s_addr == address_.sin_addr.s_addr &&
        refusedName_.sin_port == address_.sin_port) {
        own = ownListeners_->reaches(refusedPeer_.sin_addr, ntohs(refusedPeer_.sin_port));
    }
    if (!own && connected >= 0) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // The address asked for and the end actually reached can differ, so the kernel is asked
        // for the peer. The pair is remembered, and the next attempt is refused without a
        // connection.
        if (::getpeername(connected, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ownListeners_->reaches(peer.sin_addr, ntohs(peer.sin_port))) {
            own = true;
            refusedName_ = address_;
            refusedPeer_ = peer;
        }
    }
    if (!own) return false;
    // The same address refused again in a row is not announced again; finishConnect clears this
    // memory once a connection is taken.
    if (refusalSaid_.sin_addr.s_addr != address_.sin_addr.s_addr || refusalSaid_.sin_port != address_.sin_port) {
        OwnListeners::sayRefused(who_.empty() ? "link" : who_, address_.sin_addr, port_);
        refusalSaid_ = address_;
    }
    socketLog(kLogLinkError, " Socket %d %d (Can't connect to remote process):  %d\n", mode_, port_, ECONNREFUSED);
    // openClient makes no attempt before this time. With the constant of 10000, a refusal at 3000
    // ms on the program clock blocks attempts until 13000.
    refusedUntilMs_ = nowMs() + kRefusedRetryMs;
    return true;
}

// Moves the client connect one step on: it either continues a handshake already in progress or
// starts a new one. A descriptor goes to connecting_ or to finishConnect, or is closed here, so it
// has one owner at a time.
void ESocket::openClient() {
    if (connecting_ >= 0) {
        completeConnect(kFailurePauseMs);
        return;
    }
    // Refused for the program's own port a moment ago: each attempt would knock at that
    // listener again (a one-client server takes a newcomer in place of its peer).
    if (nowMs() < refusedUntilMs_) {
        pause(failurePauseMs_);
        return;
    }
    if (!resolve(address_) || refuseOwnListener()) {
        pause(failurePauseMs_);
        return;
    }
    // The non-blocking flag makes connect return at once, mostly with EINPROGRESS, so a silent
    // peer cannot hold the link thread.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      mode_ == kModeTcpClient ? IPPROTO_TCP : 0);
    if (fd < 0) {
        socketLog(kLogLinkError, " Socket %x (Can't aquire socket %d): %d\n", mode_, port_, errno);
        pause(failurePauseMs_);
        return;
    }
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
    // The error number is saved at once because the check that follows makes further calls that
    // can change errno.
    int err = rc == 0 ? 0 : errno;
    // Asked again: a listener of this program that opened meanwhile is entered before it
    // listens, so a connection to it cannot have been taken unseen.
    if ((err == 0 || err == EINPROGRESS || err == EAGAIN || err == EISCONN) && refuseOwnListener()) {
        ::close(fd);
        pause(failurePauseMs_);
        return;
    }
    if (err == EINPROGRESS || err == EAGAIN) {
        // The handshake goes on; this open and the next ones wait for it a moment each. Until
        // it completes the link has no connection: only then does it say where it went.
        connecting_ = fd;
        // The start time is set once per handshake, not per open(), so that the limit of
        // kConnectTimeoutMs covers all the waits together.
        connectStartMs_ = nowMs();
        completeConnect(kFailurePauseMs);
        return;
    }
    finishConnect(fd, err);
}

void ESocket::completeConnect(int waitMs) {
    short revents = 0;
    const int rc = pollOne(connecting_, POLLOUT, waitMs, revents);
    int err = 0;
    if (rc < 0) {
        err = errno;
    } else if (rc == 0) {
        // With the limit of 20000, a handshake of 19999 ms returns here with connecting_ kept for
        // the next open(); at 20000 ms it ends as ETIMEDOUT.
        if (nowMs() - connectStartMs_ < kConnectTimeoutMs) return;  // still in its handshake
        err = ETIMEDOUT;
    } else {
        // A connect that failed wakes the poll just as a successful one does; only the pending
        // error tells them apart.
        err = pendingError(connecting_);
    }
    const int fd = connecting_;
    // Cleared before the hand-over: finishConnect either keeps the descriptor as connection_ or
    // closes it, and closeConnecting must not close it a second time.
    connecting_ = -1;
    finishConnect(fd, err);
}

// Takes ownership of the descriptor and turns it into the connection, or closes it and pauses.
// EISCONN counts as success because the socket is connected.
void ESocket::finishConnect(int fd, int err) {
    // Whatever address was named, the connection says where it went: a link to a listener of
    // this program is refused.
    if ((err == 0 || err == EISCONN) && refuseOwnListener(fd)) {
        ::close(fd);
        pause(failurePauseMs_);
        return;
    }
    if (err != 0 && err != EISCONN) {
        socketLog(kLogLinkError,
                  connectFailureCloses(err) ? " Socket %d %d (Can't connect to remote process):  %d\n"
                                            : " Socket %d %d (did not connect to remote process):  %d\n",
                  mode_, port_, err);
        ::close(fd);
        pause(failurePauseMs_);
        return;
    }
    connection_ = fd;
    // A refusal after a good connection is news again, even for the address refused last.
    refusalSaid_ = sockaddr_in{};
    rememberPeer(fd);
    applyBufferSizes(fd);
    // Small writes then leave at once instead of waiting to be joined with later ones. If the
    // option cannot be set, the connection is used all the same.
    if (!noDelayOff_) {
        int on = 1;
        if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
            socketLog(kLogNotice, " Socket %d %d Can't setsockopt: %d\n", mode_, port_, errno);
        }
    }
}

// The peer is kept in a member because the kernel can no longer name it after the close. If the
// call fails, the previous peer stays.
void ESocket::rememberPeer(int fd) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET)
        connectedPeer_ = peer;
}

void ESocket::noteRefusal(Refusal kind) {
    if (!ownListeners_) return;
    // A listener may have been opened with port 0, so its bound port is used rather than the one
    // asked for.
    const uint16_t port = listener_ >= 0 ? ntohs(listenAddress_.sin_port) : port_;
    ownListeners_->refusals().say(port, kind, connectedPeer_);
}

void ESocket::closeConnecting() {
    if (connecting_ < 0) return;
    ::close(connecting_);
    connecting_ = -1;
}

void ESocket::listenFailed(int error) {
    // The flag holds back repeated reports while the link keeps retrying; openListener clears it
    // when a listener opens.
    if (listenObserver_ && !listenFailureTold_) listenObserver_(port_, error);
    listenFailureTold_ = true;
    pause(failurePauseMs_);
}

// Binds, reads back the real address, enters it in OwnListeners and only then listens. A failure
// undoes the steps already taken, so listener_ is set only for a socket that really listens.
bool ESocket::openListener(int backlog) {
    sockaddr_in local{};
    if (!resolve(local)) {
        listenFailed(EADDRNOTAVAIL);  // no address of this computer to listen on
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        // Copied first, since the log call may change errno before listenFailed passes it on.
        const int error = errno;
        socketLog(kLogLinkError, " Listen (Can't acquire socket %d): %d\n", port_, error);
        listenFailed(error);
        return false;
    }
    // A restarted program must be able to listen again while old connections linger.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        socketLog(kLogLinkError, " Bind (Can't bind socket %d): %d\n", port_, error);
        ::close(fd);
        listenFailed(error);
        return false;
    }
    // Entered before it listens: no client of this program reaches it unchecked.
    socklen_t len = sizeof listenAddress_;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&listenAddress_), &len);
    if (ownListeners_) ownListeners_->add(listenAddress_.sin_addr, ntohs(listenAddress_.sin_port));
    if (::listen(fd, backlog) != 0) {
        const int error = errno;
        socketLog(kLogLinkError, " Listen failed (socket %d): %d\n", port_, error);
        if (ownListeners_) ownListeners_->remove(listenAddress_.sin_addr, ntohs(listenAddress_.sin_port));
        ::close(fd);
        listenFailed(error);
        return false;
    }
    listener_ = fd;
    // setOwnListeners may name another object while this listener is open, so the one that holds
    // the entry is remembered for closeListener.
    listenerEnteredIn_ = ownListeners_;
    listenFailureTold_ = false;
    if (listenObserver_) listenObserver_(ntohs(listenAddress_.sin_port), 0);
    return true;
}

// Takes one waiting client without waiting for it. A failing listener is closed, and the next
// open() builds a new one; a client that has already gone leaves the listener open.
void ESocket::acceptWaiting() {
    short revents = 0;
    int rc = pollOne(listener_, POLLIN, 0, revents);
    if (rc < 0) {
        socketLog(kLogLinkError, " IL select failed (socket %d): %d\n", port_, errno);
    } else if (revents & (POLLERR | POLLNVAL)) {
        socketLog(kLogLinkError, " IL select socket error (socket %d): %d\n", port_, pendingError(listener_));
    } else if (rc == 0 || !(revents & POLLIN)) {
        return;  // nobody waiting; the next open polls again
    } else {
        // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
        // asked for here.
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            connection_ = fd;
            rememberPeer(fd);
            // This must follow rememberPeer, so that the refusal names the newcomer and not the
            // client it replaced.
            if (replacing_) noteRefusal(Refusal::TooManyConnections);
            replacing_ = false;
            applyBufferSizes(fd);
            return;
        }
        if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) return;  // the client left again
        socketLog(kLogLinkError, " accept failed (socket %d): %d\n", port_, errno);
    }
    closeListener();
    pause(failurePauseMs_);
}

// The host and port_ give the destination, while the socket itself is bound to port_ on all local
// addresses. The descriptor stays in blocking mode; readUdp chooses by its flags whether to wait.
void ESocket::openUdp() {
    if (!resolve(address_)) {
        pause(failurePauseMs_);
        return;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        socketLog(kLogLinkError, " Socket %x (Can't aquire socket %d): %d\n", mode_, port_, errno);
        pause(failurePauseMs_);
        return;
    }
    int on = 1;
    if (mode_ == kModeUdpBroadcast && ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        socketLog(kLogLinkError, " Socket %x (Can't set broadcast mode %d): %d\n", mode_, port_, errno);
        ::close(fd);
        pause(failurePauseMs_);
        return;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port_);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        socketLog(kLogLinkError, " Socket %x (Can't bind broadcast socket %d): %d\n", mode_, port_, errno);
        ::close(fd);
        pause(failurePauseMs_);
        return;
    }
    connection_ = fd;
    applyBufferSizes(fd);
}

void ESocket::applyBufferSizes(int fd) {
    applyBufferSize(fd, SO_RCVBUF, recvBufferSize_, " Failed to set receive buffer for %d %d to %#x\n");
    applyBufferSize(fd, SO_SNDBUF, sendBufferSize_, " Failed to set transmit buffer for %d %d to %#x\n");
}

// Tries the wanted size and, if it is refused, smaller ones in steps of a tenth: 16384, 14746,
// 13108 and so on while above 1460. A wanted size of 1460 or less sets nothing, so 1024 leaves the
// system's own size in place.
void ESocket::applyBufferSize(int fd, int option, int32_t wanted, const char* failText) {
    int current = 0;
    socklen_t len = sizeof current;
    if (::getsockopt(fd, SOL_SOCKET, option, &current, &len) != 0) {
        socketLog(kLogNotice, " getSockOpt() failed");
        current = kSmallestBufferStep;
    } else {
        current /= 2;  // the kernel reports twice the size it was asked for
    }
    const int32_t step = std::max<int32_t>(wanted / 10, 1);
    for (int32_t candidate = wanted; candidate > kSmallestBufferStep; candidate -= step) {
        // If the kernel reports 212992, current is 106496; a wanted 16384 is below that, and the
        // loop ends before any change.
        if (candidate < current) break;  // never shrink a buffer
        if (::setsockopt(fd, SOL_SOCKET, option, &candidate, sizeof candidate) == 0) break;
        socketLog(kLogNotice, failText, mode_, port_, static_cast<unsigned>(candidate));
    }
}

void ESocket::closeConnection() {
    closeConnecting();
    if (connection_ < 0) return;
    if (::close(connection_) != 0) {
        socketLog(kLogNotice, " Socket %d %d  ID:  %i close failed: %i\n", mode_, port_, connection_, errno);
    }
    // Reset even when close reported an error: Linux has released the number by then, and a second
    // close could hit a descriptor opened elsewhere.
    connection_ = -1;
    // Counts real connections only; a handshake given up in closeConnecting does not change it.
    ++connectionsEnded_;
}

void ESocket::closeListener() {
    if (listener_ < 0) return;
    // The entry is removed from the object it was put into, even if ownListeners_ points elsewhere
    // by now.
    if (listenerEnteredIn_) listenerEnteredIn_->remove(listenAddress_.sin_addr, ntohs(listenAddress_.sin_port));
    listenerEnteredIn_ = nullptr;
    if (::close(listener_) != 0) {
        socketLog(kLogNotice, " Listen socket %d  ID:  %i close failed: %i\n", port_, listener_, errno);
    } else {
        socketLog(kLogNotice, " Listen socket %d  ID:  %i closed\n", port_, listener_);
    }
    listener_ = -1;
}

// Closes without the pause of failConnection. The result concerns the connection only: it is 0
// when there was none, and a failure to close the listener is just logged.
int ESocket::close(bool alsoListener) {
    int rc = 0;
    closeConnecting();
    if (connection_ >= 0) {
        rc = ::close(connection_);
        if (rc != 0) {
            socketLog(kLogNotice, " Socket %d %d  ID:  %i close failed: %i\n", mode_, port_, connection_, errno);
        }
        connection_ = -1;
        ++connectionsEnded_;
    }
    if (alsoListener) closeListener();
    return rc;
}

void ESocket::failConnection() {
    closeConnection();
    pause(failurePauseMs_);
}

int ESocket::checkConnection() {
    if (connection_ >= 0) {
        short revents = 0;
        int rc = pollOne(connection_, 0, 0, revents);
        if (rc < 0) {
            socketLog(kLogLinkError, " Socket %d %d test selection failed: %d\n", mode_, port_, errno);
            failConnection();
            return 1;
        }
        // A hang-up with bytes still to read is left for the reader, which sees the close.
        if ((revents & (POLLERR | POLLNVAL)) || ((revents & POLLHUP) && !(revents & POLLIN))) {
            socketLog(kLogLinkError, " Socket %d %d error pending on socket: %d\n", mode_, port_,
                      pendingError(connection_));
            failConnection();
            return 1;
        }
    }
    if (listener_ >= 0) {
        short revents = 0;
        int rc = pollOne(listener_, POLLIN | POLLOUT, 0, revents);
        if (rc < 0 || (revents & (POLLERR | POLLNVAL))) {
            if (rc < 0) socketLog(kLogLinkError, " L select failed (socket %d): %d\n", port_, errno);
            else socketLog(kLogLinkError, " L select socket error (socket %d): %d\n", port_, pendingError(listener_));
            closeConnection();
            closeListener();
            pause(failurePauseMs_);
            return 1;
        }
        // Only the one-client server replaces its peer here. In the plain listener mode a waiting
        // client is left for acceptClient.
        if (mode_ == kModeServer && (revents & POLLIN)) {
            socketLog(kLogNotice, " New connection requested (socket %d)\n", port_);
            // A peer was being served: the newcomer is one connection too many for the port.
            replacing_ = connection_ >= 0;
            // Closed without a pause, so the next open() can take the newcomer straight away. An
            // idle server also comes this way, with replacing_ false and nothing to close.
            closeConnection();
            return 1;
        }
    }
    // A working listener alone still gives 1, because there is no connection to exchange data on.
    return connection_ >= 0 ? 0 : 1;
}

int ESocket::readUdp(void* buffer, int size, int how) {
    if (connection_ < 0) open();
    if (connection_ < 0) return how == 1 || how == -1 ? -1 : 0;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // With how 1 or -1 the call waits until a datagram arrives; other values return 0 at once when
    // none is there.
    int flags = (how == 1 || how == -1) ? 0 : MSG_DONTWAIT;
    ssize_t n = ::recvfrom(connection_, buffer, static_cast<size_t>(size), flags,
                           reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    // The sender is remembered because writeUdp answers to it in mode kModeUdp.
    lastPeer_ = from;
    return static_cast<int>(n);
}

int ESocket::read(void* buffer, int size, int how) {
    if (!buffer || size <= 0) return 0;
    if (isUdp()) return readUdp(buffer, size, how);
    auto* bytes = static_cast<uint8_t*>(buffer);
    // This path serves a caller that expects the rest of a message: it does not open a connection,
    // and even the first byte gets the whole completion time-out.
    if (how != kReadWaiting && how != kReadFirstOnly) {
        if (connection_ < 0) return 0;
        return completeRead(bytes, 0, size);
    }
    if (connection_ < 0) {
        open();
        if (connection_ < 0) return 0;
    }
    short revents = 0;
    int rc = pollOne(connection_, POLLIN, 0, revents);
    if (rc < 0) {
        socketLog(kLogLinkError, " Socket %d %d  read selection failed: %i\n", mode_, port_, errno);
        failConnection();
        return -1;
    }
    if (rc == 0) return 0;
    ssize_t n = ::recv(connection_, bytes, static_cast<size_t>(size), MSG_DONTWAIT);
    // Zero bytes from a stream with room in the buffer mean that the peer has closed; the log text
    // is the same as for a time-out.
    if (n == 0) {
        socketLog(kLogLinkError, " Socket %d %d <timeout> read failed: %i/%i\n", mode_, port_, 0, size);
        failConnection();
        return -1;
    }
    if (n < 0) {
        // A poll can report data that is gone by the time of the receive, so this counts as
        // nothing there and not as a failure.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
        socketLog(kLogLinkError,
                  initialReadErrorKnown(errno) ? " Socket %d %d (initial read error):  %d\n"
                                               : " Socket %d %d (initial read error?):  %d\n",
                  mode_, port_, errno);
        failConnection();
        return -1;
    }
    // Asked for 100 bytes with 40 received, kReadFirstOnly returns 40, while kReadWaiting goes on
    // at offset 40 until all 100 are there.
    if (how == kReadFirstOnly || n == size) return static_cast<int>(n);
    return completeRead(bytes, static_cast<int>(n), size);
}

// Fills the buffer from offset got up to size or fails as a whole. On failure the connection is
// closed, so the rest of a half-read message cannot be taken for the start of the next one.
int ESocket::completeRead(uint8_t* buffer, int got, int size) {
    int64_t lastByte = nowMs();
    while (got < size) {
        // The time runs from the last byte received, not from the start of the read, so a long
        // message that keeps arriving is not cut off.
        if (nowMs() - lastByte > completionTimeoutMs_) {
            socketLog(kLogLinkError, " Socket %d %d <timeout> read failed: %i/%i\n", mode_, port_, got, size);
            failConnection();
            return -1;
        }
        short revents = 0;
        int rc = pollOne(connection_, POLLIN, kCompletionPollMs, revents);
        if (rc < 0) {
            socketLog(kLogLinkError, " Socket %d %d subsequent read selection failed: %i\n", mode_, port_, errno);
            failConnection();
            return -1;
        }
        // An empty slice only leads back to the time check above.
        if (rc == 0) continue;
        ssize_t n = ::recv(connection_, buffer + got, static_cast<size_t>(size - got), MSG_DONTWAIT);
        if (n == 0) {
            socketLog(kLogLinkError, " Socket %d %d <timeout> read failed: %i/%i\n", mode_, port_, got, size);
            failConnection();
            return -1;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            socketLog(kLogLinkError,
                      initialReadErrorKnown(errno) ? " Socket %d %d (subsequent read error):  %d\n"
                                                   : " Socket %d %d (subsequent read error?):  %d\n",
                      mode_, port_, errno);
            failConnection();
            return -1;
        }
        got += static_cast<int>(n);
        lastByte = nowMs();
    }
    return got;
}

// Says how many bytes may go out now. Bytes sent fill rateUsed_ and time drains it: with a budget
// of 10000, a rate of 5000 and 8000 used, one second later 3000 are used and 7000 are allowed.
int32_t ESocket::rateAllowance() {
    if (rateBudget_ == 0) return INT32_MAX;
    const uint32_t now = platform::clock().tickCount32();
    if (rateUsed_ > 0) {
        // The unsigned difference stays right when the 32-bit tick count wraps to zero between two
        // calls.
        rateUsed_ -= static_cast<int64_t>(static_cast<double>(now - rateLastTick_) * 0.001 * rateBytesPerSecond_);
    }
    // A long idle time would drain below zero; resetting to 0 stops unused time from adding up to
    // more than one budget.
    if (rateUsed_ < 0 || rateUsed_ > rateBudget_) rateUsed_ = 0;
    rateLastTick_ = now;
    return static_cast<int32_t>(rateBudget_ - rateUsed_);
}

int ESocket::writeUdp(const void* buffer, int length) {
    if (connection_ < 0) open();
    if (connection_ < 0) return -1;
    // A port of 0 in lastPeer_ means that no datagram has come in yet, so the configured address
    // is used; broadcast mode stays with that address throughout.
    const sockaddr_in& to = (mode_ == kModeUdp && lastPeer_.sin_port != 0) ? lastPeer_ : address_;
    ssize_t n = ::sendto(connection_, buffer, static_cast<size_t>(length), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n < 0 ? -1 : static_cast<int>(n);
}

// Sends in pieces until all is out, the time is up, the flag is set or the connection fails. A
// result below length leaves the connection open, and the caller must continue from that offset.
int ESocket::write(const void* buffer, int length, int timeoutMs) {
    if (!buffer || length <= 0) return 0;
    // Datagrams are subject to neither the time limit nor the rate budget.
    if (isUdp()) return writeUdp(buffer, length);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const bool onePass = timeoutMs >= kOnePassTimeoutMs;
    const int64_t start = nowMs();
    int sent = 0;
    int handshakeSlices = 0;
    for (;;) {
        if (writeCancel_ && writeCancel_->load()) return sent;
        if (connection_ < 0) {
            open();
            // A connect still in its handshake gets the write's time: each open waits a moment
            // for it (the real slices bound the wait where the program clock stands still).
            if (connection_ < 0 && connecting_ >= 0 && !onePass && nowMs() - start <= timeoutMs &&
                ++handshakeSlices <= timeoutMs / kFailurePauseMs + 1) {
                continue;
            }
            if (connection_ < 0) {
                socketLog(kLogLinkError, " Socket %d %d write failed (no connection):\n", mode_, port_);
                // Also gives up a handshake still in progress, so a later open starts a new
                // connect; the listener is kept.
                close(false);
                return -1;
            }
        }
        const int32_t allowance = rateAllowance();
        const int chunk = std::min(length - sent, allowance);
        if (chunk <= 0) {
            // The budget is used up: sleep for a quarter of the time it takes to drain. A budget
            // of 10000 at 5000 bytes per second gives 500 ms; tiny budgets wait at least 5 ms.
            int64_t drainMs = static_cast<int64_t>(rateBudget_) * 1000 / rateBytesPerSecond_ / 4;
            pause(static_cast<int>(std::max<int64_t>(drainMs, 5)));
        } else {
            const int64_t left = timeoutMs - (nowMs() - start);
            // Time already used up gives a wait of 0 rather than a negative one, which poll would
            // take as waiting without end. A time-out of 0 therefore still tries once.
            const int waitMs = onePass ? 0 : static_cast<int>(std::clamp<int64_t>(left, 0, kWritablePollMs));
            short revents = 0;
            int rc = pollOne(connection_, POLLOUT, waitMs, revents);
            if (rc < 0) {
                socketLog(kLogLinkError, " Socket %d %d write select error: %i r %i\n", mode_, port_, errno, rc);
                failConnection();
                return -1;
            }
            if (rc > 0 || onePass) {
                // Without MSG_NOSIGNAL a send to a closed peer would raise SIGPIPE, which ends the
                // process by default; with it the send returns an error handled below.
                ssize_t n = ::send(connection_, bytes + sent, static_cast<size_t>(chunk), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    socketLog(kLogLinkError, " Socket %d %d write error: %i r %i\n", mode_, port_, errno,
                              static_cast<int>(n));
                    failConnection();
                    return -1;
                }
                if (n > 0) {
                    sent += static_cast<int>(n);
                    rateUsed_ += n;
                }
            }
        }
        if (sent >= length || onePass) return sent;
        if (nowMs() - start > timeoutMs) return sent;
    }
}

// A negative descriptor gives null. Otherwise the new object closes the descriptor in its
// destructor, so the caller must not close it too.
std::unique_ptr<ESocket> ESocket::adoptConnection(int fd, int32_t recvBufferSize, int32_t sendBufferSize) {
    if (fd < 0) return nullptr;
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    auto s = std::make_unique<ESocket>();
    // The mode makes open() return early, so an adopted socket neither reads a settings file nor
    // connects anywhere.
    s->mode_ = kModeAccepted;
    s->configSource_ = kConfigAccepted;
    s->configFileName_.clear();
    s->setRecvBufferSize(recvBufferSize);
    s->setSendBufferSize(sendBufferSize);
    s->connection_ = fd;
    s->rememberPeer(fd);
    s->applyBufferSizes(fd);
    return s;
}

// The listener is non-blocking: with no client waiting, this logs the failure and returns null at
// once, so isConnectionPending is worth asking first. The listener stays open either way.
std::unique_ptr<ESocket> ESocket::acceptClient() {
    if (listener_ < 0) return nullptr;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        socketLog(kLogLinkError, " accept failed (socket %d): %d\n", port_, errno);
        return nullptr;
    }
    auto s = adoptConnection(fd, recvBufferSize_, sendBufferSize_);
    // The port is copied so that noteRefusal on the new socket reports the listener's port.
    // listenerEnteredIn_ is not copied, so destroying the client leaves the listener's entry
    // alone.
    s->port_ = port_;
    s->ownListeners_ = ownListeners_;  // what the connection refuses is said as the listener's
    return s;
}

// A pending error or hang-up also gives 1, so the write that follows may still fail.
int ESocket::isWritable() {
    if (connection_ < 0) return -1;
    short revents = 0;
    return pollOne(connection_, POLLOUT, 0, revents);
}

// Only looks: the client stays queued, and repeated calls return 1 and log again until it is
// accepted.
int ESocket::isConnectionPending() {
    if (listener_ < 0) return 0;
    short revents = 0;
    if (pollOne(listener_, POLLIN, 0, revents) > 0 && (revents & POLLIN)) {
        socketLog(kLogNotice, " New connection requested (socket %d)\n", port_);
        return 1;
    }
    return 0;
}

// Takes what a single receive gives and does not try to fill the buffer. A poll that fails counts
// as nothing there.
int ESocket::readSome(void* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    if (connection_ < 0) open();
    if (connection_ < 0) return 0;
    short revents = 0;
    if (pollOne(connection_, POLLIN, 0, revents) <= 0) return 0;
    ssize_t n = ::recv(connection_, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // Reached when the peer has closed as well as on a real error.
    failConnection();
    return -1;
}

// One send without poll, time limit or rate budget. 0 means the send buffer was full; -1 can also
// mean that a client handshake begun by open() is not finished yet.
int ESocket::writeOnce(const void* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    if (connection_ < 0) open();
    if (connection_ < 0) return -1;
    ssize_t n = ::send(connection_, buffer, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    failConnection();
    return -1;
}

// Neither opens nor closes the connection. The peer's close also counts as readable, so a 1 may be
// followed by a read that returns -1.
int ESocket::waitReadable(int timeoutMs) {
    if (connection_ < 0) return -1;
    short revents = 0;
    int rc = pollOne(connection_, POLLIN, timeoutMs, revents);
    if (rc < 0) return -1;
    return rc > 0 ? 1 : 0;
}

}  // namespace qv::net
