/*
 * Filters the sound speed and range-checks roll and pitch before other threads read them, and
 * moves the switches and sources to and from the settings. filterSoundSpeed weighs each sample
 * against a running mean and publishes the sample, the mean or the previous value. loadSettings
 * and saveSettings share their keys, so what one writes the other reads back.
 */
#include "engine/sensors/SituationState.h"

#include <cmath>
#include <cstdlib>

#include "common/settings/ProfileSection.h"

namespace qv::engine {

SituationState::SituationState(EngineOutput& output) : output_(output) {
    for (auto& s : switches_) s.store(1);
    for (auto& s : sources_) s.store(kAnySource);
}

float SituationState::soundSpeedInForce() const {
    return manualSoundSpeedOverride() ? manualSoundSpeed() : measuredSoundSpeed();
}

SituationState::Attitude SituationState::attitude() const {
    std::lock_guard lock(attitudeMutex_);
    return attitude_;
}

// The negated range test also turns away NaN, which fails both comparisons. Only roll moves the
// time stamp; acceptPitch leaves it alone.
void SituationState::acceptRoll(float roll, int32_t milliseconds) {
    if (!(roll >= -180.0f && roll <= 180.0f)) return;
    std::lock_guard lock(attitudeMutex_);
    attitude_.roll = roll;
    attitude_.milliseconds = milliseconds;
}

void SituationState::acceptPitch(float pitch) {
    if (!(pitch >= -180.0f && pitch <= 180.0f)) return;
    std::lock_guard lock(attitudeMutex_);
    attitude_.pitch = pitch;
}

float SituationState::filterSoundSpeed(float v, int32_t t) {
    if (manualSoundSpeedOverride()) {
        lastSoundSpeedTime.store(-1);
        return manualSoundSpeed();
    }
    if (!(v >= 1400.0f && v <= 1700.0f)) return measuredSoundSpeed();
    // A gap over 300 s restarts the averaging: with the count at 1, this sample replaces the old
    // mean. Widening to 64 bits keeps the subtraction from overflowing.
    if (std::llabs(static_cast<long long>(t) - soundSpeedSampleTime_) > 300 && t > 0 && soundSpeedSamples_ > 1) {
        soundSpeedSamples_ = 1;
    }
    soundSpeedSampleTime_ = t;
    if (soundSpeedSamples_ == 0) {
        soundSpeedSamples_ = 1;
        measuredSoundSpeed_.store(v);
        return v;
    }
    // The second sample seeds the mean; the first was published but never enters it.
    if (soundSpeedSamples_ == 1) {
        soundSpeedSamples_ = 2;
        measuredSoundSpeed_.store(v);
        soundSpeedMean_.store(v);
        return v;
    }
    float mean = soundSpeedMean_.load();
    if (soundSpeedSamples_ <= 10) {
        // Plain average while the count is at most 10: mean 1500, count 2 and sample 1520 give
        // 1510, so 1520 lies outside 1505..1515 and the mean is published.
        mean = (static_cast<float>(soundSpeedSamples_ - 1) * mean + v) / static_cast<float>(soundSpeedSamples_);
        ++soundSpeedSamples_;
        soundSpeedMean_.store(mean);
        if (v >= mean - 5.0f && v <= mean + 5.0f) {
            measuredSoundSpeed_.store(v);
            lastSoundSpeedTime.store(t);
            return v;
        }
        measuredSoundSpeed_.store(mean);
        return mean;
    }
    // Later samples weigh 5%: mean 1500 and sample 1600 give 1505, so the published speed stays as
    // it was although the mean has moved.
    mean = 0.95f * mean + 0.05f * v;
    soundSpeedMean_.store(mean);
    if (v >= mean - 5.0f && v <= mean + 5.0f) {
        measuredSoundSpeed_.store(v);
        lastSoundSpeedTime.store(t);
        return v;
    }
    return measuredSoundSpeed();
}

void SituationState::loadSettings(const settings::Profile& profile) {
    settings::ProfileSection section(profile, kSection);
    for (int i = 0; i < kSourceSwitchCount; ++i) {
        const auto s = static_cast<SourceSwitch>(i);
        // A value that is not a number reads as the default: on.
        setSwitch(s, section.readInt(switchKey(s), 1) != 0);
    }
    for (int i = 0; i < kSentenceKindCount; ++i) {
        const auto k = static_cast<SentenceKind>(i);
        setSource(k, section.readInt(sentenceKey(k), kAnySource));
    }
}

void SituationState::saveSettings(const settings::Profile& profile) const {
    settings::ProfileSection section(profile, kSection);
    for (int i = 0; i < kSourceSwitchCount; ++i) {
        const auto s = static_cast<SourceSwitch>(i);
        section.writeInt(switchKey(s), switchOn(s) ? 1 : 0);
    }
    for (int i = 0; i < kSentenceKindCount; ++i) {
        const auto k = static_cast<SentenceKind>(i);
        section.writeInt(sentenceKey(k), source(k));
    }
}

}  // namespace qv::engine
