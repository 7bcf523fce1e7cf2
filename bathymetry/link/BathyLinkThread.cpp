/*
 * Carries one engine link's socket, traffic counters and connected flag. run() loops over the
 * derived class's step(), which reads with readMessage() and writes with send(); a success there
 * stamps lastTraffic_ and marks the link connected. Neither call closes the socket on failure: the
 * caller has to hand that to dropConnection(), which closes, pauses and reopens. idleSupervision()
 * covers a silent peer by testing the connection once lastTraffic_ is old enough.
 */
#include "bathymetry/link/BathyLinkThread.h"

#include <cstring>
#include <new>

#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "common/messages/MessageTypes.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

int64_t now() { return platform::clock().monotonicMs(); }

}  // namespace

BathyLinkThread::BathyLinkThread(BathyEngineLink& link, BathyLink which, int bufferBytes, int exitCode)
    : link_(link), which_(which) {
    try {
        reader_.emplace(static_cast<uint32_t>(bufferBytes));
    } catch (const std::bad_alloc&) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", exitCode);
    }
    // Built once and reused for each answer, so answering a keep-alive needs no new message.
    keepAlive_ = link.buildMessage(KeepAliveMessage, kKeepAliveBodySize);
    if (!keepAlive_) platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", exitCode);
}

BathyLinkThread::~BathyLinkThread() = default;

void BathyLinkThread::run() {
    begin();
    while (!link_.stopRequested()) step();
    finish();
}

void BathyLinkThread::begin() { lastTraffic_ = now(); }

void BathyLinkThread::finish() {
    markDisconnected();
    socket_.close(true);
}

BathyInterfaceState::Link& BathyLinkThread::state() { return link_.interfaceState().link(which_); }

bool BathyLinkThread::connected() const { return link_.interfaceState().connected(which_); }

SonarMessageHeader BathyLinkThread::header() const { return reader_->header(); }

const uint8_t* BathyLinkThread::received() const { return reader_->message(); }

void BathyLinkThread::openSocket(const net::ConnectionSettings& record, int receiveBuffer, bool unlimitedRate) {
    // The local engine is the only peer: the ports then listen on this computer alone.
    const std::string host = link_.services().state.isLocalProcessor() == 1 ? "127.0.0.1" : record.hostName;
    socket_.setHost(host.substr(0, 127).c_str());
    socket_.setPort(record.port);
    socket_.setRecvBufferSize(record.recvSize);
    socket_.setSendBufferSize(record.xmitSize);
    socket_.setMode(net::ESocket::kModeServer);
    socket_.setConfigSource(net::ESocket::kConfigFromCaller);
    socket_.setOwnListeners(link_.services().ownListeners);
    if (unlimitedRate) socket_.setRateLimit(0, 500000);
    // The reader is rebuilt only when its capacity differs from the size this record asks for.
    if (!reader_ || static_cast<int>(reader_->capacity()) != receiveBuffer) reader_.emplace(static_cast<uint32_t>(receiveBuffer));
    socket_.open();
    state().setHost(host);
    // The port comes from the socket after open(), not from the record, so the state shows what
    // the socket reports.
    state().stats.statusValue.store(socket_.localPort());
    lastTraffic_ = now();
    idlePasses_ = 0;
}

void BathyLinkThread::markConnected() {
    // The exchange yields the old flag, so only the step from 0 to 1 counts a connect and calls
    // onConnected(); later messages find 1 and change nothing.
    if (state().connected.exchange(1) == 0) {
        state().stats.connects.fetch_add(1);
        onConnected();
    }
}

void BathyLinkThread::markDisconnected() {
    if (state().connected.exchange(0) == 1) state().stats.disconnects.fetch_add(1);
}

int BathyLinkThread::readMessage() {
    if (!reader_) return 0;
    const int n = reader_->read(socket_);
    if (n > 0) {
        state().stats.messagesReceived.fetch_add(1);
        state().stats.bytesReceived.fetch_add(static_cast<uint64_t>(n));
        lastTraffic_ = now();
        idlePasses_ = 0;
        markConnected();
    }
    return n;
}

bool BathyLinkThread::send(const SonarMessage& message, int timeoutMs) {
    const int length = static_cast<int>(message.bodySize() + kMessageHeaderSize);
    // A count other than header plus body is a failure: no counter moves and lastTraffic_ keeps
    // its old time.
    if (net::putSonarMessage(&socket_, &message, timeoutMs) != length) return false;
    state().stats.messagesSent.fetch_add(1);
    state().stats.bytesSent.fetch_add(static_cast<uint64_t>(length));
    lastTraffic_ = now();
    markConnected();
    return true;
}

bool BathyLinkThread::answerKeepAlive(uint8_t commandType) {
    // A shorter body is not copied, as the copy would run past the message; the answer then
    // carries the bytes it last held.
    if (header().bodySize >= kKeepAliveBodySize)
        std::memcpy(keepAlive_->body().data(), received() + kMessageHeaderSize, kKeepAliveBodySize);
    keepAlive_->header.commandType = commandType;
    return send(*keepAlive_, kPutTimeoutMs);
}

void BathyLinkThread::dropConnection(bool sendFailed, int64_t pauseMs) {
    // Read before markDisconnected() clears the flag, otherwise no send failure would be counted.
    const bool wasConnected = connected();
    socket_.close(false);
    if (sendFailed && wasConnected) state().sendFailures.fetch_add(1);
    markDisconnected();
    link_.pause(pauseMs);
    socket_.open();
}

bool BathyLinkThread::idleSupervision(int64_t extraIdleMs, int64_t holdOffMs, int64_t reopenPauseMs) {
    const int64_t t = now();
    if (t - lastTraffic_ <= kIdleMs + extraIdleMs) return false;
    // Passes 1 to 10 return here and the eleventh goes on. A received message resets the count; a
    // send only renews lastTraffic_.
    if (++idlePasses_ < kIdlePassesBeforeCheck) return false;
    idlePasses_ = 0;
    if (socket_.checkConnection() != 0) {
        socket_.close(false);
        markDisconnected();
        if (reopenPauseMs > 0) link_.pause(reopenPauseMs);
        socket_.open();
        // With holdOffMs 5000 and no extra idle time, passes count again only after more than
        // 15000 ms without traffic.
        lastTraffic_ = now() + holdOffMs;
    }
    return true;
}

}  // namespace qv
