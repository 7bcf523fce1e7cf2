#pragma once
// Stand-ins for what the pages use of the program, for tests: the sonar facade's records in
// memory (recording the sends each change asks for), the Disk page's transport counting its
// buttons, and a survey store with one survey or none. Header-only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/survey/ActiveSurveySource.h"
#include "common/survey/SurveyUnits.h"
#include "pages/DiskTransport.h"
#include "core/sonarif/SonarAccess.h"

namespace qv::test {

class MemorySonar final : public SonarAccess {
public:
    int getSubsystemCount() const override { return kSonarSlotCount; }
    SubsystemConfig getSubsystemConfig(int slot) const override { return records[static_cast<size_t>(sonarSlot(slot))]; }
    uint32_t changeSlots(const std::function<uint32_t(SlotRecords&)>& change) override {
        SlotRecords all = records;
        const uint32_t changed = change(all);
        std::vector<int> stored;
        for (int s = 0; s < kSonarSlotCount; ++s) {
            if ((changed & slotBit(s)) == 0) continue;
            records[static_cast<size_t>(s)] = all[static_cast<size_t>(s)];
            stored.push_back(s);
        }
        if (!stored.empty()) asks.push_back(stored);
        return changed;
    }
    TriggerSelection getSelectedSubsystem() const override { return trigger; }
    void changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) override { change(trigger); }
    ResponderConfig getResponderConfig() const override { return responder; }
    void setResponderConfig(const ResponderConfig& config) override { responder = config; }
    int32_t getReportedAdcGain(int, int) const override { return 1000; }
    TransmitState& transmitState() override { return transmit; }
    PulseListSnapshot getPulseList(int slot) const override { return pulses[static_cast<size_t>(sonarSlot(slot))]; }
    // The sonar reports no array choices and neither option.
    int32_t getArrayChoicesVersion() const override { return 0; }
    int getArrayChoices(std::span<ArrayChoice>) const override { return 0; }
    bool getArrayChoice(int, ArrayChoice&) const override { return false; }
    int32_t getHeaveInversion() const override { return -1; }
    int32_t getOnePpsEdge() const override { return -1; }
    void setHeaveInversion(int32_t) override {}
    void setOnePpsEdge(int32_t) override {}
    SubsystemConfig& slot(int s) { return records[static_cast<size_t>(s)]; }
    // Back to a fresh sonar for the next case of a table (the transmit words set by a case are
    // switched off; what was laid out stays, no page reads it).
    void clear() {
        records = {};
        pulses = {};
        transmit.setPingFlags(0);
        transmit.setSinglePulseDisplay(false);
        asks.clear();
    }

    std::array<SubsystemConfig, kSonarSlotCount> records{};
    std::array<PulseListSnapshot, kSonarSlotCount> pulses{};
    TransmitState transmit;
    TriggerSelection trigger;
    ResponderConfig responder;
    // Per change that stored, the slots it stored: each asks the facade for a send.
    std::vector<std::vector<int>> asks;

protected:
    bool changeSlotRecord(int slot, const std::function<bool(SubsystemConfig&)>& change) override {
        SubsystemConfig c = records[static_cast<size_t>(sonarSlot(slot))];
        if (!change(c)) return false;
        records[static_cast<size_t>(sonarSlot(slot))] = c;
        asks.push_back({sonarSlot(slot)});
        return true;
    }
};

class CountingTransport final : public DiskTransport {
public:
    void OnPlay() override { calls.push_back("play"); }
    void OnPause() override { calls.push_back("pause"); }
    void OnStopPlayback() override { calls.push_back("stop"); }
    void OnFastForward() override { calls.push_back("fast forward"); }
    void OnRecord() override { calls.push_back("record"); }
    void OnStopRecord() override { calls.push_back("stop record"); }
    void OnNewFile() override { calls.push_back("new file"); }
    std::vector<std::string> calls;
};

class FakeSurveys final : public ActiveSurveySource {
public:
    std::optional<SurveyRecord> getActiveSurvey() const override { return active; }
    std::optional<SurveyRecord> active;
};

}  // namespace qv::test
