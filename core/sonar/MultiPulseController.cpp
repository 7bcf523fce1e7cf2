#include "core/sonar/MultiPulseController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/numeric/SaturatingInt.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/sonar/SonarCommandsAfterChanges.h"
#include "platform/Clock.h"

namespace qv {

namespace {

// A time in tenths of a millisecond, cut to whole tenths and held to what the record's signed
// 16-bit fields carry (a float too large for them overflows to infinity: the largest too).
void putTenths(MultiPulseController::Record& r, uint32_t offset, float tenths) {
    const auto v = std::max(saturatingInt<int16_t>(tenths), int16_t{0});
    std::memcpy(r.data() + offset, &v, sizeof v);
}

}  // namespace

MultiPulseController::MultiPulseController(MessageProcessor& commandBus, SonarCommandsAfterChanges& commands,
                                           const COkarn2App& app)
    : bus_(commandBus), commands_(commands), app_(app) {
    bus_.addObserver(this);
}

MultiPulseController::~MultiPulseController() {
    bus_.removeObserver(this);
}

void MultiPulseController::process(const SonarMessage* message, int32_t source, int32_t) {
    if (!message || source != MessageSourceSonarCommand || message->header.commandType != CommandReply) return;
    replies_.fetch_add(1);
    if (message->header.type != MultiPulseCalibrationMessage) return;
    // A short reply would be read past its end: only a whole record is taken.
    const auto body = message->body();
    if (body.size() < kMultiPulseCalibrationBodySize) return;
    std::lock_guard lock(mutex_);
    std::memcpy(record_.data(), body.data(), record_.size());
}

void MultiPulseController::requery() {
    const auto subsystem = static_cast<uint8_t>(target_.load());
    commands_.post(MultiPulseCalibrationMessage, CommandGet, subsystem, 0, {});
    platform::clock().sleepMs(kRequeryPauseMs);
    setCalibrationMode(app_.traits().pulseCalibration ? 3 : 1);
}

void MultiPulseController::selectSubsystem(int32_t subsystem) {
    if (subsystem >= 0 && subsystem < 250) target_.store(subsystem);
    requery();
}

void MultiPulseController::setSeafloorOffset(float ms) {
    if (!std::isfinite(ms)) return;
    if (ms >= 0) {
        std::lock_guard lock(mutex_);
        offset_ = ms;
        putTenths(record_, kSeafloorOffsetAt, ms * 10);
    }
    sendCalibrationRecord();
}

void MultiPulseController::setRegionSize(float ms) {
    if (!std::isfinite(ms)) return;
    if (ms >= 1) {
        std::lock_guard lock(mutex_);
        size_ = ms;
    }
    sendCalibrationRecord();
}

void MultiPulseController::sendCalibrationRecord() {
    Record copy;
    {
        std::lock_guard lock(mutex_);
        copy = record_;
        if (offset_ >= 0) {
            putTenths(copy, kSeafloorOffsetAt, offset_ * 10);
            if (size_ >= 1) putTenths(copy, kRegionEndAt, size_ * 10 + offset_ * 10);
        } else if (size_ >= 1) {
            putTenths(copy, kRegionEndAt, size_ * 10);
        } else {
            return;
        }
    }
    const uint16_t flags = kOffsetsValid;
    std::memcpy(copy.data(), &flags, sizeof flags);
    commands_.post(MultiPulseCalibrationMessage, CommandSet, static_cast<uint8_t>(target_.load()), 0,
                               copy);
}

void MultiPulseController::sendValue(uint16_t type, int32_t value) {
    uint8_t body[4];
    std::memcpy(body, &value, sizeof value);
    commands_.post(type, CommandSet, static_cast<uint8_t>(target_.load()), 0, body);
}

void MultiPulseController::setCalibrationMode(int32_t mode) { sendValue(kSetMode, mode); }
void MultiPulseController::acceptCalibration() {
    commands_.post(kAccept, CommandSet, static_cast<uint8_t>(target_.load()), 0, {});
}
void MultiPulseController::useCalibration(int32_t use) { sendValue(kUse, use); }
void MultiPulseController::calibratePower(int32_t tenthsPercent) { sendValue(kCalibratePower, tenthsPercent); }
void MultiPulseController::sendPowerReset() { sendValue(kPowerReset, 0); }
void MultiPulseController::setCalibrationDone(int32_t done) { sendValue(kDone, done); }

MultiPulseController::Record MultiPulseController::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

float MultiPulseController::seafloorOffset() const {
    std::lock_guard lock(mutex_);
    return offset_;
}

float MultiPulseController::regionSize() const {
    std::lock_guard lock(mutex_);
    return size_;
}

}  // namespace qv
