#pragma once
// The sonar configuration dialogs' access in the program: the sonar facade, the network
// manager's command link and commandBus, and the system-information store. All three must
// outlive it.

#include "dialogs/sonar/SonarOptionAccess.h"

namespace qv {

class NetworkManager;
class SonarIF;

class SonarOptionsOfProgram final : public SonarOptionAccess {
public:
    SonarOptionsOfProgram(SonarIF& sonar, NetworkManager& network, const SystemInfoStore& systemInfo)
        : sonar_(sonar), network_(network), systemInfo_(systemInfo) {}

    int32_t commandLinkWord() const override;
    int32_t arrayChoicesVersion() const override;
    int arrayChoices(std::span<ArrayChoice> out) const override;
    bool arrayChoice(int index, ArrayChoice& out) const override;
    int subsystemCount() const override;
    SubsystemConfig subsystemConfig(int slot) const override;
    void setSubsystemConfig(const SubsystemConfig& config, int slot) override;
    void update() override;
    int32_t heaveInversion() const override;
    int32_t onePpsEdge() const override;
    void setHeaveInversion(int32_t value) override;
    void setOnePpsEdge(int32_t value) override;
    SystemInfoSnapshot liveSystemInfo() const override { return systemInfo_.live(); }
    int32_t systemInfoChangeCount() const override { return systemInfo_.changeCount(); }
    void postCommand(uint16_t type, uint8_t subsystem, uint8_t channel, std::span<const uint8_t> body) override;

private:
    SonarIF& sonar_;
    NetworkManager& network_;
    const SystemInfoStore& systemInfo_;
};

}  // namespace qv
