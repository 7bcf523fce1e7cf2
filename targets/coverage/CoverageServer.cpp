/*
 * Runs one thread that shares a single socket between reading the client's messages and sending
 * queued notices. Each step() reads first, and turns to the queue only when nothing has arrived.
 * begin() has to come before step(), because it opens the socket and builds the reply that
 * handle() fills in; finish() comes last. Other threads reach the server through the queue, the
 * two events and the atomics, while the reader, the reply and the attempt count belong to the
 * thread that steps.
 */
#include "targets/coverage/CoverageServer.h"

#include <algorithm>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"
#include "targets/link/DialogQueue.h"

namespace qv::glimmark {

CoverageServer::CoverageServer(std::string iniPath, DialogQueue& dialogQueue)
    : iniPath_(std::move(iniPath)), dialogQueue_(dialogQueue), queue_(MessageQueue::create(kQueueCapacity)) {}

// The stop comes before the join because run() leaves its loop only when stop_ is set. The join
// comes before the members go, since the thread uses the queue and the socket to its end.
CoverageServer::~CoverageServer() {
    stopCoverageServer();
    if (thread_.joinable()) thread_.join();
    socket_.close(true);
}

int CoverageServer::startCoverageServer() {
    if (started_.exchange(true)) return 0;
    try {
        thread_ = platform::startNamedThread("Coverage", [this] { run(); });
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

void CoverageServer::stopCoverageServer() {
    // The flag is set before the event, so a thread woken from pause() finds it set when it tests
    // its loop again.
    stop_.store(true);
    wake_.set();
}

bool CoverageServer::join(int64_t deadlineMs) {
    // A thread that was not started, or is already joined, counts as ended.
    if (!thread_.joinable()) return true;
    if (!ended_.wait(deadlineMs)) return false;
    thread_.join();
    return true;
}

int CoverageServer::postTargetNotice(SonarMessagePtr notice) {
    if (!notice || notice->header.marker != kMessageMarker || stop_.load()) return -1;
    // Worked out before the post, because the notice is moved away in that call and arguments have
    // no fixed order of evaluation.
    const auto length = static_cast<int32_t>(notice->bodySize() + kMessageHeaderSize);
    return queue_->post(0, length, std::move(notice)) == kQueueOk ? 0 : -1;
}

// Waits in slices of at most 5 ms, so that both a stop and a program clock moved on by a test are
// noticed soon.
void CoverageServer::pause(int64_t ms) {
    // On the program clock, so a test moves the retries on without waiting for them.
    const int64_t until = platform::clock().monotonicMs() + ms;
    while (!stop_.load() && platform::clock().monotonicMs() < until) wake_.wait(std::min<int64_t>(ms, 5));
}

void CoverageServer::reopen() {
    // The exchange counts a disconnect only when a client was connected, so repeated retries
    // without one add nothing.
    if (state_.connected.exchange(0)) state_.stats.disconnects.fetch_add(1);
    socket_.close(false);
    // Part of a message from the old connection must not be joined to the first bytes of the next
    // one.
    reader_.reset();
    pause(kRetryPauseMs);
    socket_.open();
}

void CoverageServer::begin() {
    reply_ = makeMessage(KeepAliveMessage, kKeepAliveBodySize, CommandReply);
    reply_->header.version = 14;
    reply_->header.session = SessionProgram;
    const CoverageSettings settings = CoverageSettings::load(iniPath_);
    socket_.setHost(settings.host.c_str());
    socket_.setPort(settings.port);
    socket_.setRecvBufferSize(settings.inputBuffer);
    socket_.setSendBufferSize(settings.outputBuffer);
    socket_.setMode(net::ESocket::kModeServer);
    socket_.setConfigSource(net::ESocket::kConfigFromCaller);
    socket_.setOwnListeners(ownListeners_);
    socket_.setRateLimit(0, 500'000);
    socket_.open();
    port_.store(socket_.localPort());
    state_.stats.statusValue.store(socket_.localPort());
}

void CoverageServer::handle(int length) {
    SonarMessageHeader header;
    std::memcpy(&header, reader_.message(), sizeof header);
    // A client counts as connected from its first whole message, not from the moment the socket
    // accepts it.
    if (!state_.connected.exchange(1)) state_.stats.connects.fetch_add(1);
    state_.stats.messagesReceived.fetch_add(1);
    state_.stats.bytesReceived.fetch_add(static_cast<uint64_t>(length));
    if (header.type == KeepAliveMessage) {
        if (header.bodySize >= 4) std::memcpy(reply_->body().data(), reader_.message() + kMessageHeaderSize, 4);
        // Any other count than the header and four body bytes is treated as a broken connection.
        if (net::putSonarMessage(&socket_, reply_.get(), kPutTimeoutMs) != static_cast<int>(kMessageHeaderSize + 4))
            reopen();
        return;
    }
    // Only a request to open a target file may come in from outside; it is checked where it
    // is handled.
    if (header.type != TargetOpenMessage) {
        state_.messagesRefused.fetch_add(1);
        return;
    }
    dialogQueue_.putCopy(reader_.message(), length, stop_);
}

// The head stays in the queue until it is sent whole or given up, so a retry sends the same notice
// and the order is kept. With 200 attempts and a 100 ms pause after each failure, a notice is held
// for about 20 seconds of program clock, plus the time spent in the puts.
void CoverageServer::sendQueued() {
    while (!stop_.load()) {
        MessageQueue::Entry* head = queue_->peek();
        if (!head) return;
        if (!head->payload) {
            queue_->pop(0);
            continue;
        }
        ++headAttempts_;
        const int expected = static_cast<int>(head->payload->bodySize() + kMessageHeaderSize);
        if (net::putSonarMessage(&socket_, head->payload.get(), kPutTimeoutMs) == expected) {
            queue_->pop(0);
            headAttempts_ = 0;
            state_.noticesSent.fetch_add(1);
            state_.stats.messagesSent.fetch_add(1);
            state_.stats.bytesSent.fetch_add(static_cast<uint64_t>(expected));
            continue;
        }
        // Tested before reopen(), which clears the connected flag.
        if (state_.connected.load()) state_.lostWhileSending.fetch_add(1);
        reopen();
        if (headAttempts_ >= kMaxAttempts) {
            queue_->pop(0);
            headAttempts_ = 0;
            state_.noticesDropped.fetch_add(1);
        }
    }
}

void CoverageServer::step() {
    const int length = reader_.read(socket_);
    if (length > 0) {
        handle(length);
        return;
    }
    if (length < 0) {
        reopen();
        return;
    }
    // A wait that ends without a notice is used to look for a lost connection that neither a read
    // nor a send has shown.
    if (queue_->wait(kWaitMs) != kQueueOk) {
        if (socket_.checkConnection() != 0) {
            if (state_.connected.exchange(0)) state_.stats.disconnects.fetch_add(1);
            reader_.reset();
            pause(kRetryPauseMs);
            socket_.open();
        }
        return;
    }
    sendQueued();
}

// Notices still queued are removed without being counted in noticesDropped.
void CoverageServer::finish() {
    pause(kStopPauseMs);
    socket_.close(true);
    state_.connected.store(0);
    reply_.reset();
    while (queue_->peek()) queue_->pop(0);
}

void CoverageServer::run() {
    begin();
    while (!stop_.load()) step();
    finish();
    // Set last, so that join() does not wait long on the thread once it has seen the event.
    ended_.set();
}

}  // namespace qv::glimmark
