/*
 * Runs one non-blocking TCP client connection as a state machine stepped from outside: pollEvents
 * says what to wait for, serve acts on what poll reported, and housekeeping deals with silence and
 * retries. Two counters carry the state: downCount_ above 0 is down, otherwise upCount_ above 0 is
 * up, and both at 0 is connecting. Input is read header first, then into a buffer the handler
 * supplies; output blocks are borrowed from the handler until sent. Failed connects, reads and
 * writes end in goDown, from which only a reconnect leads back.
 */
#include "core/net/SocketIO.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "core/net/SocketMessageHandler.h"

namespace qv::net {
namespace {

constexpr int kScratchSize = 8192;
// Messages completed on one link in one pass before the other links get their turn.
constexpr int kMessagesPerPass = 64;

int clampBufferSize(int bytes) {
    if (bytes == SocketIO::kKernelBufferSize) return bytes;
    return std::clamp(bytes, SocketIO::kMinBufferSize, SocketIO::kMaxBufferSize);
}

std::string format(const char* fmt, int a, int b = 0) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

}  // namespace

// A reconnect's name lookup: its thread writes the answer, the manager thread takes it. The
// thread holds its own reference, so a link that goes first leaves it nothing to touch.
struct SocketIO::Lookup {
    std::mutex mutex;
    bool done = false;
    std::optional<in_addr> address;
};

SocketIO::SocketIO(std::string host, std::uint16_t port, int sendBufferSize, int recvBufferSize,
                   SocketMessageHandler* handler, int reconnectIntervalMs, int handlerArg)
    : hostName_(std::move(host)),
      port_(port),
      reconnectIntervalMs_(reconnectIntervalMs),
      handlerArg_(handlerArg),
      handler_(handler),
      recvBufferSize_(clampBufferSize(recvBufferSize)),
      sendBufferSize_(clampBufferSize(sendBufferSize)) {
    if (handler_) {
        handler_->link_ = this;
        // Asked once, so both header buffers keep this size for the link's life. A negative answer
        // counts as 0, and with 0 pollEvents never asks for input.
        headerSize_ = std::max(0, handler_->headerSize(handlerArg_));
        header_.assign(static_cast<std::size_t>(headerSize_), 0);
        nextHeader_.assign(static_cast<std::size_t>(headerSize_), 0);
    }
}

SocketIO::~SocketIO() {
    closeSocket();
    detachHandler();
}

void SocketIO::detachHandler() {
    // A handler that meanwhile belongs to another link keeps its pointer to that one.
    if (handler_ && handler_->link_ == this) handler_->link_ = nullptr;
    handler_ = nullptr;
}

void SocketIO::setAliveTimes(int intervalMs, int deadTimeMs) {
    aliveIntervalMs_.store(intervalMs);
    deadTimeMs_.store(deadTimeMs);
}

void SocketIO::setNoDelay(bool on) {
    // The value is stored before the version rises, so whoever sees the new version also sees the
    // new value. An unchanged value causes no work on the socket.
    if (noDelay_.exchange(on) != on) optionsVersion_.fetch_add(1);
}

void SocketIO::setRecvBufferSize(int bytes) {
    // Compared after clamping: asking for 100 twice stores 1460 both times, and the second call
    // leaves the version alone.
    if (recvBufferSize_.exchange(clampBufferSize(bytes)) != clampBufferSize(bytes))
        optionsVersion_.fetch_add(1);
}

void SocketIO::setSendBufferSize(int bytes) {
    if (sendBufferSize_.exchange(clampBufferSize(bytes)) != clampBufferSize(bytes))
        optionsVersion_.fetch_add(1);
}

// downCount_ is asked first because goDown leaves upCount_ as it was; beginAttempt is what clears
// both.
int SocketIO::isConnected() const { return downCount_.load() > 0 ? 0 : upCount_.load(); }

std::string SocketIO::lastText() const {
    std::lock_guard lock(textMutex_);
    return lastText_;
}

void SocketIO::setText(const std::string& text) {
    std::lock_guard lock(textMutex_);
    lastText_ = text;
}

void SocketIO::closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SocketIO::resetReadState() {
    headerRead_ = 0;
    nextRead_ = 0;
    // -1 means the handler has not been asked for the body size yet; 0 is a real size, an empty
    // body.
    bodySize_ = -1;
    bodyRead_ = 0;
    receiveBuffer_ = nullptr;
    skipping_ = false;
    waitingForBuffer_ = false;
}

void SocketIO::beginAttempt() {
    closeSocket();
    setText({});
    resetReadState();
    output_ = nullptr;
    outputLength_ = -1;
    outputSent_ = 0;
    keepAliveSent_ = false;
    lookup_.reset();
    downCount_.store(0);
    upCount_.store(0);
    // One behind the current version, so applyOptions works on the new socket even if no option
    // changed since the last one: version 4 gives 3, and the two differ.
    optionsApplied_ = optionsVersion_.load() - 1;
    connectAttempts_.fetch_add(1);
}

SocketIO::ConnectResult SocketIO::connectFirst(std::int64_t now, const in_addr& address) {
    beginAttempt();
    return openSocket(now, address, false);
}

void SocketIO::reconnect(std::int64_t now) {
    beginAttempt();
    if (const auto address = numericHost(hostName_)) {
        openSocket(now, *address, true);
        return;
    }
    startLookup(now);
}

SocketIO::ConnectResult SocketIO::openSocket(std::int64_t now, const in_addr& host, bool notify) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr = host;
    // Kept for serve, which repeats the own-listener check with it once the connect completes.
    connectHost_ = host;
    if (refuseOwnListener(now, host, notify)) return ConnectResult::Down;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        int error = errno;
        goDown(now, format(" Socket client (Can't acquire socket %d): %d\n", -1, error), notify);
        return ConnectResult::NoSocket;
    }
    // Buffer sizes must be set before the connect to take part in the window negotiation.
    applyOptions();
    // On a non-blocking socket EINPROGRESS is the normal answer; whether the connect succeeded is
    // learned later, in serve.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS || errno == EISCONN) {
        // Asked again: a listener of this program that opened meanwhile is entered before it
        // listens, so a connection to it cannot have been taken unseen.
        if (refuseOwnListener(now, host, notify, true)) return ConnectResult::Down;
        return ConnectResult::Started;
    }
    // Refused and unreachable are ordinary here: the link retries after its interval.
    int error = errno;
    // The text is built before goDown runs, so it still shows the descriptor that goDown then
    // closes and sets to -1.
    goDown(now, format(" Socket Client %d (Can't connect to remote process):  %d\n", fd_, error), notify);
    return ConnectResult::Down;
}

bool SocketIO::refuseOwnListener(std::int64_t now, const in_addr& host, bool notify, bool connected) {
    // A port of this program's own would connect the link to itself: refused as the peer
    // would refuse it, so the link stays down and retries as for any refusal. Once connected,
    // the connection's peer decides, whatever spelling of the address was named.
    if (!ownListeners_) return false;
    if (!ownListeners_->reaches(host, port_) && !(connected && fd_ >= 0 && ownListeners_->connectedToOne(fd_)))
        return false;
    // Said on the first refusal only; the retries that follow go down in the same way without
    // repeating it.
    if (!refusalSaid_) OwnListeners::sayRefused(who_.empty() ? "link" : who_, host, port_);
    refusalSaid_ = true;
    goDown(now, format(" Socket Client %d (Can't connect to remote process):  %d\n", -1, ECONNREFUSED), notify);
    return true;
}

void SocketIO::startLookup(std::int64_t now) {
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, resolver = resolver_ ? resolver_ : HostResolver(resolveHost), host = hostName_] {
            std::optional<in_addr> address = resolver(host);
            // Taken only after the resolver has returned, so finishLookup never holds up the
            // manager thread for a slow lookup, just for these two assignments.
            std::lock_guard lock(lookup->mutex);
            lookup->address = address;
            lookup->done = true;
        }).detach();
    } catch (const std::system_error&) {
        goDown(now, " Socket (Can't connect: " + hostName_ + "):\n");
        return;
    }
    // While this is set the link has no socket and both counters are 0, so it counts as connecting
    // and housekeeping starts no second attempt.
    lookup_ = std::move(lookup);
}

bool SocketIO::finishLookup(std::int64_t now) {
    std::optional<in_addr> address;
    {
        std::lock_guard lock(lookup_->mutex);
        if (!lookup_->done) return false;
        address = lookup_->address;
    }
    // The answer is used once. From here either a connect is under way or goDown has been called,
    // and false covers both no answer yet and failure.
    lookup_.reset();
    if (!address) {
        goDown(now, " Socket (Can't connect: " + hostName_ + "):\n");
        return false;
    }
    return openSocket(now, *address, true) == ConnectResult::Started;
}

// The single way down. The counter is raised and the socket closed before the handler is told, so
// linkDown finds the link already down. A partly sent block is forgotten without outputSent being
// called for it. Callers cannot assume the link survived a step that may end here, which is why
// they test downCount_ or a return value afterwards.
void SocketIO::goDown(std::int64_t now, const std::string& text, bool notify) {
    if (!text.empty()) setText(text);
    // Only the first failure sets the time, so further ones do not push the reconnect back.
    if (downCount_.fetch_add(1) == 0) downTick_ = now;
    closeSocket();
    resetReadState();
    output_ = nullptr;
    outputLength_ = -1;
    outputSent_ = 0;
    lookup_.reset();
    if (!notify) {
        downNoticePending_ = true;
        return;
    }
    if (handler_) handler_->linkDown(handlerArg_);
}

void SocketIO::deliverDownNotice() {
    if (!downNoticePending_) return;
    // Cleared before the call, so one failure is reported once.
    downNoticePending_ = false;
    if (handler_) handler_->linkDown(handlerArg_);
}

void SocketIO::noteActivity(std::int64_t now) {
    // Only the first activity after an attempt brings the link up; later calls just count. Setting
    // lastActivity_ here starts the silence check afresh, as the old value may date from the
    // previous connection.
    if (upCount_.fetch_add(1) == 0) {
        if (handler_) handler_->linkUp(handlerArg_);
        lastActivity_ = now;
        keepAliveSent_ = false;
    }
}

void SocketIO::applyOptions() {
    // Read before the options themselves: a change made while they are being applied raises the
    // version again and is picked up at the next call, at worst applied twice but not missed.
    int version = optionsVersion_.load();
    if (fd_ < 0 || version == optionsApplied_) return;
    optionsApplied_ = version;
    int recv = recvBufferSize_.load();
    // A size set by hand turns the kernel's tuning of the receive window off for good.
    if (recv != kKernelBufferSize && ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &recv, sizeof recv) != 0)
        setText(format(" Failed to set receive buffer for %d %d\n", fd_, recv));
    int send = sendBufferSize_.load();
    if (::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &send, sizeof send) != 0)
        setText(format(" Failed to set transmit buffer for %d %d\n", fd_, send));
    int flag = noDelay_.load() ? 1 : 0;
    if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag) != 0)
        setText(format(" Socket %d Can't setsockopt: %d\n", fd_, errno));
}

short SocketIO::pollEvents(std::int64_t now) {
    if (closeRequested()) return 0;
    if (lookup_ && !finishLookup(now)) return 0;
    if (downCount_.load() > 0 || fd_ < 0 || !handler_) return 0;
    applyOptions();
    short events = 0;
    if (upCount_.load() == 0) {
        events |= POLLOUT;  // the connect completing shows as writable
    } else if (output_ || fetchOutput()) {
        events |= POLLOUT;
    }
    if (headerSize_ > 0) {
        // Without POLLIN the unread bytes stay in the kernel, and TCP flow control slows the
        // sender until the handler is ready. The last branch is reached when the header is whole
        // but its buffer was refused earlier: it is asked for again here, since no new input may
        // come to trigger it.
        waitingForBuffer_ = false;
        if (!receiveBuffer_ && !skipping_ && !handler_->readyToRead(handlerArg_)) {
            waitingForBuffer_ = true;
        } else if (headerRead_ < headerSize_ || receiveBuffer_ || skipping_) {
            events |= POLLIN;
        } else if (acquireBuffer(now)) {
            // A message with an empty body is complete once it has a buffer.
            if (bodyComplete()) completeMessage(now);
            if (downCount_.load() == 0) events |= POLLIN;
        }
    }
    if (downCount_.load() > 0) return 0;
    return events;
}

bool SocketIO::checkSocketError(std::int64_t now) {
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
    if (error == 0 || error == EWOULDBLOCK || error == EINPROGRESS) return false;
    goDown(now, format("Select Socket Error %d", error));
    return true;
}

bool SocketIO::serve(short revents, std::int64_t now) {
    if (closeRequested() || fd_ < 0 || downCount_.load() > 0) return false;
    bool connecting = upCount_.load() == 0;
    // A connect that failed also shows as writable, so SO_ERROR has to tell success from failure
    // before the link may count as up.
    if ((revents & (POLLERR | POLLNVAL)) || (connecting && (revents & (POLLOUT | POLLHUP)))) {
        if (checkSocketError(now)) return false;
        if (revents & POLLNVAL) {
            goDown(now, "Socket Read Invalid Handle");
            return false;
        }
    }
    // The connect completed: before the link counts as up, where it went is asked.
    if (connecting && (revents & (POLLOUT | POLLIN | POLLHUP)) && refuseOwnListener(now, connectHost_, true, true))
        return false;
    bool progress = false;
    // A hang-up is read too: bytes the peer sent before closing are still taken, and the read that
    // then finds the end brings the link down.
    if (revents & (POLLIN | POLLHUP)) {
        noteActivity(now);
        progress = readPass(now);
        if (downCount_.load() > 0) return progress;
    }
    if (connecting && (revents & POLLOUT)) noteActivity(now);
    // Writing in the same pass as reading: a busy inbound stream must not hold back what
    // the link has to send.
    if (upCount_.load() > 0 && (revents & POLLOUT) && output_ && writePass(now)) progress = true;
    return progress;
}

// The buffer must hold header and body together: a 16-byte header and a 100-byte body ask for 116,
// and the body is read in from offset 16. A null buffer with error 0 means try later and keeps the
// header; with any other error the link goes down.
bool SocketIO::acquireBuffer(std::int64_t now) {
    if (receiveBuffer_ || skipping_) return true;
    int error = 0;
    std::int64_t total = headerSize_ + bodySize_;
    std::uint8_t* buffer = handler_ ? handler_->receiveBuffer(total, error, handlerArg_) : nullptr;
    if (buffer) {
        receiveBuffer_ = buffer;
        waitingForBuffer_ = false;
        return true;
    }
    if (error == 0) {
        waitingForBuffer_ = true;  // the handler cannot take it yet: stop reading
        return false;
    }
    skipping_ = true;
    goDown(now, " Message size too large " + std::to_string(bodySize_) + "\n");
    return false;
}

void SocketIO::completeMessage(std::int64_t now) {
    // The next header's start, read with this body, becomes the header being read.
    const int next = nextRead_;
    if (!skipping_ && receiveBuffer_) {
        std::memcpy(receiveBuffer_, header_.data(), header_.size());
        // The read state is cleared before the handler is called, so the link no longer holds the
        // buffer it hands over. next was saved above because this clears nextRead_ too.
        resetReadState();
        if (handler_) handler_->messageComplete(handlerArg_);
    } else {
        resetReadState();
    }
    keepAliveSent_ = false;
    lastActivity_ = now;
    if (next > 0 && downCount_.load() == 0) {
        std::memcpy(header_.data(), nextHeader_.data(), static_cast<std::size_t>(next));
        headerRead_ = next;
        resynchronise();
        // pollEvents may go straight to acquireBuffer when it finds a whole header, so the body
        // size must be known by now. Left at -1 it would ask for one byte too few and take the
        // body as complete.
        if (headerRead_ == headerSize_) takeHeader(now);
    }
}

bool SocketIO::takeHeader(std::int64_t now) {
    bodySize_ = handler_ ? handler_->bodySize(header_.data(), handlerArg_) : -1;
    bodyRead_ = 0;
    if (bodySize_ >= 0) return true;
    // With no usable length the start of the next message cannot be found, so the connection is
    // given up.
    goDown(now, " Negative body size\n");
    return false;
}

void SocketIO::resynchronise() {
    if (!handler_ || headerRead_ == 0) return;
    auto marker = handler_->frameMarker(handlerArg_);
    if (marker.empty()) return;
    // Find the first offset at which the bytes read so far could begin a marker.
    int start = 0;
    // With a marker of A B C D and the bytes x x A B, offsets 0 and 1 fail and offset 2 matches on
    // the two bytes there are; 2 bytes are dropped and headerRead_ becomes 2. If nothing matches,
    // start reaches headerRead_ and all of them go.
    for (; start < headerRead_; ++start) {
        std::size_t n = std::min<std::size_t>(marker.size(), static_cast<std::size_t>(headerRead_ - start));
        if (std::memcmp(header_.data() + start, marker.data(), n) == 0) break;
    }
    if (start == 0) return;
    std::memmove(header_.data(), header_.data() + start, static_cast<std::size_t>(headerRead_ - start));
    headerRead_ -= start;
    discardedBytes_.fetch_add(static_cast<std::uint64_t>(start));
}

bool SocketIO::readPass(std::int64_t now) {
    if (fd_ < 0) {
        goDown(now, "Socket Read Invalid Handle");
        return false;
    }
    bool progress = false;
    std::uint8_t scratch[kScratchSize];
    int completed = 0;
    std::size_t passBytes = 0;
    // One read into the parts given; -1 when nothing is there now, -2 when the link went down.
    auto receiveParts = [&](iovec* parts, std::size_t count) -> ssize_t {
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = count;
        for (;;) {
            // Every caller asks for at least one byte, so a result of 0 can only mean that the
            // peer closed. errno says nothing in that case, and 0 is reported in its place.
            ssize_t n = ::recvmsg(fd_, &m, 0);
            if (n > 0) {
                bytesReceived_.fetch_add(static_cast<std::uint64_t>(n));
                passBytes += static_cast<std::size_t>(n);
                progress = true;
                return n;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
            goDown(now, format(" Read failed (socket %d): %d\n", fd_, n == 0 ? 0 : errno));
            return -2;
        }
    };
    auto receive = [&](std::uint8_t* into, std::size_t length) -> ssize_t {
        iovec part{into, length};
        return receiveParts(&part, 1);
    };
    // The last part of a body and as much of the next header as is there, in one read.
    auto receiveWithNext = [&](std::uint8_t* into, std::size_t length) -> ssize_t {
        iovec parts[2] = {{into, length}, {nextHeader_.data(), nextHeader_.size()}};
        return receiveParts(parts, 2);
    };
    // Bounded by messages and by bytes: what is left waits in the socket for the next pass.
    while (downCount_.load() == 0) {
        if (passBytes >= kReadBytesPerPass) return progress;
        if (headerRead_ < headerSize_) {
            ssize_t n = receive(header_.data() + headerRead_,
                                static_cast<std::size_t>(headerSize_ - headerRead_));
            if (n < 0) return progress;
            headerRead_ += static_cast<int>(n);
            resynchronise();
            if (headerRead_ < headerSize_) continue;
        }
        // Header, body size and bytes read so far outlive this call: a pass that stops anywhere
        // below is continued by the next one from the same point.
        if (bodySize_ < 0 && !takeHeader(now)) return progress;
        if (!acquireBuffer(now)) return progress;
        while (!bodyComplete()) {
            if (passBytes >= kReadBytesPerPass) return progress;
            // With a 16-byte header read in this pass, 1048560 bytes are left of the budget. A
            // body of 1500000 is then read up to that point, and the other 451440 bytes wait for a
            // later pass.
            const auto budget = static_cast<std::int64_t>(kReadBytesPerPass - passBytes);
            const std::int64_t left = bodySize_ - bodyRead_;
            std::int64_t rest = std::min(left, budget);
            std::uint8_t* into = skipping_ ? scratch : receiveBuffer_ + headerSize_ + bodyRead_;
            std::size_t length = skipping_ ? static_cast<std::size_t>(std::min<std::int64_t>(rest, kScratchSize))
                                           : static_cast<std::size_t>(rest);
            // Only a read that can finish the body may reach for the next header. recvmsg fills
            // the parts in order, so nextHeader_ gets bytes only once the body is full: with 100
            // bytes left and 110 received, 10 belong to the next header and bodyRead_ grows by
            // 100.
            const bool withNext = !skipping_ && rest == left && headerSize_ > 0;
            ssize_t n = withNext ? receiveWithNext(into, length) : receive(into, length);
            if (n < 0) return progress;
            if (withNext && n > rest) {
                nextRead_ = static_cast<int>(n - rest);
                n = rest;
            }
            bodyRead_ += n;
        }
        completeMessage(now);
        if (++completed >= kMessagesPerPass) return progress;
        // Asked between messages, as the one just completed may have used up the handler's room.
        if (handler_ && !handler_->readyToRead(handlerArg_)) {
            waitingForBuffer_ = true;
            return progress;
        }
    }
    return progress;
}

// The block stays the handler's memory and must remain valid until outputSent or linkDown. A
// length below 1 counts as nothing to send.
bool SocketIO::fetchOutput() {
    if (output_ || !handler_) return output_ != nullptr;
    int length = 0;
    const std::uint8_t* block = handler_->nextOutput(length, handlerArg_);
    if (!block || length < 1) return false;
    output_ = block;
    outputLength_ = length;
    outputSent_ = 0;
    return true;
}

bool SocketIO::writePass(std::int64_t now) {
    bool progress = false;
    while (downCount_.load() == 0 && fetchOutput()) {
        // A partial send is normal: if 600 of 1000 bytes go, the next round sends 400 from offset
        // 600. MSG_NOSIGNAL turns a vanished peer into an error here instead of a SIGPIPE, which
        // by default ends the process.
        ssize_t n = ::send(fd_, output_ + outputSent_, static_cast<std::size_t>(outputLength_ - outputSent_),
                           MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                goDown(now, format(" Write failed (socket %d): %d\n", fd_, errno));
            return progress;
        }
        progress = true;
        bytesSent_.fetch_add(static_cast<std::uint64_t>(n));
        outputSent_ += static_cast<int>(n);
        if (outputSent_ >= outputLength_) {
            // Cleared before outputSent is called, so the loop's next fetchOutput asks the handler
            // for a new block.
            output_ = nullptr;
            outputLength_ = -1;
            outputSent_ = 0;
            if (handler_) handler_->outputSent(handlerArg_);
        }
    }
    return progress;
}

void SocketIO::housekeeping(std::int64_t now) {
    if (closeRequested()) return;
    bool up = downCount_.load() == 0 && upCount_.load() > 0;
    int alive = aliveIntervalMs_.load();
    int dead = deadTimeMs_.load();
    // A link held back because its handler cannot take the next message (its bus is full)
    // is not silent: the sonar keeps sending, we are the ones not reading.
    if (up && waitingForBuffer_) lastActivity_ = now;
    if (up && alive > kLivenessOffMs && dead > kLivenessOffMs) {
        std::int64_t silent = now - lastActivity_;
        if (!keepAliveSent_ && (silent > alive || silent < 0)) {
            // Restarting the clock makes the dead time count from the keep-alive: with both times
            // at 3000, it falls due just past 3 s and the link goes down just past 6 s. Bytes
            // alone do not end the silence; a completed message does, and clears keepAliveSent_. A
            // negative difference means the tick went backwards and counts as expired.
            lastActivity_ = now;
            keepAliveSent_ = true;
            if (handler_) handler_->keepAliveDue(handlerArg_);
        } else if (keepAliveSent_ && (silent > dead || silent < 0)) {
            goDown(now, "Alive timeout");
        }
    }
    // The only place that starts a reconnect. At an interval of 100 ms or less the link stays down
    // after its first failure.
    if (downCount_.load() > 0 && reconnectIntervalMs_ > kReconnectOffMs) {
        std::int64_t since = now - downTick_;
        if (since > reconnectIntervalMs_ || since < 0) reconnect(now);
    }
    // Called whether the link is up, down or connecting; only a requested close stops it.
    if (handler_) handler_->tick(handlerArg_);
}

}  // namespace qv::net
