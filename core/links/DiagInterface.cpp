/*
 * Keeps a client connection to a diagnostics server, polling it for a status block and sending it
 * fish power and trigger settings. Setters on other threads store a value and raise a counter; the
 * link's thread notices the counter in step() and sends what changed. Replies restart an activity
 * clock, from which timing() decides when to query, check the socket or give the link up. Failures
 * merely set reconnect_, and step() then does the reconnecting in one place. The status block and
 * host name are shared under stateMutex_.
 */
#include "core/links/DiagInterface.h"

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/net/SocketLog.h"
#include "common/net/SonarMessageHandler.h"
#include "core/settings/GeneralSettings.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "platform/NamedThread.h"

namespace qv::links {

namespace {

int64_t nowMs() { return platform::clock().monotonicMs(); }

SonarMessagePtr makeDiagMessage(uint16_t type, uint32_t bodySize, uint8_t commandType) {
    SonarMessagePtr m = makeMessage(type, bodySize, commandType);
    if (m) m->header.session = SessionProgram;
    return m;
}

}  // namespace

DiagInterface::DiagInterface(const GeneralSettings& general, std::function<net::ConnectionSettings()> connection)
    : general_(general), connection_(std::move(connection)) {}

DiagInterface::~DiagInterface() { stop(); }

// Does nothing unless RemoteDiagnostic is on and HalvernPort is 0. That test comes before started_
// is set, so a refused call does not use up the one start.
void DiagInterface::start() {
    if (general_.RemoteDiagnostic.load() == 0 || general_.HalvernPort.load() != 0) return;
    bool expected = false;
    if (!started_.compare_exchange_strong(expected, true)) return;
    thread_ = platform::startNamedThread("DiagInterface", [this] { run(); });
}

void DiagInterface::stop() {
    stop_.store(true);
    stopEvent_.set();
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable()) thread_.join();
}

// Returns 1 for a value outside 0 and 1 and leaves the stored one alone. The value is stored
// before the counter rises, so a thread that sees the new count also sees the new value.
int DiagInterface::setFishPower(int32_t value) {
    if (value != 0 && value != 1) return 1;
    fishPower_.store(value);
    requestCounter_.fetch_add(1);
    return 0;
}

// Accepts -1, 0 and 1, with the same return codes and the same store-then-count order as
// setFishPower().
int DiagInterface::setTrigger(int32_t value) {
    if (value < -1 || value > 1) return 1;
    trigger_.store(value);
    requestCounter_.fetch_add(1);
    return 0;
}

DiagConnectionState DiagInterface::getConnectionState() const {
    return {connected_.load(), lostLinks_.load()};
}

// Copies the whole block under the lock, so a caller cannot get half of one reply and half of the
// next.
DiagStatusBlock DiagInterface::getStatusBlock() const {
    std::lock_guard lock(stateMutex_);
    return statusBlock_;
}

std::string DiagInterface::host() const {
    std::lock_guard lock(stateMutex_);
    return host_;
}

void DiagInterface::run() {
    if (!begin()) return;
    while (!stop_.load()) step();
    finish();
}

bool DiagInterface::begin() {
    query_ = makeDiagMessage(DiagStatusMessage, 0, CommandGet);
    // This one message serves both commands: sendRequests() rewrites its type and value before
    // each write.
    command_ = makeDiagMessage(FishPowerMessage, kWordBodySize, CommandSet);
    if (!query_ || !command_) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -600);
        return false;
    }
    const net::ConnectionSettings c = connection_ ? connection_() : net::ConnectionSettings{};
    socket_.configure(c, net::ESocket::kModeClient);
    socket_.setOwnListeners(ownListeners_, "quorvane: diagnostics link");
    socket_.open();
    {
        std::lock_guard lock(stateMutex_);
        host_ = socket_.hostName();
    }
    port_.store(socket_.port());
    stats_.statusValue.store(socket_.port());

    lastActivityMs_ = nowMs();
    awaitingReply_ = false;
    // Starting below zero delays the first idle check by ten more counts than later ones.
    idleChecks_ = -10;
    sentCounter_ = 0;
    // These are taken as already sent: fish power 1 and trigger -1 cause no command by themselves
    // until resend_ forces both out.
    sentFishPower_ = 1;
    sentTrigger_ = -1;
    resend_ = false;
    reconnect_ = false;
    // A failure of this first query is not handled here; awaitingReply_ stays false and timing()
    // will query again.
    if (write(*query_, querySequence_) == Write::Complete) {
        stats_.bytesSent.fetch_add(kMessageHeaderSize);
        stats_.messagesSent.fetch_add(1);
    }
    return true;
}

void DiagInterface::step() {
    const int n = reader_.read(socket_);
    if (n > 0) {
        idleChecks_ = 0;
        lastActivityMs_ = nowMs();
        awaitingReply_ = false;
        if (connected_.load() == 0) {
            stats_.connects.fetch_add(1);
            connected_.store(1);
            // The far end may not hold our settings after a new connection, so the first reply
            // makes sendRequests() send both, changed or not.
            resend_ = true;
        }
        stats_.bytesReceived.fetch_add(static_cast<uint64_t>(n));
        stats_.messagesReceived.fetch_add(1);
        const SonarMessageHeader header = reader_.header();
        // A reply of another size is counted, never copied: the block keeps its layout.
        if (header.type == DiagStatusMessage && header.bodySize == kDiagStatusBlockSize &&
            n == static_cast<int>(kMessageHeaderSize + kDiagStatusBlockSize)) {
            std::lock_guard lock(stateMutex_);
            std::memcpy(statusBlock_.data(), reader_.message() + kMessageHeaderSize, kDiagStatusBlockSize);
        }
    } else if (n < 0) {
        // With reconnect_ set, timing and the pass pause are skipped; reconnect() has a pause of
        // its own.
        reconnect_ = true;
    } else if (connected_.load() != 0 && sendRequests()) {
        // Requests went out: no timing and no pause in this pass.
        if (reconnect_) reconnect();
        return;
    }
    if (!reconnect_) {
        timing();
        pause(passPauseMs_);
    }
    if (reconnect_) reconnect();
}

// Returns true when a write was attempted, even a failed one, and false when there was nothing to
// send. Setting fish power to 1 when 1 was last sent raises the counter but sends nothing, so the
// pass goes on to its normal timing.
bool DiagInterface::sendRequests() {
    // The counter is read before the values. If a setter runs in between, its value may go out
    // now, and the raised counter merely causes one more comparison in the next pass.
    const int32_t counter = requestCounter_.load();
    if (counter == sentCounter_ && !resend_) return false;
    sentCounter_ = counter;
    const int32_t fishPower = fishPower_.load();
    const int32_t trigger = trigger_.load();
    bool sent = false;
    bool failed = false;
    auto sendCommand = [&](uint16_t type, int32_t value) {
        command_->header.type = type;
        std::memcpy(command_->body().data(), &value, sizeof value);
        sent = true;
        if (write(*command_, commandSequence_) == Write::Complete) {
            stats_.bytesSent.fetch_add(kMessageHeaderSize + kWordBodySize);
            stats_.messagesSent.fetch_add(1);
            lastActivityMs_ = nowMs();
            return true;
        }
        failed = true;
        return false;
    };
    if (fishPower != sentFishPower_ || resend_) {
        if (sendCommand(FishPowerMessage, fishPower)) sentFishPower_ = fishPower;
    }
    // After a failed fish power write the trigger is not tried, as the connection is about to be
    // replaced.
    if (!failed && (trigger != sentTrigger_ || resend_)) {
        if (sendCommand(DiagTriggerMessage, trigger)) sentTrigger_ = trigger;
    }
    if (!sent) return false;
    if (failed) {
        reconnect_ = true;
        if (connected_.load() != 0) lostLinks_.fetch_add(1);
    }
    // Can be cleared after a failure too: the reconnect that follows ends in a first reply, which
    // sets it again.
    resend_ = false;
    idleChecks_ = 0;
    return true;
}

// The branches run from the longest silence to the shortest. Sending a query does not restart the
// activity clock, so an unanswered one lets the silence grow until it passes kLossMs and the link
// is given up.
void DiagInterface::timing() {
    const int64_t now = nowMs();
    // Pulls back a time set in the future by reconnect(); otherwise elapsed would be negative and
    // the first query would have to wait out the hold time as well.
    if (now < lastActivityMs_) lastActivityMs_ = now;
    const int64_t elapsed = now - lastActivityMs_;
    if (elapsed > kLossMs) {
        if (awaitingReply_) {
            net::socketLog(net::kLogLinkError, "diag interface communications lost \n");
            reconnect_ = true;
        } else if (socket_.checkConnection() != 0) {
            reconnect_ = true;
        } else {
            // No query is outstanding and the socket still looks connected, so the clock restarts
            // and this query gets a full kLossMs to be answered.
            lastActivityMs_ = now;
            sendQuery(false);
        }
    } else if (elapsed > kIdleCheckMs) {
        if (++idleChecks_ >= kIdleChecksEvery) {
            idleChecks_ = 0;
            if (socket_.checkConnection() != 0) reconnect_ = true;
        }
    } else if (elapsed > kQueryIntervalMs && !awaitingReply_) {
        sendQuery(true);
    }
}

void DiagInterface::sendQuery(bool setResend) {
    switch (write(*query_, querySequence_)) {
    case Write::Failed:
        net::socketLog(net::kLogLinkError, "diag interface putSonarMessage call failed\n");
        reconnect_ = true;
        return;
    case Write::Short:
        net::socketLog(net::kLogLinkError, "diag interface putSonarMessage call incomplete\n");
        reconnect_ = true;
        return;
    case Write::Complete: break;
    }
    if (connected_.load() == 0) {
        stats_.connects.fetch_add(1);
        if (setResend) resend_ = true;
    }
    stats_.bytesSent.fetch_add(kMessageHeaderSize);
    stats_.messagesSent.fetch_add(1);
    awaitingReply_ = true;
}

// The sequence is raised before use, so after a reconnect resets it to 0 the first message carries
// 1; being 8 bits wide, it goes from 255 to 0. Queries and commands count separately.
DiagInterface::Write DiagInterface::write(SonarMessage& message, uint8_t& sequence) {
    message.header.sequence = ++sequence;
    const int length = static_cast<int>(message.wireBytes().size());
    const int r = net::putSonarMessage(&socket_, &message, kWriteTimeoutMs);
    if (r == length) return Write::Complete;
    return r < 0 ? Write::Failed : Write::Short;
}

void DiagInterface::reconnect() {
    reconnect_ = false;
    {
        std::lock_guard lock(stateMutex_);
        // Old readings must not outlive their connection: getStatusBlock() returns zeros until a
        // new reply arrives.
        statusBlock_.fill(0);
    }
    socket_.close(false);
    querySequence_ = 0;
    commandSequence_ = 0;
    // Only a link that had been marked connected counts as a disconnect, so repeated failed
    // attempts do not raise the number.
    if (connected_.exchange(0) != 0) stats_.disconnects.fetch_add(1);
    awaitingReply_ = false;
    idleChecks_ = 0;
    // The next pass finds the last activity ahead of now and restarts it there, so the first
    // query of the new connection goes 2 s after it opened.
    lastActivityMs_ = nowMs() + kReconnectHoldMs;
    pause(passPauseMs_);
    socket_.open();
}

// Runs on the link's thread after the loop, when nothing else uses the messages or the socket. No
// farewell message is sent.
void DiagInterface::finish() {
    query_.reset();
    command_.reset();
    if (connected_.exchange(0) != 0) stats_.disconnects.fetch_add(1);
    socket_.close(true);
}

// Waits on the stop event so that stop() need not sit out the pause; zero or less returns at once.
void DiagInterface::pause(int64_t ms) {
    if (ms > 0) stopEvent_.wait(ms);
}

}  // namespace qv::links
