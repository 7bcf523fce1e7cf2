#pragma once
// The sonar configuration dialogs' access in the program: the sonar facade (its records and
// its door, through which post sends), the network manager's command link state, and the
// system-information store. All three must outlive it.

#include "dialogs/sonar/SonarOptionAccess.h"

namespace qv {

class NetworkManager;
class SonarIF;

class SonarOptionsOfProgram final : public SonarOptionAccess {
public:
    SonarOptionsOfProgram(SonarIF& sonar, const NetworkManager& network,
                          const SystemInfoStore& systemInfo)
        : sonar_(sonar), network_(network), systemInfo_(systemInfo) {}

    // SonarAccess: the facade's.
    int getSubsystemCount() const override;
    SubsystemConfig getSubsystemConfig(int slot) const override;
    uint32_t changeSlots(const std::function<uint32_t(SlotRecords&)>& change) override;
    TriggerSelection getSelectedSubsystem() const override;
    void changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) override;
    ResponderConfig getResponderConfig() const override;
    void setResponderConfig(const ResponderConfig& config) override;
    TransmitState& transmitState() override;
    PulseListSnapshot getPulseList(int slot) const override;
    int32_t getReportedAdcGain(int slot, int channel) const override;
    int32_t getArrayChoicesVersion() const override;
    int getArrayChoices(std::span<ArrayChoice> out) const override;
    bool getArrayChoice(int index, ArrayChoice& out) const override;
    int32_t getHeaveInversion() const override;
    int32_t getOnePpsEdge() const override;
    void setHeaveInversion(int32_t value) override;
    void setOnePpsEdge(int32_t value) override;

    int32_t commandLinkWord() const override;
    SystemInfoSnapshot liveSystemInfo() const override { return systemInfo_.live(); }
    int32_t systemInfoChangeCount() const override { return systemInfo_.changeCount(); }
    void post(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
              std::span<const uint8_t> body) override;

protected:
    bool changeSlotRecord(int slot, const std::function<bool(SubsystemConfig&)>& change) override;

private:
    SonarIF& sonar_;
    const NetworkManager& network_;  // read only: the command link state, never the buses
    const SystemInfoStore& systemInfo_;
};

}  // namespace qv
