/*
 * Gathers the engine's counters into status bodies, display texts and outgoing messages at each
 * call of step. The sensor statistics are refreshed first; the channel counters are then read once
 * into local bodies, and both the texts and the messages use those values. Two independent
 * countdowns, kept between calls, decide whether the status pair and the sensor message are
 * queued.
 */
#include "engine/window/StatusTick.h"

#include <cmath>
#include <cstdio>

#include "common/engineresults/BathySensorMessages.h"
#include "platform/MessageBoxService.h"

namespace qv::engine {

namespace {

constexpr uint32_t kCountModulus = 1'000'000'000;

std::string count(uint32_t value) { return std::to_string(value % kCountModulus); }

std::string format(const char* f, double value) {
    char text[64];
    std::snprintf(text, sizeof text, f, value);
    return text;
}

// The span points into the body itself, so the body must outlive its use; step passes members, not
// temporaries.
template <class Body>
std::span<const uint8_t> bytesOf(const Body& body) {
    return {reinterpret_cast<const uint8_t*>(&body), sizeof body};
}

}  // namespace

StatusTick::StatusTick(EngineRecords& records, SituationState& situation, EngineOutput& output)
    : records_(records), situation_(situation), output_(output) {}

void StatusTick::queue(uint16_t type, std::span<const uint8_t> body) {
    SonarMessagePtr m = makeEngineResult(type, body, 0);
    if (!m) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -3331);
        // Keeps a null message from being posted should fatalExit come back.
        return;
    }
    output_.postEngineOutput(std::move(m));  // a refused message is freed and counted there
}

StatusTick::Result StatusTick::step() {
    Result result;
    sensors_ = rates_.update(situation_);

    // Fresh bodies for each tick: the loop below adds into them, and adding into the members would
    // pile up the totals of earlier ticks.
    EngineStatus status;
    EngineCheckStatus check;
    const ChannelStatisticsTable& stats = records_.statistics;
    for (const ChannelStatistics& c : stats) {
        status.partialPings += c.partialPings.load();
        status.detectedAltitudes += c.detectedAltitudes.load();
        status.portAngleSets += c.portAngleSets.load();
        status.starboardAngleSets += c.starboardAngleSets.load();
        check.autoThresholdEvents += c.autoThresholdEvents.load();
    }
    // These come from channel 0 alone. If two channels had counted 10 partial pings each,
    // partialPings would say 20, while processedPings stays at channel 0's own number.
    status.processedPings = stats[0].processedPings.load();
    status.lastAltitude = stats[0].lastAltitude.load();
    check.soundSpeedAgePings = stats[0].soundSpeedAgePings.load();
    check.attitudeAgePings = stats[0].attitudeAgePings.load();
    status_ = status;
    check_ = check;

    const float current = stats[0].currentAltitude.load();
    // A NaN on either side counts as a change.
    result.altitudeChanged = !(status.lastAltitude == current);
    // Repeated at each tick while the override is on, so a time stored in between is replaced by
    // -1 again.
    if (situation_.manualSoundSpeedOverride()) situation_.lastSoundSpeedTime.store(-1);

    CounterTexts& t = result.texts;
    t.processedPings = count(status.processedPings);
    t.partialPings = count(status.partialPings);
    t.detectedAltitudes = count(status.detectedAltitudes);
    t.lastAltitude = format("%7.3f", status.lastAltitude);
    t.soundVelocity = format("%7.2f", situation_.soundSpeedInForce());
    t.portAngleSets = count(status.portAngleSets);
    t.starboardAngleSets = count(status.starboardAngleSets);

    result.close = records_.closeRequested.load();

    // A new ping sends at once. Without one the countdown runs from 10 to 0 over ten ticks and the
    // eleventh sends. The test is for a difference, not for growth, so a counter that wraps or is
    // set back sends too.
    if (status.processedPings == pingsAtLastSend_ && statusCountdown_ != 0) {
        --statusCountdown_;
    } else {
        pingsAtLastSend_ = status.processedPings;
        statusCountdown_ = kQuietTicks;
        queue(EngineStatusMessage, bytesOf(status_));
        queue(EngineCheckStatusMessage, bytesOf(check_));
    }

    // The counts are already reduced modulo 1,000,000,000 here; a step from 999,999,999 to 0 still
    // counts as a change.
    const std::array<uint32_t, 5> totals = {
        sensors_.sources[SlotPitchRoll].received, sensors_.sources[SlotPressure].received,
        sensors_.sources[SlotAltitude].received, sensors_.sources[SlotComprehensive].received,
        sensors_.sources[SlotNMEA].received};
    if (totals == sensorTotalsAtLastSend_ && sensorCountdown_ != 0) {
        --sensorCountdown_;
    } else {
        sensorTotalsAtLastSend_ = totals;
        sensorCountdown_ = kQuietTicks;
        queue(EngineSensorStatusMessage, bytesOf(sensors_));
    }
    return result;
}

}  // namespace qv::engine
