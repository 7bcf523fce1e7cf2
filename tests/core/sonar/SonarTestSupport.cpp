/*
 * Builds the replies, slots and settings that the sonar controller tests run on, and records what
 * the controller sends. The body builders write the sonar's byte layouts by hand or by raw copy,
 * and makeReply wraps them in a message with a header. On the way out, RecordingSink stores each
 * command under a lock, and the take functions hand the record over and clear it. RecordedCommand
 * then turns a command into a text line that a test can compare whole.
 */
#include "tests/core/sonar/SonarTestSupport.h"

#include <cstdio>

#include "common/messages/SonarMessage.h"

#include "core/app/SystemTypeTable.h"

namespace qv::test {

// Returns 0 when the four bytes do not all lie inside the body, so a test that expects 0 should
// check the body size too.
int32_t RecordedCommand::word(size_t offset) const {
    int32_t v = 0;
    if (offset + 4 <= body.size()) std::memcpy(&v, body.data() + offset, 4);
    return v;
}

std::string RecordedCommand::line() const {
    std::string name(messageTypeName(type));
    if (name.empty()) name = "?";
    // Command types other than set and get print as a question mark.
    const char* command = commandType == CommandSet ? "set" : commandType == CommandGet ? "get" : "?";
    char head[96];
    std::snprintf(head, sizeof(head), "%s %u %s %u %u %zu ", name.c_str(), unsigned(type), command,
                  unsigned(subsystem), unsigned(channel), body.size());
    std::string out = head;
    // Trims trailing zeros to keep the expected lines short. A body of 01 00 00 00 prints as 01,
    // and the size printed before it still says 4.
    size_t end = body.size();
    while (end > 0 && body[end - 1] == 0) --end;
    // An empty body and an all-zero one both print a dash, and only the size tells them apart.
    if (end == 0) return out + "-";
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < end; ++i) {
        out += digits[body[i] >> 4];
        out += digits[body[i] & 15];
    }
    return out;
}

int RecordingSink::postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem,
                                    uint8_t channel, std::span<const uint8_t> body) {
    std::lock_guard lock(mutex_);
    // Copies the body, since the span refers to memory owned by the caller.
    commands_.push_back({type, commandType, subsystem, channel, {body.begin(), body.end()}});
    return 0;
}

int RecordingSink::forwardSonarMessage(const SonarMessage& message) {
    const SonarMessageHeader& h = message.header;
    // The session is not recorded, so a forwarded message looks the same as a posted command.
    return postSonarCommand(h.type, h.commandType, h.subsystem, h.channel, message.body());
}

std::vector<RecordedCommand> RecordingSink::take() {
    std::lock_guard lock(mutex_);
    // Swaps the list out under the lock, so a command posted at the same time lands either in this
    // result or in the next one.
    return std::exchange(commands_, {});
}

std::vector<std::string> RecordingSink::takeLines() {
    std::vector<std::string> lines;
    // Empties the sink like take(), so one batch of commands can be checked in only one of the
    // three forms.
    for (const auto& c : take()) lines.push_back(c.line());
    return lines;
}

std::vector<std::pair<uint16_t, uint8_t>> RecordingSink::takeKinds() {
    std::vector<std::pair<uint16_t, uint8_t>> kinds;
    for (const auto& c : take()) kinds.emplace_back(c.type, c.commandType);
    return kinds;
}

SonarMessagePtr makeReply(uint16_t type, uint8_t subsystem, uint8_t channel,
                          std::span<const uint8_t> body, uint8_t session, uint8_t commandType) {
    SonarMessageHeader h;
    // Must come before the assignments below, which overwrite part of the initialised header.
    initMessageHeader(&h);
    h.type = type;
    h.commandType = commandType;
    h.subsystem = subsystem;
    h.channel = channel;
    h.session = session;
    return makeMessage(h, body);
}

SonarMessagePtr makeWordReply(uint16_t type, uint8_t subsystem, uint8_t channel, int32_t value) {
    uint8_t b[4];
    std::memcpy(b, &value, 4);
    return makeReply(type, subsystem, channel, b);
}

// Writes each descriptor at fixed offsets in a zeroed block: name at 0, counts and limits from 80,
// three words from 84, code at 96, description at 100, flags at 356. Bytes 98 and 99 stay zero. A
// name of 80 characters or more fills its field and leaves no NUL.
std::vector<uint8_t> pulseListBody(const std::vector<Descriptor>& descriptors) {
    std::vector<uint8_t> body(descriptors.size() * kPulseDescriptorSize, 0);
    for (size_t i = 0; i < descriptors.size(); ++i) {
        const Descriptor& d = descriptors[i];
        uint8_t* p = body.data() + i * kPulseDescriptorSize;
        std::memcpy(p, d.name.data(), std::min<size_t>(d.name.size(), 80));
        std::memcpy(p + 80, &d.packedCount, 2);
        p[82] = d.maxRate;
        p[83] = d.secondLimit;
        std::memcpy(p + 84, &d.a, 4);
        std::memcpy(p + 88, &d.b, 4);
        std::memcpy(p + 92, &d.c, 4);
        std::memcpy(p + 96, &d.code, 2);
        std::memcpy(p + 100, d.description.data(), std::min<size_t>(d.description.size(), 256));
        std::memcpy(p + 356, &d.flags, 4);
    }
    return body;
}

PulseEntry tableEntry(const std::string& name, uint16_t packedCount, float maxRate, float c,
                      uint16_t pulseCount) {
    PulseEntry e;
    // Clears padding as well as fields, because pulseTableBody() sends the entry's raw bytes.
    std::memset(&e, 0, sizeof(e));
    std::memcpy(e.name, name.data(), std::min<size_t>(name.size(), 79));
    e.packedCount = packedCount;
    e.pulseCount = pulseCount;
    e.maxRate = maxRate;
    for (float& v : e.tableC) v = c;
    return e;
}

std::vector<uint8_t> pulseTableBody(const std::vector<PulseEntry>& entries) {
    std::vector<uint8_t> body(entries.size() * sizeof(PulseEntry));
    // An empty vector may give a null data pointer, which memcpy must not be passed even for zero
    // bytes.
    if (!entries.empty()) std::memcpy(body.data(), entries.data(), body.size());
    return body;
}

// The channel count also bounds the loop that fills the per-channel arrays, so it must not exceed
// their length.
SubsystemConfig controlledSlot(int subsystem, int channels, float range, const char* pulse) {
    SubsystemConfig c;
    c.EnableControl = 1;
    c.Present = 1;
    c.SubSystem = subsystem;
    c.Transducers = channels;
    c.InputChannels = channels;
    // With this set to 1, PingRate holds a range in metres: 75 means 75 m, not 75 pings.
    c.RangeOrRate = 1;
    c.PingRate = range;
    c.SonarOn = 1;
    c.OverallPulsePower = 100.0f;
    for (int i = 0; i < channels; ++i) {
        c.ADCGain[i] = 1.5f;
        c.PulsePower[i] = 80.0f;
        c.AGC[i] = 0;
        c.Enable[i] = 1;
    }
    c.DirectPath = 0;
    c.manualPulseOverride = 1;  // the operator's pulse stands unless a test says otherwise
    setFixedText(c.Pulse, pulse);
    return c;
}

SonarControllerTest::SonarControllerTest() {
    // A loaded general record: the controller never touches a settings file in these tests.
    general.changeCount = 1;
    general.WaterSoundSpeed = 1500.0f;
    // The controller gets no input bus here. A test that checks re-posted messages has to build
    // its own with one.
    controller = std::make_unique<SonarController>(
        SonarControllerDeps{sink, app, general, host, nullptr, &bathy, &transmit});
}

// Sets the type and applies its table row together, so the application object never holds the
// settings of another type.
void SonarControllerTest::setType(int type) {
    app.systemType = SystemType{type};
    app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
}

}  // namespace qv::test
