/*
 * Runs one client socket on its own thread: connect() prepares the keep-alive and opens the
 * socket, each step() does one pass of reading, sending or idle checks, and finish() closes up.
 * Received messages are copied and routed to the workers or the control queue, while queued ones
 * are popped and written to the socket. What ties the passes together is lastTraffic_, idlePasses_
 * and awaitingAnswer_: traffic resets them in part or whole, and idleHandling() decides from them
 * when to probe, send a keep-alive or reconnect. Failures end in reopen(), so the loop itself
 * carries on.
 */
#include "engine/links/EngineLink.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "common/net/SocketLog.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"

namespace qv::engine {

namespace {

int64_t now() { return platform::clock().monotonicMs(); }

constexpr int kQueueWaitMs = 100;
constexpr int kValidPortLow = 500;
constexpr int kValidPortHigh = 65000;
constexpr int kMinBuffer = 512;
constexpr int kMaxBuffer = 2097152;

// Gives -1 for a type no worker takes, which route() drops on the data input link. The control
// link ignores the result and forwards such types too.
int workerFor(uint16_t type) {
    switch (type) {
        case SonarDataMessage: return 0;
        case NmeaTextMessage:
        case AttitudeMessage:
        case PressureSensorMessage:
        case AltimeterMessage:
        case SensorMessage2091: return kNavigationWorker;
        default: return -1;
    }
}

}  // namespace

EngineLink::EngineLink(EngineLinkKind kind, const EngineLinkSettings& settings, LinkStates& state, Wiring wiring)
    : kind_(kind),
      settings_(settings),
      state_(state),
      wiring_(wiring),
      reader_(kind == EngineLinkKind::DataInput ? kDataInputBufferSize
              : kind == EngineLinkKind::Control ? kControlBufferSize
                                                : kDataOutputBufferSize) {}

// Also covers a link whose thread never started and so never reached finish().
EngineLink::~EngineLink() { socket_.close(true); }

void EngineLink::pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const char* EngineLink::linkName() const {
    switch (kind_) {
        case EngineLinkKind::DataInput: return "data input";
        case EngineLinkKind::Control: return "control";
        case EngineLinkKind::DataOutput: return "data output";
    }
    return "";
}

void EngineLink::connect() {
    // Built once and reused for each keep-alive; only the counter in the body changes between
    // sends.
    keepAlive_ = makeMessage(KeepAliveMessage, kKeepAliveBodySize,
                             kind_ == EngineLinkKind::DataOutput ? CommandGet : CommandReply);
    if (!keepAlive_) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -412);
        return;
    }
    keepAlive_->header.version = kEngineMessageVersion;
    keepAlive_->header.session = SessionProgram;

    socket_.setMode(net::ESocket::kModeClient);
    socket_.setConfigSource(net::ESocket::kConfigFromCaller);
    socket_.setHost(settings_.hostName.substr(0, 127).c_str());
    // Both bounds are accepted. Any other port is logged and not set, and the open still goes
    // ahead with the port the socket already has.
    if (settings_.port >= kValidPortLow && settings_.port <= kValidPortHigh) socket_.setPort(settings_.port);
    else net::socketLog(net::kLogLinkError, " Invalid port ID %ud", static_cast<unsigned>(settings_.port));
    // A size outside 512 to 2097152 is skipped without a log line, leaving the socket's own value;
    // the default of 500000 passes.
    if (settings_.recvSize >= kMinBuffer && settings_.recvSize <= kMaxBuffer) socket_.setRecvBufferSize(settings_.recvSize);
    if (settings_.xmitSize >= kMinBuffer && settings_.xmitSize <= kMaxBuffer) socket_.setSendBufferSize(settings_.xmitSize);
    socket_.setRateLimit(0, 0);

    socket_.open();
    state_.stats.statusValue.store(socket_.port());
    pause(kind_ == EngineLinkKind::DataOutput ? 50 : 100);

    keepAliveCounter_ = 0;
    sendKeepAlive();
    // Starts the idle count at the connect even when the first keep-alive failed. Left at 0, the
    // idle time would be the whole clock value and could trigger a reconnect on the first pass.
    lastTraffic_ = now();
    idlePasses_ = 0;
    awaitingAnswer_ = false;
}

// The counter advances before the write, so a failed send uses up a number as well. lastTraffic_
// is left alone on purpose of the idle logic: an unanswered keep-alive must not look like traffic.
bool EngineLink::sendKeepAlive() {
    if (!keepAlive_) return false;
    const uint32_t counter = keepAliveCounter_++;
    std::memcpy(keepAlive_->body().data(), &counter, sizeof counter);
    if (net::putSonarMessage(&socket_, keepAlive_.get(), kPutTimeoutMs) != static_cast<int>(kMessageHeaderSize + 4)) {
        return false;
    }
    state_.stats.bytesSent.fetch_add(kMessageHeaderSize + 4);
    state_.stats.messagesSent.fetch_add(1);
    markConnected();
    return true;
}

// Counts only the change from 0 to 1, so calling it for each message does not inflate the connect
// count. disconnect() mirrors this for the change back.
void EngineLink::markConnected() {
    if (state_.connected.load() == 0) {
        state_.stats.connects.fetch_add(1);
        state_.connected.store(1);
    }
}

void EngineLink::disconnect() {
    if (state_.connected.load() == 1) {
        state_.stats.disconnects.fetch_add(1);
        state_.connected.store(0);
    }
}

void EngineLink::closeSocket() {
    const int rc = socket_.close(false);
    if (rc != 0) {
        net::socketLog(net::kLogLinkError, " Socket %d %d  ID:  %i close failed: %i\n", socket_.mode(), socket_.port(),
                       static_cast<int>(kind_), rc);
    }
}

void EngineLink::reopen() {
    closeSocket();
    socket_.open();
}

// The data input and control links pass true, so whatever arrives counts as the awaited answer.
// Data output passes false and clears the flag itself, for a keep-alive only.
void EngineLink::received(int length, bool clearsWaiting) {
    markConnected();
    state_.stats.bytesReceived.fetch_add(static_cast<uint64_t>(length));
    state_.stats.messagesReceived.fetch_add(1);
    lastTraffic_ = now();
    if (clearsWaiting) {
        idlePasses_ = 0;
        awaitingAnswer_ = false;
    }
}

void EngineLink::step() {
    switch (kind_) {
        case EngineLinkKind::DataInput: stepDataInput(); break;
        case EngineLinkKind::Control: stepControl(); break;
        case EngineLinkKind::DataOutput: stepDataOutput(); break;
    }
}

// Needs a whole message: length must be at least kMessageHeaderSize, because the body size is the
// unsigned difference of the two. Keep-alives stop here, having already been counted by
// received().
void EngineLink::route(const uint8_t* bytes, int length) {
    SonarMessageHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.type == KeepAliveMessage) return;
    const int worker = workerFor(header.type);
    if (kind_ == EngineLinkKind::Control) {
        SonarMessagePtr copy = makeMessage(header, std::span<const uint8_t>(bytes + kMessageHeaderSize,
                                                                            static_cast<size_t>(length) - kMessageHeaderSize));
        if (copy && wiring_.control) wiring_.control->post(copy, length);
        return;  // a copy the queue refused goes with `copy`
    }
    // Tested before the copy is made, so unrouted types cost no allocation.
    if (worker < 0 || !wiring_.workers) return;
    SonarMessagePtr copy =
        makeMessage(header, std::span<const uint8_t>(bytes + kMessageHeaderSize, static_cast<size_t>(length) - kMessageHeaderSize));
    if (!copy) return;  // out of memory: the message is lost
    const int result = wiring_.workers->post(worker, std::move(copy));
    // A worker that falls behind loses pings; the socket keeps being read.
    if (result != kQueueOk) pause(10);
}

void EngineLink::stepDataInput() {
    const int n = reader_.read(socket_);
    if (n > 0) {
        received(n, true);
        route(reader_.message(), n);
    } else if (n < 0) {
        closeSocket();
        disconnect();
        pause(50);
        reopen();
    } else {
        idleHandling();
    }
}

// Sends only in a pass that read nothing, so incoming control messages go ahead of queued output.
void EngineLink::stepControl() {
    const int n = reader_.read(socket_);
    if (n > 0) {
        received(n, true);
        route(reader_.message(), n);
    } else if (n < 0) {
        net::socketLog(net::kLogLinkError, "control message read failed.\n");
        closeSocket();
        disconnect();
        pause(50);
        reopen();
    } else {
        serveSendQueue();
    }
}

void EngineLink::stepDataOutput() {
    const int n = reader_.read(socket_);
    if (n > 0) {
        received(n, false);
        if (reader_.header().type == KeepAliveMessage) awaitingAnswer_ = false;
    } else if (n < 0) {
        net::socketLog(net::kLogLinkError, "data output message read failed.\n");
        closeSocket();
        disconnect();
        pause(50);
        reopen();
        return;
    }
    // Reached after a successful read too, so incoming answers do not hold back the output.
    serveSendQueue();
}

void EngineLink::serveSendQueue() {
    MessageQueue* queue = wiring_.sendQueue;
    if (!queue || queue->wait(kQueueWaitMs) != kQueueOk) {
        // Stands in for the queue wait, which otherwise paces the loop when there is nothing to
        // send.
        if (!queue) pause(kQueueWaitMs);
        idleHandling();
        return;
    }
    while (queue->count() > 0) {
        // The expected length is stored with the entry, not in the message, so it has to be read
        // before pop() removes the entry. This relies on no other thread taking entries from the
        // queue.
        MessageQueue::Entry* head = queue->peek();
        const int32_t recorded = head ? head->extra : 0;
        SonarMessagePtr message = queue->pop(0);
        if (wiring_.sendQueueFill) {
            // Measured after the pop: 512 entries left of 2048 give 0.25.
            wiring_.sendQueueFill->store(static_cast<float>(queue->count()) /
                                         static_cast<float>(wiring_.sendQueueCapacity));
        }
        if (!message) continue;
        const int written = net::putSonarMessage(&socket_, message.get(), kPutTimeoutMs);
        // Only a write of the full recorded length counts as sent; a partial one takes the failure
        // path below.
        if (written > 0 && written == recorded) {
            markConnected();
            state_.stats.bytesSent.fetch_add(static_cast<uint64_t>(written));
            state_.stats.messagesSent.fetch_add(1);
            idlePasses_ = 0;
            // Sending counts as traffic, so a busy link does not reach the keep-alive threshold.
            lastTraffic_ = now();
            continue;
        }
        // Must be read before disconnect() clears the flag, or no drop would be counted. The loop
        // then goes on with the next entry on the reopened socket.
        const bool wasConnected = state_.connected.load() == 1;
        closeSocket();
        disconnect();
        if (wasConnected) state_.dropped.fetch_add(1);
        net::socketLog(net::kLogLinkError, written > 0 ? "%s putSonarMessage call incomplete.\n"
                                                       : "%s putSonarMessage call failed.\n",
                       linkName());
        pause(50);
        reopen();  // the message is dropped, never resent
    }
}

// Picks an action by idle time, longest first. A silent data input link starts probing the
// connection above 1000 ms, sends one keep-alive above 10000 ms and, still unanswered above 15000
// ms, reconnects.
void EngineLink::idleHandling() {
    const int64_t t = now();
    const int64_t idle = t - lastTraffic_;
    if (idle > kReconnectAfterMs) {
        if (awaitingAnswer_) {
            disconnect();
            pause(100);
            // A time in the future makes idle negative, giving the new connection a grace period:
            // idle starts at -60000, so without traffic the next keep-alive is due only after 70
            // seconds. Real traffic sets it back to the present.
            lastTraffic_ = now() + 60000;
            reopen();
            awaitingAnswer_ = false;
        } else if (socket_.checkConnection() != 0) {
            disconnect();
            pause(100);
            reopen();
            lastTraffic_ = now() + 60000;
        } else {
            // Restarts the idle count, since otherwise the next pass would come straight back to
            // this branch.
            lastTraffic_ = t;
            if (!sendKeepAlive()) {
                disconnect();
                closeSocket();
                pause(100);
                reopen();
            }
        }
    } else if (idle > kKeepAliveAfterMs) {
        // One keep-alive per silence: while the answer is pending, passes do nothing here until
        // the reconnect threshold. After a failed send the flag stays false, so the next pass
        // tries again.
        if (!awaitingAnswer_) {
            if (sendKeepAlive()) {
                awaitingAnswer_ = true;
            } else {
                disconnect();
                closeSocket();
                pause(100);
                reopen();
            }
        }
    } else if (idle > (kind_ == EngineLinkKind::DataOutput ? 5000 : 1000)) {
        // The old value is compared, so from 0 the eleventh pass in this band does the check and
        // the ten before it only count.
        if (idlePasses_++ >= 10) {
            idlePasses_ = 0;
            if (socket_.checkConnection() != 0) {
                disconnect();
                pause(kind_ == EngineLinkKind::DataOutput ? 50 : 100);
                reopen();
                // A shorter grace period: checks resume after 3 seconds on data input and control,
                // 7 on data output.
                lastTraffic_ = now() + 2000;
            }
        }
    }
    pause(10);
}

void EngineLink::finish() {
    pause(50);
    closeSocket();
    keepAlive_.reset();
    // Each popped message is freed at once as the discarded return value.
    if (MessageQueue* queue = wiring_.sendQueue) {
        while (queue->count() > 0) queue->pop(0);
    }
}

}  // namespace qv::engine
