#pragma once
// What the sonar configuration dialogs (installed array, heave, one-PPS, ports) read of the
// sonar and send to it: the command link's state, the sonar's array choices, the subsystem
// records, the heave and one-PPS options the sonar last reported, the live system information,
// and single commands on the commandBus. The program's implementation reads the sonar facade,
// the network manager and the system-information store (SonarOptionsOfProgram); tests plug in
// a recording one.

#include <cstdint>
#include <span>

#include "core/sonar/SonarController.h"
#include "display/sysinfo/SystemInfoStore.h"

namespace qv {

class SonarOptionAccess {
public:
    virtual ~SonarOptionAccess() = default;

    // The command link's state word: odd while the link is connected.
    virtual int32_t commandLinkWord() const = 0;

    // The sonar's array choices (up to ten records) and the version of that list.
    virtual int32_t arrayChoicesVersion() const = 0;
    virtual int arrayChoices(std::span<ArrayChoice> out) const = 0;
    virtual bool arrayChoice(int index, ArrayChoice& out) const = 0;

    // The subsystem records; update() sends what changed.
    virtual int subsystemCount() const = 0;
    virtual SubsystemConfig subsystemConfig(int slot) const = 0;
    virtual void setSubsystemConfig(const SubsystemConfig& config, int slot) = 0;
    virtual void update() = 0;

    // What the sonar last reported (-1: not yet, or it does not know the option), and the
    // commands that set it (then ask for it again).
    virtual int32_t heaveInversion() const = 0;
    virtual int32_t onePpsEdge() const = 0;
    virtual void setHeaveInversion(int32_t value) = 0;
    virtual void setOnePpsEdge(int32_t value) = 0;

    // The live system information (null when the sonar sent none) and the store's change count.
    virtual SystemInfoSnapshot liveSystemInfo() const = 0;
    virtual int32_t systemInfoChangeCount() const = 0;

    // One command for the sonar (CommandSet) on the commandBus.
    virtual void postCommand(uint16_t type, uint8_t subsystem, uint8_t channel, std::span<const uint8_t> body) = 0;

    bool commandLinkUp() const { return (commandLinkWord() & 1) != 0; }
};

}  // namespace qv
