/*
 * Keeps one TCP connection to the engine supplied from the link's shared queue. Each step greets a
 * new connection, reads at most one message, then waits for the queue and sends a batch. greet_,
 * set by onConnected, puts the sound speed ahead of queued traffic. A failed read or send zeroes
 * putTimeoutMs_, and the next greeting restores the value begin took from the settings.
 */
#include "bathymetry/link/BathyDataOutput.h"

#include <algorithm>
#include <cstring>

#include "bathymetry/link/BathyEngineLink.h"
#include "common/messages/MessageTypes.h"
#include "common/net/SonarMessageHandler.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeStamp.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/GeneralSettings.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

constexpr int kExit = -301;
constexpr int kDrainWaitMs = 10;
constexpr uint8_t kPressureValidity = 3;
constexpr int32_t kPressureKind = 16;

}  // namespace

// For example, -1 gives 20000, 0 gives 1000, 5000 stays 5000 and 900000 is cut to 600000.
int BathyDataOutput::putTimeoutOf(int32_t timeoutMs) {
    if (timeoutMs < 0) return 20000;
    if (timeoutMs < 1000) return 1000;
    return std::min(timeoutMs, 600000);
}

BathyDataOutput::BathyDataOutput(BathyEngineLink& link)
    : BathyLinkThread(link, BathyLink::DataOut, kBufferBytes, kExit) {
    pressure_ = link.buildMessage(PressureSensorMessage, kPressureSensorUdpBodySize);
    if (!pressure_) platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", kExit);
}

void BathyDataOutput::begin() {
    BathyLinkThread::begin();
    const net::ConnectionSettings record = link_.services().network.getSettings().bathyDataOut;
    configuredTimeoutMs_ = putTimeoutOf(record.timeout);
    openSocket(record, kBufferBytes, true);
}

bool BathyDataOutput::sendSoundSpeed() {
    std::span<uint8_t> body = pressure_->body();
    // The same message object serves every greeting, so the previous one's bytes are wiped before
    // the fields are set.
    std::fill(body.begin(), body.end(), uint8_t{0});
    encodeTimeStamp(link_.services().clock.getProgramTime(), body.first<kTimeStampBytes>());
    body[8] = kPressureValidity;
    std::memcpy(body.data() + 24, &kPressureKind, sizeof kPressureKind);
    // A setting of 1500.5 goes out as 1500500; the cast drops whatever fraction is left.
    const int32_t mmPerSecond = static_cast<int32_t>(link_.services().general.WaterSoundSpeed.load() * 1000.0f);
    std::memcpy(body.data() + 32, &mmPerSecond, sizeof mmPerSecond);
    return send(*pressure_, kPutTimeoutMs);
}

void BathyDataOutput::step() {
    if (greet_) {
        greet_ = false;
        putTimeoutMs_ = configuredTimeoutMs_;
        if (!sendSoundSpeed()) {
            putTimeoutMs_ = 0;
            dropConnection(true, kFailurePauseMs);
            return;
        }
    }
    // Reading comes first: a pass that received something returns before the queue, so queued
    // messages go out only after a read that gave 0.
    const int n = readMessage();
    if (n > 0) {
        if (header().type == KeepAliveMessage && !answerKeepAlive(CommandGet)) {
            putTimeoutMs_ = 0;
            dropConnection(true, kFailurePauseMs);
        }
        return;
    }
    if (n < 0) {
        putTimeoutMs_ = 0;
        dropConnection(false, kFailurePauseMs);
        return;
    }
    // With a 20 s put time-out the first two arguments are 20000 and 22000; after a drop they are
    // 0 and 2000.
    idleSupervision(connected() ? putTimeoutMs_ : 0, putTimeoutMs_ + 2000, kFailurePauseMs);
    const std::shared_ptr<MessageQueue> queue = link_.outputQueue();
    if (!queue || queue->wait(kQueueWaitMs) != kQueueOk) return;
    // What is queued goes out in one pass (up to a batch), so a burst of element messages is
    // not held back by a read attempt between each two.
    for (int sent = 0; sent < kBatch && queue->count() > 0 && !link_.stopRequested(); ++sent) {
        SonarMessagePtr message = queue->pop(0);
        link_.roomMade();
        // The socket layer raises a time-out of 0 to its minimum of 1 s.
        if (!message || send(*message, putTimeoutMs_)) continue;
        putTimeoutMs_ = 0;
        dropConnection(true, kFailurePauseMs);
        return;
    }
}

void BathyDataOutput::finish() {
    BathyLinkThread::finish();
    // Dropping the link's queue here makes later queueToEngine calls return kRefused instead of
    // filling a queue that has no sender.
    link_.drainOutputQueue(kDrainWaitMs);
}

}  // namespace qv
