#pragma once
// The sonar's side of the command link, as the stand-in plays it: a small state that every
// command changes and every query is answered from. A reply has the query's type, subsystem,
// channel and session byte; the pulse list and pulse table always carry session 250, which
// is the only session the program takes them from.
//
// What is modelled: the system table, the system information of a configurable sonar type
// (subsystem and serial-port records), array choices, identity text, heave inversion, the
// one-PPS edge, the pulse list and table, ping and ADC rates, health and extended status; per
// subsystem the ping enable, the ping rate or range (from which the stand-in streams its
// pings) and the sample window. Every other set is kept as its last body and answered back to a
// query of the same type, subsystem and channel.
//
// Not thread-safe: the stand-in uses it under its own lock.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qv::standin {

struct ReceivedMessage;

// What a subsystem was last told of its trigger coupling (CouplingMessage).
struct StandinCoupling {
    std::int32_t master = 0;     // subsystem number of the trigger master
    std::int32_t ratio = 1;      // pings of the master per ping of this subsystem
    std::int32_t delayMilli = 0;
    bool operator==(const StandinCoupling&) const = default;
};

struct StandinSubsystem {
    std::uint8_t number = 20;
    bool enabled = true;
};

// One of the sonar's own input ports, as its 64-byte record in the system information lists it
// and as the program's SonarSerialConfigMessage (1400) sets it.
struct StandinSerialPort {
    std::int32_t channel = 0;
    // The parser word (bytes 12-15); 1: waiting for its settings from the program.
    std::int32_t state = 1;
    std::int32_t port = 0;
    std::int32_t baud = 0;
    std::uint32_t flags = 0;  // bit 4 enabled, bit 5 fixed by the sonar
    std::uint8_t kind = 0;    // 1-3 serial, 4-6 network
    std::array<std::uint8_t, 4> address{};
};

struct StandinPulse {
    std::string name;
    std::uint16_t packedCount = 0;  // pulse count << 4
    std::uint8_t maxRate = 30;      // Hz
    std::uint32_t tableC = 0;
    float pulseLength = 0.001f;     // s (pulse table only)
    std::uint16_t code = 0;         // the pulse identifier pings of this pulse carry (byte 142)
    std::string description;        // what the operator's pulse lists show (up to 255 characters)
};

// The multi-pulse calibration as the program last commanded it (1181..1186); -1: never.
struct StandinCalibration {
    std::int32_t mode = -1;        // 1181
    std::int32_t accepted = 0;     // 1182, how often
    std::int32_t use = -1;         // 1183
    std::int32_t power = -1;       // 1184
    std::int32_t powerReset = -1;  // 1185
    std::int32_t done = -1;        // 1186
    bool operator==(const StandinCalibration&) const = default;
};

// The sonar's health as its health reply (40) reports it; all zero unless a test sets it.
struct StandinHealth {
    std::uint32_t overflowCount = 0;     // 0
    std::uint32_t activityCount = 0;     // 32
    std::uint8_t serviceFlagsA = 0;      // 36
    std::uint8_t serviceFlagsB = 0;      // 39
    std::uint8_t temperatureState = 0;   // 40
    std::uint8_t timeStatus = 0;         // 41: bits 0-3 source, 4-6 sync status, 7 PPS error
    std::int32_t temperature = 0;        // 48, thousandths of a degree Celsius
    std::int32_t supplyVoltage = 0;      // 52, millivolts
    std::array<std::uint8_t, 8> portStates{};  // 68..75, two 4-bit states a byte, low nibble first
    std::uint32_t faultFlags = 0;        // 76
};

struct SonarModelOptions {
    std::uint32_t sonarType = 23;
    std::vector<StandinSubsystem> subsystems{{0, true}, {20, true}, {21, true}};
    std::vector<StandinSerialPort> serialPorts;
    std::string identity = "Standin Sonar 4300-MP";
    std::vector<std::string> arrayChoices{"Standard array", "Wide array"};
    // The choice in use (-1: the sonar marks none active); a sonar runs one of its
    // configurations, the first unless told otherwise. Each choice stands for 256
    // configuration bytes (arrayConfiguration); the ArraySelectMessage (201) that carries a
    // choice's bytes makes it the active one.
    int activeArrayChoice = 0;
    // An older sonar software: the heave inversion (1420) and one-PPS (1440) queries stay
    // unanswered.
    bool heaveAndOnePpsAnswered = true;
    std::vector<StandinPulse> pulses{{"CW 100 kHz", 0, 30, 100, 0.001f, 1, "CW 100 kHz, 1 ms"},
                                     {"FM 400 kHz", 0x20, 20, 200, 0.001f, 2, "FM 400 kHz, 2 pulses"}};
    std::int32_t adcRateMilli = 25'000'000;  // 25 kHz x 1000
    // The bodies of the array records the sonar answers its queries with: the array
    // information (1009) and the calibration of each side (1011, channels 0 and 1). Empty: a
    // zeroed body of the size a sonar without records sends.
    std::vector<std::uint8_t> arrayInformation;
    std::array<std::vector<std::uint8_t>, 2> arrayCalibration;
    StandinHealth health{};
};

class SonarModel {
public:
    explicit SonarModel(SonarModelOptions options = {});

    // Applies a command, or answers a query with the replies returned (whole messages).
    std::vector<std::vector<std::uint8_t>> handle(const ReceivedMessage& message);

    // The SystemInfoMessage (type 182, reply) describing this sonar.
    std::vector<std::uint8_t> systemInfoMessage() const;
    // The pulse list and pulse table replies of a subsystem (session 250), as the sonar sends
    // them unasked once its pulse set changed.
    std::vector<std::vector<std::uint8_t>> pulseReplies(std::uint8_t subsystem) const;

    // State for tests.
    bool pingOn(std::uint8_t subsystem) const;
    // Whether the program has set the subsystem's ping enable since the start.
    bool pingCommanded(std::uint8_t subsystem) const;
    // The ping interval the subsystem's rate or range gives (ms).
    std::uint32_t intervalMs(std::uint8_t subsystem) const;
    // The sample window (first sample, samples) of the subsystem's last sample count.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> sampleWindow(std::uint8_t subsystem) const;
    std::int32_t heaveInversion() const { return heaveInversion_; }
    // The configuration bytes choice i stands for (a pattern of its index).
    static std::array<std::uint8_t, 256> arrayConfiguration(std::size_t i);
    // The choice the program last selected, or the one the options named active.
    int activeArrayChoice() const { return options_.activeArrayChoice; }
    std::int32_t onePpsEdge() const { return onePpsEdge_; }
    // The edge the sonar reports from now on (a sonar set to the falling edge by hand).
    void setOnePpsEdge(std::int32_t edge) { onePpsEdge_ = edge; }
    // The subsystem's trigger coupling and trigger mode (0 free, 1 external, 2 coupled), as
    // the program last set them; none before it did.
    std::optional<StandinCoupling> coupling(std::uint8_t subsystem) const;
    std::optional<std::int32_t> triggerMode(std::uint8_t subsystem) const;
    // The body of the last set of (type, subsystem, channel).
    std::optional<std::vector<std::uint8_t>> lastSet(std::uint16_t type, std::uint8_t subsystem,
                                                     std::uint8_t channel) const;
    // The code of the pulse the subsystem transmits: the one last selected by name, else the
    // first of the list (0 without pulses).
    std::uint16_t pulseCode(std::uint8_t subsystem) const;
    // The band a subsystem's pings report (header offsets 126/128 and 16, tens of Hz) and the
    // length of the pulse it transmits (microseconds): the sub-bottom's chirp, and the low,
    // high and very high side-scan frequencies. Element data (40..42) get no band here: their
    // samples are made by the scene's element generator at its own centre frequency, and their
    // pings carry that band; their pulse is the paired side-scan frequency's.
    struct PulseStamp {
        std::uint32_t startTensOfHz = 0;
        std::uint32_t endTensOfHz = 0;
        std::uint32_t lengthUs = 0;
        bool band() const { return endTensOfHz != 0; }
    };
    PulseStamp pulseStamp(std::uint8_t subsystem) const;
    // The transmit level the subsystem reports in its pings (header offset 122, percent): the
    // last PulsePowerMessage set of transducer 0 (tenths of a percent) within 0..100, else
    // full power, as a sonar powered up at its own level.
    std::int16_t transmitLevel(std::uint8_t subsystem) const;
    // The 804-byte multi-pulse calibration record a query is answered with (a recognisable
    // pattern until the program sets one); a test may give it any size.
    const std::vector<std::uint8_t>& calibrationRecord() const { return calibrationRecord_; }
    void setCalibrationRecord(std::vector<std::uint8_t> record) { calibrationRecord_ = std::move(record); }
    const StandinCalibration& calibration() const { return calibration_; }
    const SonarModelOptions& options() const { return options_; }
    SonarModelOptions& options() { return options_; }
    void setSonarType(std::uint32_t type) { options_.sonarType = type; }

private:
    struct Subsystem {
        bool pingOn = false;
        bool pingCommanded = false;
        bool byRange = true;
        std::int32_t rateMilli = 10'000;   // Hz x 1000
        std::int32_t rangeMilli = 75'000;  // m x 1000
        std::uint32_t startSample = 0;
        std::optional<std::uint32_t> windowSamples;
        std::optional<StandinCoupling> coupling;
        std::optional<std::int32_t> triggerMode;
        std::string pulse;  // the name last selected
    };
    using Key = std::tuple<std::uint16_t, std::uint8_t, std::uint8_t>;

    std::vector<std::uint8_t> answer(std::uint16_t type, std::uint8_t subsystem, std::uint8_t channel);
    void apply(std::uint16_t type, std::uint8_t subsystem, std::uint8_t channel,
               const std::vector<std::uint8_t>& body);
    std::vector<std::uint8_t> pulseListBody() const;
    std::vector<std::uint8_t> pulseTableBody() const;

    SonarModelOptions options_;
    std::map<std::uint8_t, Subsystem> subsystems_;
    std::map<Key, std::vector<std::uint8_t>> lastSet_;
    std::int32_t heaveInversion_ = 0;
    std::int32_t onePpsEdge_ = 1;
    std::vector<std::uint8_t> calibrationRecord_;
    StandinCalibration calibration_;
};

}  // namespace qv::standin
