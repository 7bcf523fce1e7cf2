/*
 * Joins local COM ports to the sonar's serial channels, one bridge per settings entry, each with
 * its own thread and message queue. Sonar data seen on the bus is copied into the queue of the
 * bridge whose logical port matches, and that bridge's thread writes it to the port. In the other
 * direction the thread reads the port and posts the bytes to the sonar. Ports are touched by the
 * bridge threads alone while these run; other threads only set flags, wake them or post to the
 * queues.
 */
#include "navigation/serialout/SerialIOController.h"

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "navigation/serialout/SonarSerialPath.h"
#include "platform/NamedThread.h"

namespace qv {

namespace {

// Passed on in whole milliseconds: 0.002 s becomes a total of 2, so a quiet port holds up a pass
// only briefly before the queue gets its turn.
constexpr float kReadTimeoutSeconds = 0.002f;

bool validBridge(int bridge) { return bridge >= 0 && bridge < SerialIOController::kBridges; }

}  // namespace

int effectiveLogicalPort(const SerialPortEntry& entry) { return entry.effectiveLogicalPort(); }

SerialIOController::SerialIOController(const std::array<SerialPortEntry, kBridges>& entries,
                                       MessageProcessor& sonarInputBus, SonarSerialPath& sonar, SerialPortOpener& ports,
                                       ThreadMode mode)
    : entries_(entries), bus_(sonarInputBus), sonar_(sonar), ports_(ports) {
    for (int i = 0; i < kBridges; ++i) {
        Bridge& b = bridges_[static_cast<size_t>(i)];
        b.buffer.resize(kReadSize);
        b.queue = MessageQueue::create(kQueueCapacity);
        // A bridge without a queue gets no thread, and step() does nothing for it. In Manual mode
        // the caller runs step() itself.
        if (!b.queue || mode != ThreadMode::Thread) continue;
        b.running.store(true);
        b.thread = platform::startNamedThread("SerialBridge" + std::to_string(i), [this, i] { run(i); });
    }
    // Last, because the bus may call preProcess from its own thread at once, and by then the
    // queues must exist.
    bus_.addObserver(this);
    observing_ = true;
}

SerialIOController::~SerialIOController() {
    // Off the bus first: once this returns the bus never calls this controller again.
    if (observing_) bus_.removeObserver(this);
    // Tells every bridge to stop before the first join, so that they wind down together rather
    // than one after another.
    stop();
    for (Bridge& b : bridges_) {
        if (b.thread.joinable()) b.thread.join();
        // The thread is gone: what it left is freed with the bridge's queue.
        drain(b);
        b.port.reset();
    }
}

void SerialIOController::stop() {
    for (Bridge& b : bridges_) {
        // The flag goes up before the wake, so a thread roused from its sleep finds it set. This
        // does not wait for the threads; the destructor joins them.
        b.stop.store(true);
        b.wake.set();
    }
}

void SerialIOController::requestReopen(int bridge) {
    if (!validBridge(bridge)) return;
    Bridge& b = bridges_[static_cast<size_t>(bridge)];
    b.reopen.store(true);
    b.wake.set();
}

bool SerialIOController::portOpen(int bridge) const {
    return validBridge(bridge) && bridges_[static_cast<size_t>(bridge)].portOpen.load();
}

bool SerialIOController::running(int bridge) const {
    return validBridge(bridge) && bridges_[static_cast<size_t>(bridge)].running.load();
}

void SerialIOController::preProcess(SonarMessage* message, int32_t source, int32_t) {
    if (!message || source != MessageSourceSonarData || message->header.commandType != CommandReply) return;
    const uint16_t type = message->header.type;
    if (type != SerialDataMessage && type != SerialBreakMessage) return;
    const int channel = message->header.channel;
    if (channel == 0) return;
    // The first matching entry wins: if bridges 1 and 4 both have logical port 3, channel 3 goes
    // to bridge 1 alone. queueRemoteSerial searches in the same order and so picks the same
    // bridge.
    for (const SerialPortEntry& entry : entries_) {
        if (effectiveLogicalPort(entry) != channel) continue;
        // The bus keeps its message; the bridge gets a copy.
        if (SonarMessagePtr copy = copyMessage(*message)) queueRemoteSerial(std::move(copy));
        return;
    }
}

// Takes ownership in every case: a refused message is freed, not handed back. Returns 0 when
// queued and -1 otherwise.
int SerialIOController::queueRemoteSerial(SonarMessagePtr message) {
    if (!message || message->header.channel == 0) return -1;
    const uint16_t type = message->header.type;
    // A break is accepted with any body, but data must at least hold the prefix that
    // writeFromSonar skips.
    if (type != SerialBreakMessage && (type != SerialDataMessage || message->bodySize() < kSerialTextPrefixSize))
        return -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (effectiveLogicalPort(entries_[i]) != message->header.channel) continue;
        Bridge& b = bridges_[i];
        if (!b.queue) return -1;
        // Worked out before the call, because the message is given up in the same argument list.
        const auto length = static_cast<int32_t>(message->bodySize() + kMessageHeaderSize);
        return b.queue->post(2, length, std::move(message)) == kQueueOk ? 0 : -1;
    }
    return -1;
}

void SerialIOController::run(int bridge) {
    Bridge& b = bridges_[static_cast<size_t>(bridge)];
    while (!b.stop.load()) {
        const int sleepMs = step(bridge);
        if (sleepMs > 0 && !b.stop.load()) b.wake.wait(sleepMs);
    }
    // The thread releases its own port. Something posted after this drain stays queued until the
    // destructor drains again, once the bus can no longer post.
    drain(b);
    b.port.reset();
    b.portOpen.store(false);
    b.running.store(false);
}

void SerialIOController::drain(Bridge& bridge) {
    if (!bridge.queue) return;
    while (bridge.queue->peek()) bridge.queue->pop(0);
}

void SerialIOController::sendToSonar(int channel, const uint8_t* bytes, int count, bool brk) {
    const TimeStamp now = sonar_.programTime();
    // Zero-filled, so the prefix bytes after the time stamp are 0. The break message below reuses
    // the front of this buffer.
    std::vector<uint8_t> body(kSerialTextPrefixSize + static_cast<size_t>(count), 0);
    encodeTimeStamp(now, std::span<uint8_t, kTimeStampBytes>(body.data(), kTimeStampBytes));
    const auto target = static_cast<uint8_t>(channel);
    if (count > 0) {
        std::memcpy(body.data() + kSerialTextPrefixSize, bytes, static_cast<size_t>(count));
        sonar_.postSerial(SerialDataMessage, target, body);
    }
    if (brk) {
        // After the data of the same read.
        sonar_.postSerial(SerialBreakMessage, target, std::span<const uint8_t>(body.data(), kSerialBreakBodySize));
    }
}

void SerialIOController::writeFromSonar(Bridge& bridge, const SonarMessage& message) {
    if (message.header.type == SerialDataMessage) {
        // A body of just the prefix carries no text, and nothing is written.
        const auto body = message.body();
        if (body.size() > kSerialTextPrefixSize)
            bridge.port->write(body.data() + kSerialTextPrefixSize, static_cast<int>(body.size() - kSerialTextPrefixSize));
    } else if (message.header.type == SerialBreakMessage) {
        bridge.port->sendBreak();
    }
}

// With an open port a pass reads once, forwards what came, then writes at most one queued message.
// It returns 0 because the read time-out and the queue wait already pace the loop. Without a port
// it tries to open one and returns a sleep.
int SerialIOController::step(int bridge) {
    if (!validBridge(bridge)) return kNoPortSleepMs;
    Bridge& b = bridges_[static_cast<size_t>(bridge)];
    const SerialPortEntry& entry = entries_[static_cast<size_t>(bridge)];
    if (!b.queue) return kNoPortSleepMs;
    // exchange consumes the request, and several made before this pass count as one. The old port
    // is released first, since Windows opens a COM port for one holder at a time; control then
    // falls through to the open below in the same pass.
    if (b.reopen.exchange(false)) {
        b.port.reset();
        b.portOpen.store(false);
    } else if (b.port) {
        int brk = 0;
        const int got = b.port->read(b.buffer.data(), kReadSize, &brk);
        if (got < 0) {
            // The device went away (an adapter unplugged): open it again until it is back.
            b.port.reset();
            b.portOpen.store(false);
            return kNoPortSleepMs;
        }
        // Without the command link what was typed is read and dropped.
        if (sonar_.commandLinkUp() && (got > 0 || brk != 0))
            sendToSonar(effectiveLogicalPort(entry), b.buffer.data(), got > 0 ? got : 0, brk != 0);
        // Waits up to the bridge's interval for sonar data, so a longer interval also delays the
        // next port read when the queue is empty.
        if (b.queue->wait(b.interval) == kQueueOk) {
            const MessageQueue::Entry* head = b.queue->peek();
            if (head && head->payload) writeFromSonar(b, *head->payload);
            // Popped only after the write, because head points at the queue's own entry and the
            // payload belongs to it.
            b.queue->pop(0);
        }
        return 0;
    }
    const int port = entry.port.load();
    // The entry is read again on each pass without a port, so a number set later is picked up
    // without a reopen request.
    if (port <= 0) return kNoPortSleepMs;
    b.port = ports_.open(port, entry.settingsText().c_str());
    if (b.port) {
        b.port->setReadTimeouts(SerialReadTimeouts{-1, static_cast<int>(kReadTimeoutSeconds * 1000.0f)});
        b.port->purge();
        b.port->purgeOutput();
        // Copied at open, so a changed interval takes effect at the next open.
        b.interval = entry.passInterval();
        b.portOpen.store(true);
    }
    // The same sleep follows a failed open: the port is still null, so the next pass tries again.
    return kAfterOpenSleepMs;
}

}  // namespace qv
