#include "core/topside/TopsideCommandLink.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/messages/MessageTypes.h"
#include "common/net/SocketLog.h"
#include "common/net/SonarMessageHandler.h"
#include "core/bus/MessageProcessor.h"
#include "core/sonar/SonarCommandsAfterChanges.h"
#include "core/topside/TopsideLinks.h"
#include "platform/MessageBoxService.h"

namespace qv::topside {

namespace {

constexpr int kNoBuffersTopside = -1608;
constexpr int kNoBuffersEmbedded = -1609;
constexpr int kNoBuffersSubBottom = -1610;

}  // namespace

TopsideCommandLink::TopsideCommandLink(TopsideLinks& links, int link, CommandLinkKind kind,
                                       TopsideRequestDispatch& dispatch, MessageQueue* controlQueue,
                                       net::ConnectionSettings connection, bool externalTopside)
    : links_(links),
      state_(links.state(link)),
      link_(link),
      kind_(kind),
      dispatch_(dispatch),
      controlQueue_(controlQueue),
      connection_(std::move(connection)) {
    context_.link = link;
    context_.state = &state_;
    context_.externalTopside = externalTopside;
    context_.subBottomLink = link == 1;
    context_.sonar = links.deps().sonarCommands;
    // A bus that is stopping ends the links.
    context_.busStopping = [this] { links_.requestStop(); };
    context_.postToInputBus = [this](const SonarMessage& message) {
        SonarMessagePtr copy = copyMessage(message);
        if (!copy) return kPostRefused;
        const int r = links_.deps().sonarInputBus.postMessage(std::move(copy), MessageSourceLocal);
        if (r == kPostStopping) context_.busStopping();
        return r;
    };
}

int TopsideLinkContext::forwardToSonar(const SonarMessage& message) const {
    if (!sonar) return kPostRefused;
    const int r = sonar->forward(message);
    if (r == kPostStopping && busStopping) busStopping();
    return r;
}

void TopsideCommandLink::run() {
    begin();
    while (!links_.stopRequested()) step();
    finish();
}

void TopsideCommandLink::begin() {
    state_.commandConnected.store(0);
    const uint8_t session = kind_ == CommandLinkKind::Topside ? static_cast<uint8_t>(link_ + 1) : uint8_t{SessionProgram};
    notice_ = makeMessage(0, kWordBodySize, CommandNotice);
    reply_ = makeMessage(0, kReplyBodyLimit, CommandReply);
    if (!notice_ || !reply_) {
        const int code = kind_ == CommandLinkKind::Topside   ? kNoBuffersTopside
                         : kind_ == CommandLinkKind::Embedded ? kNoBuffersEmbedded
                                                              : kNoBuffersSubBottom;
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", code);
        links_.requestStop();
        return;
    }
    notice_->header.session = session;
    reply_->header.session = session;
    socket_.configure(connection_, net::ESocket::kModeServer);
    socket_.setOwnListeners(links_.deps().ownListeners);
    socket_.setWriteCancel(&links_.stopFlag());
    // The port is stored whenever a listener opens: a port still held by another program at
    // start is served (and reported) once it is free.
    socket_.setListenObserver([this](uint16_t port, int error) {
        if (error == 0) state_.commandStats.statusValue.store(port);
        else net::sayCannotListen("quorvane: topside link " + std::to_string(link_), "command port", port, error);
    });
    socket_.open();
}

void TopsideCommandLink::step() {
    if (!notice_) return;
    const int n = reader_.read(socket_);
    if (n < 0) {
        dropConnection(false, kFailurePauseMs);
        return;
    }
    if (n > 0) {
        handleRequest(n);
        return;
    }
    const int waited = queueWait(controlQueue_, kQueueWaitMs);
    if (waited == kQueueNone) {
        links_.pause(kFailurePauseMs);
        return;
    }
    if (waited == kQueueOk) {
        sendQueued();
        return;
    }
    if (++idle_ < kIdleChecksEvery) return;
    idle_ = 0;
    // An error pending, or a new peer waiting to take the link over.
    if (socket_.checkConnection() == 1) dropConnection(false, kFailurePauseMs);
}

bool TopsideCommandLink::sendsQueued(const SonarMessage& message) const {
    if (kind_ == CommandLinkKind::Topside) return message.header.session != SessionSonarCommand;
    return message.header.commandType != CommandSet && message.header.commandType != CommandGet;
}

void TopsideCommandLink::sendQueued() {
    while (!links_.stopRequested()) {
        MessageQueue::Entry* head = controlQueue_->peek();
        if (!head) return;
        SonarMessagePtr message = controlQueue_->pop(0);  // freed when it goes out of scope
        if (!message || !sendsQueued(*message)) continue;
        const int length = static_cast<int>(message->wireBytes().size());
        const int r = net::putSonarMessage(&socket_, message.get(), kWriteTimeoutMs);
        if (r < 1 || r != length) {
            dropConnection(true, kFailurePauseMs);
            return;
        }
        markConnected();
        idle_ = 0;
        state_.countSent(Half::Command, static_cast<uint64_t>(length));
    }
}

void TopsideCommandLink::handleRequest(int length) {
    idle_ = 0;
    answerLength_ = 0;
    answerResult_ = 0;
    SonarMessageHeader header = reader_.header();
    // What a handler forwards to the sonar comes back to this link.
    if (kind_ == CommandLinkKind::Topside) header.session = static_cast<uint8_t>(link_ + 1);
    markConnected();
    state_.countReceived(Half::Command, static_cast<uint64_t>(length));
    sequence_ = header.sequence;

    // The request as a message the handlers read (its body bounded by what arrived).
    SonarMessagePtr request = makeMessage(header, std::span<const uint8_t>(reader_.message() + kMessageHeaderSize,
                                                                           static_cast<size_t>(length) - kMessageHeaderSize));
    if (!request) return;  // cannot be had: dropped without answer
    dispatch_.handle(*request, context_, *this);
    if (answerLength_ == 0) return;
    if (answerResult_ < 1 || answerResult_ != answerLength_) {
        dropConnection(true, kind_ == CommandLinkKind::Topside ? kFailurePauseMs : kEndPauseMs);
        return;
    }
    state_.countSent(Half::Command, static_cast<uint64_t>(answerLength_));
}

void TopsideCommandLink::notice(uint16_t type, uint8_t subsystem, int32_t code, uint8_t channel) {
    if (answerLength_ != 0) return;  // at most one answer per request
    notice_->header.type = type;
    notice_->header.subsystem = subsystem;
    notice_->header.channel = channel;
    notice_->header.sequence = sequence_;
    std::memcpy(notice_->body().data(), &code, sizeof code);
    answerLength_ = static_cast<int>(notice_->wireBytes().size());
    answerResult_ = net::putSonarMessage(&socket_, notice_.get(), kWriteTimeoutMs);
}

void TopsideCommandLink::reply(uint16_t type, uint8_t subsystem, std::span<const uint8_t> body, uint8_t channel) {
    if (answerLength_ != 0) return;
    const size_t size = std::min<size_t>(body.size(), kReplyBodyLimit);
    reply_->header.type = type;
    reply_->header.subsystem = subsystem;
    reply_->header.channel = channel;
    reply_->header.sequence = sequence_;
    reply_->setBodySize(static_cast<uint32_t>(size));
    reply_->header.bodySize = static_cast<uint32_t>(size);
    if (size) std::memcpy(reply_->body().data(), body.data(), size);
    answerLength_ = static_cast<int>(kMessageHeaderSize + size);
    answerResult_ = net::putSonarMessage(&socket_, reply_.get(), kWriteTimeoutMs);
}

void TopsideCommandLink::markConnected() {
    if (state_.connected(Half::Command)) return;
    if (kind_ == CommandLinkKind::Topside) {
        if (link_ == 1) state_.requestSubBottomChannels();
        else state_.requestDefaultChannels();
    }
    state_.markConnected(Half::Command);
}

void TopsideCommandLink::markDisconnected() {
    if (state_.markDisconnected(Half::Command)) state_.releaseAllChannels();
}

void TopsideCommandLink::dropConnection(bool countDrop, int64_t pauseMs) {
    if (countDrop && state_.connected(Half::Command)) state_.commandDrops.fetch_add(1);
    markDisconnected();
    socket_.close(false);
    links_.pause(pauseMs);
    if (!links_.stopRequested()) socket_.open();
}

void TopsideCommandLink::finish() {
    markDisconnected();
    socket_.close(true);
    links_.pause(kEndPauseMs);
    notice_.reset();
    reply_.reset();
    // What is still queued is freed with the queue, once every thread ended.
}

}  // namespace qv::topside
