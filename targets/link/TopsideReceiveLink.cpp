/*
 * Runs one client connection: begin() sets up the socket and sends the first keep-alive, step()
 * repeats until the stop flag is set, and finish() closes. A step takes at most one message and,
 * when none came, lets the silence since reference_ choose between waiting, checking, sending a
 * keep-alive and reopening. A received message clears the pending keep-alive and the check count.
 * After a reopen the link counts as connected only once a message arrives.
 */
#include "targets/link/TopsideReceiveLink.h"

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/Clock.h"
#include "targets/link/DialogQueue.h"

namespace qv::glimmark {

TopsideReceiveLink::TopsideReceiveLink(int link, ReceiveLinkSettings settings, DialogQueue* queue,
                                       const std::atomic<bool>& stop, platform::Event& wake)
    : link_(link), settings_(std::move(settings)), queue_(queue), stop_(stop), wake_(wake) {}

TopsideReceiveLink::~TopsideReceiveLink() { socket_.close(true); }

int64_t TopsideReceiveLink::now() const { return platform::clock().monotonicMs(); }

void TopsideReceiveLink::pause(int64_t ms) {
    if (!stop_.load()) wake_.wait(ms);
}

void TopsideReceiveLink::markConnected() {
    if (!connected_.exchange(true)) {
        stats_.connects.fetch_add(1);
        stats_.statusFlag.store(1);
    }
}

// The exchange counts a loss only when the link was connected, so repeated retries add nothing.
// The reader is reset because a message cut off on the old connection cannot go on in the new one.
void TopsideReceiveLink::reopen() {
    if (connected_.exchange(false)) {
        stats_.disconnects.fetch_add(1);
        stats_.statusFlag.store(0);
    }
    socket_.close(false);
    reader_.reset();
    pause(kRetryPauseMs);
    socket_.open();
}

bool TopsideReceiveLink::sendKeepAlive() {
    // The number is used up even when the sending fails, so the counter may skip.
    const uint32_t counter = counter_.fetch_add(1);
    std::memcpy(keepAlive_->body().data(), &counter, sizeof counter);
    const int n = net::putSonarMessage(&socket_, keepAlive_.get(), kPutTimeoutMs);
    if (n != static_cast<int>(kMessageHeaderSize + kKeepAliveBodySize)) return false;
    stats_.messagesSent.fetch_add(1);
    stats_.bytesSent.fetch_add(static_cast<uint64_t>(n));
    return true;
}

void TopsideReceiveLink::begin() {
    keepAlive_ = makeMessage(KeepAliveMessage, kKeepAliveBodySize, CommandGet);
    keepAlive_->header.version = kHeaderVersion;
    keepAlive_->header.session = SessionNone;
    socket_.setHost(settings_.host.c_str());
    socket_.setPort(settings_.port);
    socket_.setRecvBufferSize(settings_.inputBuffer);
    socket_.setSendBufferSize(settings_.outputBuffer);
    socket_.setMode(net::ESocket::kModeClient);
    socket_.setConfigSource(net::ESocket::kConfigFromCaller);
    socket_.setOwnListeners(ownListeners_, "glimmark: topside link " + std::to_string(link_));
    stats_.statusValue.store(static_cast<uint16_t>(settings_.port));
    reference_ = now();
    socket_.open();
    if (sendKeepAlive()) markConnected();
}

void TopsideReceiveLink::step() {
    const int length = reader_.read(socket_);
    if (length > 0) {
        markConnected();
        reference_ = now();
        checkPasses_ = 0;
        keepAlivePending_ = false;
        stats_.messagesReceived.fetch_add(1);
        stats_.bytesReceived.fetch_add(static_cast<uint64_t>(length));
        if (queue_) queue_->putCopy(reader_.message(), length, stop_);
        return;
    }
    if (length < 0) {
        reference_ = now() + 30'000;
        reopen();
        return;
    }
    int64_t elapsed = now() - reference_;
    // Some reopens put reference_ ahead of the clock. Reopened at 100,000 with reference_ at
    // 130,000, an empty pass at 100,200 finds -29,800 and measures anew from 100,200.
    if (elapsed < 0) {
        reference_ = now();
        elapsed = 0;
    }
    if (connected_.load() && elapsed > kDeadAfterMs) {
        // A pending keep-alive has brought nothing by the 10 s limit. With none pending, as when
        // one pass comes at 6 s and the next at 11 s, the connection is tested first and the
        // silence is measured afresh.
        if (keepAlivePending_) {
            keepAlivePending_ = false;
            reopen();
            reference_ = now() + 30'000;
        } else if (socket_.checkConnection() != 0) {
            reopen();
            reference_ = now() + 30'000;
        } else {
            reference_ = now();
            if (!sendKeepAlive()) reopen();
        }
    } else if (connected_.load() && elapsed > kKeepAliveAfterMs) {
        // Sent once per silence; reference_ is left alone, so the 10 s limit still runs from the
        // same start.
        if (!keepAlivePending_) {
            if (sendKeepAlive()) {
                keepAlivePending_ = true;
            } else {
                reopen();
            }
        }
    } else if (connected_.load() && elapsed > kCheckAfterMs) {
        // Counting from 0, twenty passes go by and the twenty-first checks; the initial -10 puts
        // the very first check ten passes later.
        if (checkPasses_++ >= 20) {
            checkPasses_ = 0;
            if (socket_.checkConnection() != 0) {
                reopen();
                reference_ = now() + 2'000;
            }
        }
    } else if (!connected_.load() && elapsed > kRestartAfterMs) {
        socket_.close(true);
        reopen();
        reference_ = now() + 5'000;
    }
    // Up to 100 ms for the next bytes, but not a moment longer than they take to come: a
    // burst that pauses for a breath goes on at once.
    if (socket_.hasConnection() && !stop_.load()) {
        socket_.waitReadable(static_cast<int>(kRetryPauseMs));
    } else {
        // Without a connection there are no bytes to wait for, and the pause keeps the loop from
        // spinning.
        pause(kRetryPauseMs);
    }
}

void TopsideReceiveLink::finish() {
    connected_.store(false);
    stats_.statusFlag.store(0);
    pause(kStopPauseMs);
    keepAlive_.reset();
    socket_.close(true);
}

void TopsideReceiveLink::run() {
    begin();
    while (!stop_.load()) step();
    finish();
}

}  // namespace qv::glimmark
