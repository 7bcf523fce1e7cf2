/*
 * Stands in for the sonar behind the option dialogs: getters answer from public fields that a test
 * fills in, and slot changes, posts and the two inversion and edge settings leave entries in a
 * log. Slot changes made by the models pass through one private store, which both writes the
 * record and logs it, while the test's own setup bypasses the log. Responder and trigger changes
 * just overwrite their fields, so a test checks them there. The helpers at the end build the raw
 * bytes of a system information message for setInfoBody.
 */
#pragma once
// A sonar for the sonar configuration dialogs' models: what it reports is set by the test, and
// everything the dialogs change or send is written to one log, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "dialogs/sonar/SonarOptionAccess.h"

namespace qv::test {

class FakeSonarOptions final : public SonarOptionAccess {
public:
    struct Sent {
        uint16_t type;
        uint8_t subsystem;
        uint8_t channel;
        std::vector<uint8_t> body;
    };

    int32_t commandLinkWord() const override { return linkWord; }
    int32_t getArrayChoicesVersion() const override { return choicesVersion; }
    // Copies as many choices as fit and returns that number: three choices and room for two give
    // 2.
    int getArrayChoices(std::span<ArrayChoice> out) const override {
        const size_t n = std::min(out.size(), choices.size());
        std::copy_n(choices.begin(), n, out.begin());
        return static_cast<int>(n);
    }
    bool getArrayChoice(int index, ArrayChoice& out) const override {
        // The range is checked before the cast to an unsigned index; on failure the caller's
        // record stays untouched.
        if (index < 0 || index >= static_cast<int>(choices.size())) return false;
        out = choices[static_cast<size_t>(index)];
        return true;
    }
    int getSubsystemCount() const override { return static_cast<int>(subsystemSlots.size()); }
    // The slot is not checked, so it must lie below the size of subsystemSlots, which is 2 unless
    // a test resizes it.
    SubsystemConfig getSubsystemConfig(int slot) const override { return subsystemSlots[static_cast<size_t>(slot)]; }
    // The change works on a copy of the slots and returns a mask of those it means to keep. An
    // edit to a record whose bit is not set is dropped and leaves no log entry.
    uint32_t changeSlots(const std::function<uint32_t(SlotRecords&)>& change) override {
        SlotRecords all{};
        std::copy_n(subsystemSlots.begin(), std::min(subsystemSlots.size(), all.size()), all.begin());
        const uint32_t changed = change(all);
        for (size_t s = 0; s < subsystemSlots.size() && s < all.size(); ++s)
            if ((changed & slotBit(static_cast<int>(s))) != 0) store(all[s], static_cast<int>(s));
        return changed;
    }
    TriggerSelection getSelectedSubsystem() const override { return trigger; }
    void changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) override { change(trigger); }
    ResponderConfig getResponderConfig() const override { return responder; }
    void setResponderConfig(const ResponderConfig& config) override { responder = config; }
    // The same reading for whatever slot and channel is asked.
    int32_t getReportedAdcGain(int, int) const override { return 1000; }
    TransmitState& transmitState() override { return *transmit; }
    PulseListSnapshot getPulseList(int) const override { return {}; }
    int32_t getHeaveInversion() const override { return heave; }
    int32_t getOnePpsEdge() const override { return onePps; }
    // Logged only: getHeaveInversion goes on reporting what the test put in the field, as if the
    // sonar had not yet answered. The PPS edge works the same way.
    void setHeaveInversion(int32_t value) override { log.push_back("heave " + std::to_string(value)); }
    void setOnePpsEdge(int32_t value) override { log.push_back("onePps " + std::to_string(value)); }
    SystemInfoSnapshot liveSystemInfo() const override { return info; }
    int32_t systemInfoChangeCount() const override { return infoChanges; }
    void post(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
              std::span<const uint8_t> body) override {
        // A mismatch fails the test but does not stop it, so the message is still recorded below.
        EXPECT_EQ(commandType, CommandSet);
        sent.push_back({type, subsystem, channel, {body.begin(), body.end()}});
        log.push_back("post " + std::to_string(type));
    }

    // A slot's record as a test sets it up (not logged).
    void setSubsystemConfig(const SubsystemConfig& config, int slot) { subsystemSlots[static_cast<size_t>(slot)] = config; }

    // A choice: its text (written as given, up to 100 bytes, no terminator added), its
    // configuration bytes (a pattern of `seed`), its active flag.
    static ArrayChoice choice(const std::string& text, uint8_t seed, bool active) {
        ArrayChoice c{};
        std::memcpy(c.data(), text.data(), std::min<size_t>(text.size(), 100));
        // The text takes bytes 0 to 99, the pattern 100 to 355 and the flag 356 to 359. The
        // pattern wraps at 256: seed 250 gives 4 at j = 10.
        for (size_t j = 0; j < 256; ++j) c[100 + j] = static_cast<uint8_t>(seed + j);
        const uint32_t flag = active ? 1 : 0;
        std::memcpy(c.data() + 356, &flag, 4);
        return c;
    }
    // Stores a SystemInfoMessage body as the live copy.
    void setInfoBody(const std::vector<uint8_t>& body) {
        // The copy is built from a whole message, so a zeroed header goes in front of the body.
        std::vector<uint8_t> wire(kMessageHeaderSize, 0);
        wire.insert(wire.end(), body.begin(), body.end());
        info = std::make_shared<const SystemInfoCopy>(std::move(wire));
        ++infoChanges;
    }

    // Held apart so that a test can start again from a fresh fake by assignment.
    std::shared_ptr<TransmitState> transmit = std::make_shared<TransmitState>();
    TriggerSelection trigger;
    ResponderConfig responder;
    int32_t linkWord = 1;
    int32_t choicesVersion = 1;
    std::vector<ArrayChoice> choices;
    std::vector<SubsystemConfig> subsystemSlots = std::vector<SubsystemConfig>(2);
    int32_t heave = -1;
    int32_t onePps = -1;
    SystemInfoSnapshot info;
    int32_t infoChanges = 0;
    std::vector<Sent> sent;
    std::vector<std::string> log;

protected:
    // A change that returns false leaves both the slot and the log as they were.
    bool changeSlotRecord(int slot, const std::function<bool(SubsystemConfig&)>& change) override {
        SubsystemConfig c = subsystemSlots[static_cast<size_t>(slot)];
        if (!change(c)) return false;
        store(c, slot);
        return true;
    }

private:
    // Logs on each call, even if the record is equal to the old one, so the log counts stores and
    // not differences.
    void store(const SubsystemConfig& config, int slot) {
        subsystemSlots[static_cast<size_t>(slot)] = config;
        log.push_back("slot " + std::to_string(slot) + " SonarOn " + std::to_string(config.SonarOn));
    }
};

// A port record of the sonar's system information.
struct SonarPort {
    int32_t channel = 0, port = 0, baud = 9600, parser = 0;
    uint32_t flags = 0x10;
    uint8_t kind = 1;
    std::array<uint8_t, 4> address{};
};

// A SystemInfoMessage body holding the ports after `subsystems` empty subsystem records.
inline std::vector<uint8_t> infoBody(const std::vector<SonarPort>& ports, uint32_t subsystems = 1) {
    // One subsystem and two ports give 64 + 792 + 128 = 984 bytes, with the second port's record
    // at 920.
    std::vector<uint8_t> b(64 + subsystems * 792 + ports.size() * 64, 0);
    const auto count = static_cast<uint32_t>(ports.size());
    std::memcpy(b.data() + 12, &subsystems, 4);
    std::memcpy(b.data() + 16, &count, 4);
    for (size_t i = 0; i < ports.size(); ++i) {
        uint8_t* r = b.data() + 64 + subsystems * 792 + i * 64;
        const SonarPort& p = ports[i];
        const int32_t words[5] = {p.channel, p.port, p.baud, p.parser, static_cast<int32_t>(p.flags)};
        std::memcpy(r, words, sizeof words);
        r[20] = p.kind;
        std::memcpy(r + 24, p.address.data(), 4);
        // Differs per port (0xA0, 0xA1 and so on), so a test can tell whether this byte stayed
        // with its own record.
        r[40] = static_cast<uint8_t>(0xA0 + i);  // a byte this program does not know
    }
    return b;
}

}  // namespace qv::test
