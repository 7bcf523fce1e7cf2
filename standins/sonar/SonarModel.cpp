/*
 * Plays a sonar's command side as state driven by messages. handle() separates sets from gets: a
 * set goes to apply(), which stores the raw body and updates typed state where it has a rule for
 * the type, and a get goes to answer(), whose body handle() wraps as a reply. The const queries,
 * such as intervalMs() and pulseStamp(), read the same state. Some sets change options_ itself, so
 * the serial ports and the active array choice may differ from what the constructor was given.
 */
#include "standins/sonar/SonarModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessageHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {

namespace {

constexpr std::uint32_t kSubsystemRecordSize = 792;
constexpr std::uint32_t kSerialRecordSize = 64;
constexpr std::uint32_t kInfoFixedSize = 64;
constexpr std::uint32_t kPulseDescriptorSize = 360;
constexpr std::uint32_t kPulseEntrySize = 616;
constexpr std::uint32_t kExtendedStatusSize = 64;
// An array choice: its text, its configuration bytes, its active flag.
constexpr std::size_t kArrayChoiceTextSize = 100;
constexpr std::size_t kArrayChoiceActiveOffset = 356;

// A body under construction at fixed little-endian offsets.
struct Body {
    std::vector<std::uint8_t> bytes;
    explicit Body(std::size_t size) : bytes(size, 0) {}
    template <typename T>
    void put(std::size_t offset, T value) {
        // Copies exactly sizeof value bytes, so the argument's type sets the field width and
        // callers cast where it matters. Offset plus width must lie within the size given to the
        // constructor.
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    void text(std::size_t offset, const std::string& t, std::size_t field) {
        // At most field - 1 bytes are copied, so the zeroed last byte still ends the text: an
        // 80-byte field holds 79 characters.
        std::memcpy(bytes.data() + offset, t.data(), std::min(t.size(), field - 1));
    }
};

std::vector<std::uint8_t> word(std::int32_t v) {
    Body b(4);
    b.put(0, v);
    return b.bytes;
}

std::optional<std::int32_t> wordOf(const std::vector<std::uint8_t>& body, std::size_t at = 0) {
    // An empty result lets callers tell a body that is too short from a value of 0.
    if (body.size() < at + 4) return std::nullopt;
    std::int32_t v;
    std::memcpy(&v, body.data() + at, sizeof v);
    return v;
}

}  // namespace

constexpr std::size_t kCalibrationRecordSize = 804;

SonarModel::SonarModel(SonarModelOptions options) : options_(std::move(options)) {
    // Creates default state for each listed subsystem, enabled or not. Queries such as
    // intervalMs() tell a known subsystem from an unknown one by this entry.
    for (const auto& s : options_.subsystems) subsystems_[s.number];
    calibrationRecord_.resize(kCalibrationRecordSize);
    for (std::size_t i = 0; i < calibrationRecord_.size(); ++i)
        calibrationRecord_[i] = static_cast<std::uint8_t>(i * 7 + 3);
}

std::array<std::uint8_t, 256> SonarModel::arrayConfiguration(std::size_t i) {
    std::array<std::uint8_t, 256> bytes{};
    // The sum wraps at 256: choice 0 runs 37, 38, 39 and so on, choice 1 starts at 74. The
    // different starts let apply() recognise a choice by its bytes alone.
    for (std::size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<std::uint8_t>((i + 1) * 37 + j);
    return bytes;
}

std::uint16_t SonarModel::pulseCode(std::uint8_t subsystem) const {
    if (options_.pulses.empty()) return 0;
    auto it = subsystems_.find(subsystem);
    if (it != subsystems_.end())
        for (const StandinPulse& p : options_.pulses)
            if (p.name == it->second.pulse) return p.code;
    // Reached for an unknown subsystem and for a selected name that no pulse in the list has.
    return options_.pulses.front().code;
}

SonarModel::PulseStamp SonarModel::pulseStamp(std::uint8_t subsystem) const {
    PulseStamp stamp;
    // Tens of Hz, so 9'500 is 95 kHz. The row is the subsystem's distance from the first side-scan
    // number.
    static constexpr std::uint32_t kSideScanBands[3][2] = {{9'500, 10'500}, {39'000, 41'000}, {85'000, 87'000}};
    if (isSideScanSubsystem(subsystem)) {
        stamp.startTensOfHz = kSideScanBands[subsystem - SubsystemSideScan0][0];
        stamp.endTensOfHz = kSideScanBands[subsystem - SubsystemSideScan0][1];
    } else if (!isElementSubsystem(subsystem)) {
        stamp.startTensOfHz = 200;  // the sub-bottom's 2-7 kHz chirp, around its 3.5 kHz echo
        stamp.endTensOfHz = 700;
    }
    // An element subsystem is mapped to the side-scan subsystem at the same position in its group,
    // and the pulse selected there is looked up.
    const std::uint16_t code = pulseCode(isElementSubsystem(subsystem)
                                             ? static_cast<std::uint8_t>(subsystem - SubsystemElements0 + SubsystemSideScan0)
                                             : subsystem);
    // Seconds become whole microseconds: 0.001 gives 1000. The loop runs to the end, so if two
    // pulses share a code the later one counts; without pulses the length stays 0.
    for (const StandinPulse& p : options_.pulses)
        if (p.code == code) stamp.lengthUs = static_cast<std::uint32_t>(std::lround(p.pulseLength * 1e6f));
    return stamp;
}

std::int16_t SonarModel::transmitLevel(std::uint8_t subsystem) const {
    constexpr std::int32_t kFull = 100;
    // Reads the raw body that apply() keeps for every set, as this type has no typed state.
    auto it = lastSet_.find({PulsePowerMessage, subsystem, 0});
    if (it == lastSet_.end()) return kFull;
    const std::optional<std::int32_t> tenths = wordOf(it->second);
    if (!tenths) return kFull;
    // The division drops the fraction: 755 tenths become 75 percent, and 1200 is held at 100.
    return static_cast<std::int16_t>(std::clamp(*tenths / 10, 0, kFull));
}

std::vector<std::vector<std::uint8_t>> SonarModel::handle(const ReceivedMessage& message) {
    // Zeroed first, so a message shorter than a header leaves the fields it lacks at zero.
    SonarMessageHeader h{};
    std::memcpy(&h, message.bytes.data(), std::min(message.bytes.size(), sizeof h));
    auto span = message.body();
    std::vector<std::uint8_t> body(span.begin(), span.end());
    if (h.commandType == CommandSet) {
        apply(h.type, h.subsystem, h.channel, body);
        return {};
    }
    if (h.commandType != CommandGet) return {};
    if (!options_.heaveAndOnePpsAnswered && (h.type == HeaveInversionMessage || h.type == OnePpsEdgeMessage)) return {};
    std::uint8_t session = h.session;
    if (h.type == PulseListMessage || h.type == PulseTableMessage) session = SessionSonarCommand;
    return {wireMessage(h.type, CommandReply, answer(h.type, h.subsystem, h.channel),
                        {.session = session, .subsystem = h.subsystem, .channel = h.channel})};
}

void SonarModel::apply(std::uint16_t type, std::uint8_t subsystem, std::uint8_t channel,
                       const std::vector<std::uint8_t>& body) {
    // Stored before any check, so lastSet() also returns a body that the switch below rejects or
    // ignores.
    lastSet_[{type, subsystem, channel}] = body;
    auto value = wordOf(body);
    switch (type) {
    case PingEnableMessage:
        if (value) {
            subsystems_[subsystem].pingOn = *value != 0;
            // Set for on and off alike: it records that a command came, not its value.
            subsystems_[subsystem].pingCommanded = true;
        }
        break;
    case RangeMessage:
        if (value && *value > 0) {
            // Range and rate replace each other, and the last valid one decides the ping interval.
            // A zero or negative value leaves the earlier choice in force.
            subsystems_[subsystem].byRange = true;
            subsystems_[subsystem].rangeMilli = *value;
        }
        break;
    case PingRateMessage:
        if (value && *value > 0) {
            subsystems_[subsystem].byRange = false;
            subsystems_[subsystem].rateMilli = *value;
        }
        break;
    case SampleCountMessage:
        // The window of channel 0 stands for the subsystem's traces.
        if (channel == 0 && body.size() >= 16) {
            subsystems_[subsystem].startSample = static_cast<std::uint32_t>(*wordOf(body, 4));
            subsystems_[subsystem].windowSamples = static_cast<std::uint32_t>(*wordOf(body, 8));
        }
        break;
    case CouplingMessage:
        if (body.size() >= kCouplingBodySize)
            subsystems_[subsystem].coupling = StandinCoupling{*wordOf(body, 0), *wordOf(body, 4), *wordOf(body, 8)};
        break;
    case TriggerModeMessage:
        if (value) subsystems_[subsystem].triggerMode = *value;
        break;
    case HeaveInversionMessage:
        // Any other value leaves the setting as it was, and a later query reports that earlier
        // value.
        if (value && (*value == 0 || *value == 1)) heaveInversion_ = *value;
        break;
    case PulseSelectMessage:
        // strnlen stops at the first zero byte or at the body's end, so a name sent without a
        // terminator is read no further than it goes.
        subsystems_[subsystem].pulse.assign(reinterpret_cast<const char*>(body.data()),
                                            ::strnlen(reinterpret_cast<const char*>(body.data()), body.size()));
        break;
    case MultiPulseCalibrationMessage:
        calibrationRecord_ = body;
        break;
    case MultiPulseCalibrationFirstCommand:
        if (value) calibration_.mode = *value;
        break;
    case MultiPulseCalibrationFirstCommand + 1:
        // Counts each such set whatever its body holds, unlike its neighbours, which need a value.
        ++calibration_.accepted;
        break;
    case MultiPulseCalibrationFirstCommand + 2:
        if (value) calibration_.use = *value;
        break;
    case MultiPulseCalibrationFirstCommand + 3:
        if (value) calibration_.power = *value;
        break;
    case MultiPulseCalibrationFirstCommand + 4:
        if (value) calibration_.powerReset = *value;
        break;
    case MultiPulseCalibrationLastCommand:
        if (value) calibration_.done = *value;
        break;
    case OnePpsEdgeMessage:
        if (value && *value >= 0 && *value <= 2) onePpsEdge_ = *value;
        break;
    case SonarSerialConfigMessage:
        // The program's settings for a port: it is no longer waiting for them, and takes what
        // the record carries.
        for (auto& port : options_.serialPorts) {
            // The channel is matched against the message header, not the first word of the record.
            if (port.channel != channel) continue;
            // This state stands when the body is too short for a full record; otherwise the word
            // at byte 12 replaces it.
            port.state = 3;
            if (body.size() < kSerialRecordSize) continue;
            port.port = *wordOf(body, 4);
            port.baud = *wordOf(body, 8);
            port.state = *wordOf(body, 12);
            port.flags = static_cast<std::uint32_t>(*wordOf(body, 16));
            port.kind = body[20];
            std::copy_n(body.begin() + 24, 4, port.address.begin());
        }
        break;
    case ArraySelectMessage:
        for (std::size_t i = 0; i < options_.arrayChoices.size(); ++i) {
            const auto bytes = arrayConfiguration(i);
            // Only an exact 256-byte match selects a choice; any other body leaves the active one
            // unchanged.
            if (body.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), body.begin()))
                options_.activeArrayChoice = static_cast<int>(i);
        }
        break;
    default:
        break;
    }
}

std::vector<std::uint8_t> SonarModel::answer(std::uint16_t type, std::uint8_t subsystem,
                                             std::uint8_t channel) {
    switch (type) {
    case SystemTableMessage: {
        Body b(kSystemTableReplyBodySize);
        b.put(0, options_.sonarType);
        b.put(4, static_cast<std::uint32_t>(options_.subsystems.size()));
        return b.bytes;
    }
    case SystemInfoMessage: {
        auto whole = systemInfoMessage();
        // systemInfoMessage() returns a complete message and handle() adds a header of its own, so
        // the inner header is cut off here.
        return {whole.begin() + kMessageHeaderSize, whole.end()};
    }
    case ArrayChoicesMessage: {
        Body b(options_.arrayChoices.size() * kArrayChoiceEntrySize);
        for (std::size_t i = 0; i < options_.arrayChoices.size(); ++i) {
            const std::size_t at = i * kArrayChoiceEntrySize;
            b.text(at, options_.arrayChoices[i], kArrayChoiceTextSize);
            // The configuration follows the text at 100 and takes 256 bytes, which ends it at the
            // active flag's offset, 356.
            b.put(at + kArrayChoiceTextSize, arrayConfiguration(i));
            // With activeArrayChoice at -1 no index matches and all flags are 0.
            b.put(at + kArrayChoiceActiveOffset, static_cast<std::uint32_t>(static_cast<int>(i) == options_.activeArrayChoice));
        }
        return b.bytes;
    }
    case SonarIdentityMessage: {
        Body b(kSonarIdentityReplyBodySize);
        b.text(0, options_.identity, kSonarIdentityReplyBodySize);
        return b.bytes;
    }
    case HeaveInversionMessage: return word(heaveInversion_);
    case OnePpsEdgeMessage: return word(onePpsEdge_);
    case PulseListMessage: return pulseListBody();
    case PulseTableMessage: return pulseTableBody();
    case PingRateMessage: {
        // operator[] adds default state for a subsystem not seen before, so even that query gets a
        // rate. This is why answer() cannot be const.
        const Subsystem& s = subsystems_[subsystem];
        // Converts a range to Hz x 1000: 75'000 gives 750'000'000 / 75'000 = 10'000, which is 10
        // Hz. The result must agree with the interval intervalMs() gives for the same range, 100
        // ms here.
        return word(s.byRange ? static_cast<std::int32_t>(750'000'000LL / std::max(s.rangeMilli, 1))
                              : s.rateMilli);
    }
    case AdcRateMessage: return word(options_.adcRateMilli);
    case MultiPulseCalibrationMessage: return calibrationRecord_;
    case SonarHealthMessage: {
        const StandinHealth& h = options_.health;
        Body b(kSonarHealthReplyBodySize);
        b.put(0, h.overflowCount);
        b.put(32, h.activityCount);
        b.put(36, h.serviceFlagsA);
        b.put(39, h.serviceFlagsB);
        b.put(40, h.temperatureState);
        b.put(41, h.timeStatus);
        b.put(48, h.temperature);
        b.put(52, h.supplyVoltage);
        // The eight bytes fill 68 to 75, right up to the fault flags at 76.
        b.put(68, h.portStates);
        b.put(76, h.faultFlags);
        return b.bytes;
    }
    case ExtendedStatusMessage: {
        Body b(kExtendedStatusSize);
        b.put(0, options_.sonarType);
        return b.bytes;
    }
    case ArrayInfoMessage:
        if (!options_.arrayInformation.empty()) return options_.arrayInformation;
        return Body(kArrayInfoRepostBodySize).bytes;
    case ArrayCalibrationMessage:
        // The channel is checked first because the array has just two elements.
        if (channel < 2 && !options_.arrayCalibration[channel].empty()) return options_.arrayCalibration[channel];
        return Body(kArrayCalibrationMinReplyBodySize).bytes;
    default: {
        auto it = lastSet_.find({type, subsystem, channel});
        return it == lastSet_.end() ? std::vector<std::uint8_t>{} : it->second;
    }
    }
}

std::vector<std::uint8_t> SonarModel::systemInfoMessage() const {
    const auto n = static_cast<std::uint32_t>(options_.subsystems.size());
    const auto k = static_cast<std::uint32_t>(options_.serialPorts.size());
    // Fixed part, subsystem records, then port records: three subsystems and one port give 64 + 3
    // x 792 + 64 = 2504 bytes, with the port record at 2440.
    Body b(kInfoFixedSize + n * kSubsystemRecordSize + k * kSerialRecordSize);
    b.put(0, options_.sonarType);
    b.put(12, n);
    b.put(16, k);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::size_t at = kInfoFixedSize + i * kSubsystemRecordSize;
        b.put(at, static_cast<std::int32_t>(options_.subsystems[i].number));
        // The cast widens the bool to a four-byte field; without it put() would write a single
        // byte.
        b.put(at + 4, static_cast<std::int32_t>(options_.subsystems[i].enabled));
    }
    for (std::uint32_t i = 0; i < k; ++i) {
        std::size_t at = kInfoFixedSize + n * kSubsystemRecordSize + i * kSerialRecordSize;
        const StandinSerialPort& port = options_.serialPorts[i];
        b.put(at, port.channel);
        // From here on the offsets match those apply() reads from a serial configuration, so what
        // the program set appears in the next system information.
        b.put(at + 4, port.port);
        b.put(at + 8, port.baud);
        b.put(at + 12, port.state);
        b.put(at + 16, port.flags);
        b.put(at + 20, port.kind);
        b.put(at + 24, port.address);
    }
    return wireMessage(SystemInfoMessage, CommandReply, b.bytes, {.session = SessionSonarCommand});
}

std::vector<std::vector<std::uint8_t>> SonarModel::pulseReplies(std::uint8_t subsystem) const {
    const WireFields fields{.session = SessionSonarCommand, .subsystem = subsystem};
    return {wireMessage(PulseListMessage, CommandReply, pulseListBody(), fields),
            wireMessage(PulseTableMessage, CommandReply, pulseTableBody(), fields)};
}

std::vector<std::uint8_t> SonarModel::pulseListBody() const {
    // The body carries no count: two pulses make 720 bytes, and an empty list makes an empty body.
    Body b(options_.pulses.size() * kPulseDescriptorSize);
    for (std::size_t i = 0; i < options_.pulses.size(); ++i) {
        const StandinPulse& p = options_.pulses[i];
        std::size_t at = i * kPulseDescriptorSize;
        b.text(at, p.name, 80);
        b.put(at + 80, p.packedCount);
        b.put(at + 82, p.maxRate);
        b.put(at + 92, p.tableC);
        b.text(at + 100, p.description, 255);
    }
    return b.bytes;
}

std::vector<std::uint8_t> SonarModel::pulseTableBody() const {
    Body b(options_.pulses.size() * kPulseEntrySize);
    for (std::size_t i = 0; i < options_.pulses.size(); ++i) {
        const StandinPulse& p = options_.pulses[i];
        std::size_t at = i * kPulseEntrySize;
        b.text(at, p.name, 80);
        b.put(at + 80, p.packedCount);
        // The explicit type makes this a two-byte field, ending where the float at 84 begins.
        b.put(at + 82, std::uint16_t{1});
        b.put(at + 84, static_cast<float>(p.maxRate));
        // Sixteen floats fill bytes 220 to 283, right up to the code at 284.
        for (int j = 0; j < 16; ++j) b.put(at + 220 + 4 * j, static_cast<float>(p.tableC));
        b.put(at + 284, p.code);
        b.text(at + 288, p.description, 255);
        b.put(at + 552, p.pulseLength);
    }
    return b.bytes;
}

std::uint32_t SonarModel::intervalMs(std::uint8_t subsystem) const {
    auto it = subsystems_.find(subsystem);
    // 0 stands for an unknown subsystem alone, since a known one gets at least 1 below.
    if (it == subsystems_.end()) return 0;
    const Subsystem& s = it->second;
    // A range is served by the two-way travel time at 1500 m/s: range x 1000 / 750 ms.
    std::int64_t ms = s.byRange ? s.rangeMilli / 750 : 1'000'000LL / std::max(s.rateMilli, 1);
    // The divisions drop the fraction: a rate of 30'000 (30 Hz) gives 33 ms. A range of 500, half
    // a metre, gives 0 and is raised to 1.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(ms, 1));
}

bool SonarModel::pingOn(std::uint8_t subsystem) const {
    auto it = subsystems_.find(subsystem);
    return it != subsystems_.end() && it->second.pingOn;
}

bool SonarModel::pingCommanded(std::uint8_t subsystem) const {
    auto it = subsystems_.find(subsystem);
    return it != subsystems_.end() && it->second.pingCommanded;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> SonarModel::sampleWindow(
    std::uint8_t subsystem) const {
    auto it = subsystems_.find(subsystem);
    // Until a sample count has been accepted there is no window, although startSample already
    // holds its default of 0.
    if (it == subsystems_.end() || !it->second.windowSamples) return std::nullopt;
    return std::make_pair(it->second.startSample, *it->second.windowSamples);
}

std::optional<StandinCoupling> SonarModel::coupling(std::uint8_t subsystem) const {
    auto it = subsystems_.find(subsystem);
    // Empty both for an unknown subsystem and for a known one that was never sent a coupling.
    return it == subsystems_.end() ? std::nullopt : it->second.coupling;
}

std::optional<std::int32_t> SonarModel::triggerMode(std::uint8_t subsystem) const {
    auto it = subsystems_.find(subsystem);
    return it == subsystems_.end() ? std::nullopt : it->second.triggerMode;
}

std::optional<std::vector<std::uint8_t>> SonarModel::lastSet(std::uint16_t type, std::uint8_t subsystem,
                                                             std::uint8_t channel) const {
    auto it = lastSet_.find({type, subsystem, channel});
    // Never set and set with an empty body differ: the second returns an empty vector, not
    // nullopt.
    if (it == lastSet_.end()) return std::nullopt;
    return it->second;
}

}  // namespace qv::standin
