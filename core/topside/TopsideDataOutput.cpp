#include "core/topside/TopsideDataOutput.h"

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/net/SocketLog.h"
#include "common/net/SonarMessageHandler.h"
#include "platform/MessageBoxService.h"

namespace qv::topside {

TopsideDataOutput::TopsideDataOutput(TopsideLinks& links, TopsideState& state, MessageQueue* messages,
                                     TextQueue* texts, DataOutputConfig config)
    : links_(links), state_(state), messages_(messages), texts_(texts), config_(std::move(config)) {}

void TopsideDataOutput::run() {
    begin();
    while (!links_.stopRequested()) step();
    finish();
}

void TopsideDataOutput::begin() {
    keepAlive_ = makeMessage(KeepAliveMessage, kKeepAliveBodySize, CommandReply);
    if (!keepAlive_) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", config_.exitCode);
        links_.requestStop();
        return;
    }
    keepAlive_->header.session = SessionProgram;
    socket_.configure(config_.connection, net::ESocket::kModeServer);
    socket_.setOwnListeners(links_.deps().ownListeners);
    socket_.setRateLimit(0, kDrainRate);
    socket_.setWriteCancel(&links_.stopFlag());
    socket_.setListenObserver([this](uint16_t port, int error) {
        if (error == 0) state_.dataStats.statusValue.store(port);
        else net::sayCannotListen(config_.who, config_.what, port, error);
    });
    socket_.open();
}

void TopsideDataOutput::step() {
    if (!keepAlive_) return;
    const int n = reader_.read(socket_);
    if (n > 0) {
        state_.markConnected(Half::Data);
        state_.countReceived(Half::Data, static_cast<uint64_t>(n));
        answerKeepAlive(n);
        return;
    }
    if (n < 0) {
        dropConnection(false);
        return;
    }
    const int waited = messages_ ? queueWait(messages_, config_.queueWaitMs) : queueWait(texts_, config_.queueWaitMs);
    if (waited == kQueueOk) {
        sendQueued();
        return;
    }
    if (waited == kQueueNone) {
        links_.pause(config_.failurePauseMs);
        return;
    }
    if (socket_.checkConnection() == 1) dropConnection(false);
}

void TopsideDataOutput::answerKeepAlive(int length) {
    const SonarMessageHeader header = reader_.header();
    if (header.type != KeepAliveMessage) return;  // nothing else is taken from a data peer
    int32_t counter = 0;
    if (length >= static_cast<int>(kMessageHeaderSize + sizeof counter))
        std::memcpy(&counter, reader_.message() + kMessageHeaderSize, sizeof counter);
    std::memcpy(keepAlive_->body().data(), &counter, sizeof counter);
    keepAlive_->header.sequence = header.sequence;
    const int r = net::putSonarMessage(&socket_, keepAlive_.get(), kWriteTimeoutMs);
    if (r == static_cast<int>(keepAlive_->wireBytes().size())) state_.countSent(Half::Data, static_cast<uint64_t>(r));
}

bool TopsideDataOutput::writeHead(int& length) {
    if (messages_) {
        SonarMessagePtr message = messages_->pop(0);
        if (!message) return true;  // nothing to write
        length = static_cast<int>(message->wireBytes().size());
        return net::putSonarMessage(&socket_, message.get(), kWriteTimeoutMs) == length;
    }
    const std::string text = texts_->pop(0);
    length = static_cast<int>(text.size());
    if (length == 0) return true;
    return socket_.write(text.data(), length, kWriteTimeoutMs) == length;
}

void TopsideDataOutput::sendQueued() {
    for (;;) {
        if (links_.stopRequested()) return;
        const bool any = messages_ ? messages_->peek() != nullptr : texts_->peek() != nullptr;
        if (!any) return;
        int length = 0;
        if (!writeHead(length)) {
            dropConnection(true);
            return;
        }
        if (length == 0) continue;
        state_.markConnected(Half::Data);
        state_.countSent(Half::Data, static_cast<uint64_t>(length));
    }
}

void TopsideDataOutput::dropConnection(bool countDrop) {
    socket_.close(false);
    if (state_.markDisconnected(Half::Data) && countDrop) state_.dataDrops.fetch_add(1);
    links_.pause(config_.failurePauseMs);
    if (!links_.stopRequested()) socket_.open();
}

void TopsideDataOutput::finish() {
    links_.pause(kEndPauseMs);
    socket_.close(true);
    state_.markDisconnected(Half::Data);
    keepAlive_.reset();
}

}  // namespace qv::topside
