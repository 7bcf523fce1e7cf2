#pragma once
// The records through which the program drives the sonar: one SubsystemConfig per sonar
// subsystem slot (every setting sent to that subsystem, plus the few values the sonar
// reports back into it), the responder/trigger record and the trigger selection.
//
// Each record is plain data with the exact byte layout other code stores and sends (the
// static_asserts below pin it); records are copied by value: a writer copies one out,
// changes fields and writes the whole record back.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr int kSonarSlotCount = 4;
inline constexpr int kSonarChannelCount = 12;  // per-channel and per-transducer tables
inline constexpr int kPulseNameChars = 80;
inline constexpr int kRemoteNameChars = 256;

// Any slot index outside 0..3 means slot 3, as every slot-taking operation treats it.
constexpr int sonarSlot(int slot) { return (slot < 0 || slot >= kSonarSlotCount) ? 3 : slot; }

// A fixed character field as text: up to the first NUL, never past the field.
template <size_t N>
std::string_view fixedText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}
// Writes text into a fixed field, cut so that a NUL always ends it; the rest is zeroed.
template <size_t N>
void setFixedText(char (&field)[N], std::string_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// Whether a slot's SubSystem names a sonar subsystem; a slot outside 0..128 sends nothing.
inline bool isSonarSubsystem(int32_t subsystem) { return subsystem >= 0 && subsystem <= 128; }

struct SubsystemConfig {
    int32_t EnableControl;        // 1: this program controls the subsystem
    int32_t Present;              // the subsystem exists in this system type
    int32_t SubSystem;            // subsystem number in every header; outside 0..128 nothing is sent
    float ADCDelay;               // start of the recorded window
    float ADCDepth;               // length of the recorded window
    float PingRate;               // Hz, or the range in metres when RangeOrRate is 1
    int32_t Transducers;          // entries of PulsePower in use
    int32_t InputChannels;        // entries of the per-channel tables in use (at most 12)
    int32_t RangeOrRate;          // 0: PingRate is a rate; 1: a range
    int32_t SonarOn;              // transmit on
    float ADCGain[kSonarChannelCount];
    float OverallPulsePower;      // percent
    float PulsePower[kSonarChannelCount];  // percent, per transducer
    int32_t AGC[kSonarChannelCount];
    int32_t Enable[kSonarChannelCount];
    int32_t CalibrationValue[kSonarChannelCount];  // as last reported by the sonar
    int32_t InternalCouplingDecimator;  // 1..1000
    int32_t ExternalCouplingDecimator;  // 1..1000
    int32_t ExternalCouplingDelay;      // 0..4000
    int32_t Trigger;
    int32_t CouplingSystem;       // subsystem number of the coupling master
    int32_t CouplingDelay;        // sent times 1000
    int32_t CouplingDecimator;    // ping ratio to the coupling master
    char Pulse[kPulseNameChars];
    char AlternatePulse[kPulseNameChars];
    int32_t DataType;             // negative: not sent
    int32_t PulseMode;            // slot 0 only
    int32_t DirectPath;
    int32_t MultiPulseLimit;      // pulse-count limit code 1, 2, 3; else no limit
    int32_t AutoPulseLimit;       // second limit code; nonzero disables manual pulse choice
    int32_t PulseReselect;        // >0 pending, 0 none, <0 automatic selection off
    int32_t manualPulseOverride;  // nonzero: the operator's pulse stands
    float PingRateDivisor;        // 1.0..4.0
    float RetardationFactor;      // 1 / FurtherRetardation, 1.0..4.0
    float CalibrationOffset;      // metres
    float CalibrationRegion;      // metres
    char RemoteFileName[kRemoteNameChars];
    char RemoteBaseName[kRemoteNameChars];
    int32_t ExtendedMode;         // slot 0
    int32_t AuxChannelCommand;    // a change sends the auxiliary channel command
    int32_t OptionTrigger;        // a change to a positive value sends the option trigger
    uint8_t HealthQueryRequest;   // 1: the next pass queries the sonar's health

    // The initial values every slot starts from before the settings are loaded.
    SubsystemConfig();

    // The ping rate percentage the pages show: 100 / PingRateDivisor, rounded (100 for a
    // divisor that is not positive).
    int pingRatePercent() const;
};

static_assert(sizeof(SubsystemConfig) == 1044);
static_assert(offsetof(SubsystemConfig, ADCGain) == 40);
static_assert(offsetof(SubsystemConfig, OverallPulsePower) == 88);
static_assert(offsetof(SubsystemConfig, CalibrationValue) == 236);
static_assert(offsetof(SubsystemConfig, Pulse) == 312);
static_assert(offsetof(SubsystemConfig, DataType) == 472);
static_assert(offsetof(SubsystemConfig, RemoteFileName) == 516);
static_assert(offsetof(SubsystemConfig, ExtendedMode) == 1028);
static_assert(offsetof(SubsystemConfig, HealthQueryRequest) == 1040);

// The responder/trigger record; it travels whole as the ResponderConfigMessage body.
struct ResponderConfig {
    uint32_t recordCode;   // 11 when sent
    int32_t Active;
    int32_t TriggerMode;
    uint8_t unused1[12];
    float TriggerRate;
    uint8_t unused2[108];

    ResponderConfig();  // all zero, TriggerRate 1.0
};
static_assert(sizeof(ResponderConfig) == 136);
static_assert(offsetof(ResponderConfig, TriggerRate) == 24);
inline constexpr uint32_t kResponderRecordCode = 11;

struct TriggerSelection {
    int32_t TriggerMaster = 20;    // subsystem number of the trigger master
    uint8_t ExternalTrigger = 0;
    uint8_t AutoTriggering = 1;
    uint8_t spare[2] = {0, 0};
};
static_assert(sizeof(TriggerSelection) == 8);

}  // namespace qv
