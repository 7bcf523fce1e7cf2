#pragma once
// The engine's picture of the auxiliary sensors: which sources it uses, the sound speed and
// attitude that worker 0 stamps into every ping, and the statistics of every source. Worker 7
// updates it from the sensor messages Quorvane forwards (processSensorMessage) and sends the
// engine's own attitude, environment, altitude, position and fix-quality messages. The switches
// and sources come from the settings section "NavigationProcessing" and from the options
// message; they are saved back at shutdown.
//
// Threads: worker 7 writes the sensor values, the control dispatcher the switches, sources and
// parameter copy, the main window the manual sound speed; worker 0 and the main window read.
// Single values are atomic and the attitude is copied whole under a lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileFiles.h"
#include "engine/core/EngineOutput.h"
#include "engine/core/LockedValue.h"
#include "engine/sensors/SensorSources.h"
#include "engine/sensors/SourceStatistics.h"

namespace qv::engine {

class SituationState {
public:
    static constexpr const char* kSection = "NavigationProcessing";

    explicit SituationState(EngineOutput& output);
    SituationState(const SituationState&) = delete;
    SituationState& operator=(const SituationState&) = delete;

    // The copy of the parameter block in force (heave sign and time-source flags).
    LockedValue<ProcessingParameterBlock> parameters;

    bool switchOn(SourceSwitch s) const { return switches_[static_cast<size_t>(s)].load() != 0; }
    void setSwitch(SourceSwitch s, bool on) { switches_[static_cast<size_t>(s)].store(on ? 1 : 0); }
    int32_t source(SentenceKind k) const { return sources_[static_cast<size_t>(k)].load(); }
    void setSource(SentenceKind k, int32_t value) { sources_[static_cast<size_t>(k)].store(value); }

    // Sound speed, m/s.
    float measuredSoundSpeed() const { return measuredSoundSpeed_.load(); }
    float soundSpeedMean() const { return soundSpeedMean_.load(); }
    float manualSoundSpeed() const { return manualSoundSpeed_.load(); }
    void setManualSoundSpeed(float metresPerSecond) { manualSoundSpeed_.store(metresPerSecond); }
    bool manualSoundSpeedOverride() const { return manualOverride_.load() != 0; }
    void setManualSoundSpeedOverride(bool on) { manualOverride_.store(on ? 1 : 0); }
    // The sound speed a ping gets: the manual one under the override, else the measured one.
    float soundSpeedInForce() const;

    // The last accepted attitude; milliseconds 0 until the first roll was accepted.
    struct Attitude {
        float pitch = 0.0f;  // degrees
        float roll = 0.0f;   // degrees
        int32_t milliseconds = 0;
    };
    Attitude attitude() const;

    // Seconds of the last sound-speed sample the filter accepted (-1 under the manual
    // override), and of the last accepted roll.
    std::atomic<int32_t> lastSoundSpeedTime{0};
    std::atomic<int32_t> lastAttitudeTime{0};

    SourceStatistics& statistics(int slot) { return statistics_.at(static_cast<size_t>(slot)); }
    const SourceStatistics& statistics(int slot) const { return statistics_.at(static_cast<size_t>(slot)); }

    // Settings section "NavigationProcessing" of the engine's settings file.
    void loadSettings(const settings::Profile& profile);
    void saveSettings(const settings::Profile& profile) const;

    // Worker 7's handling of one forwarded sensor message (2002, 2020, 2060, 2070, 2091):
    // 0 handled (also when ignored), -1 no message, -2 body too short, -3 nothing usable,
    // -999 out of memory. The caller keeps and frees the message.
    int32_t processSensorMessage(const SonarMessage* message);

    // Worker 7's handling of one sentence of `kind` (the text of the NmeaTextMessage
    // `message`): counts its source, parses it (engine/sensors/SentenceParsers.h), settles the
    // outputs' time, passes the sound speed through the filter, keeps pitch and roll, and sends
    // what was found; results as processSensorMessage.
    int32_t keepSentence(const SonarMessage& message, SentenceKind kind, std::string_view text);

    // The sound-speed filter: the sound speed in force after the sample (value m/s at time s).
    float filterSoundSpeed(float value, int32_t seconds);
    // Keeps roll and the attitude milliseconds when the roll lies in -180..180.
    void acceptRoll(float roll, int32_t milliseconds);
    // Keeps pitch when it lies in -180..180.
    void acceptPitch(float pitch);

private:
    int32_t processNmea(const SonarMessage& message);
    int32_t processAttitude(const SonarMessage& message);
    int32_t processPressure(const SonarMessage& message);
    int32_t processAltimeter(const SonarMessage& message);
    int32_t processComprehensive(const SonarMessage& message);
    // Received and arrival time of one source.
    void countArrival(int slot, const SonarMessage& message);
    // The times in a sentence (or a 2091) may replace the message's own: with ProcessingFlags
    // bit 3 clear, or with bits 0x01 and 0x10 of the input's body byte 9 both set.
    bool sentenceTimeAllowed(const SonarMessage& message) const;
    void setAttitudeFromRoll(float roll, int32_t seconds, int32_t milliseconds);

    EngineOutput& output_;
    std::array<std::atomic<uint8_t>, kSourceSwitchCount> switches_;
    std::array<std::atomic<int32_t>, kSentenceKindCount> sources_;
    std::atomic<float> measuredSoundSpeed_{1500.0f};
    std::atomic<float> soundSpeedMean_{0.0f};
    std::atomic<float> manualSoundSpeed_{1500.0f};
    int32_t soundSpeedSamples_ = 0;    // worker 7 only
    int32_t soundSpeedSampleTime_ = 0; // worker 7 only
    std::atomic<uint8_t> manualOverride_{0};
    mutable std::mutex attitudeMutex_;
    Attitude attitude_;
    std::array<SourceStatistics, kStatisticsSlotCount> statistics_;
};

}  // namespace qv::engine
