#pragma once
// What the sonar configuration dialogs (installed array, heave, one-PPS, ports) reach beyond
// the sonar facade's window access: the command link's state, the live system information, and
// single commands on the commandBus. The program's implementation reads the sonar facade, the
// network manager and the system-information store (SonarOptionsOfProgram); tests plug in a
// recording one.

#include <cstdint>
#include <span>

#include "core/sonarif/SonarAccess.h"
#include "display/sysinfo/SystemInfoStore.h"

namespace qv {

class SonarOptionAccess : public SonarAccess {
public:
    // The command link's state word: odd while the link is connected.
    virtual int32_t commandLinkWord() const = 0;

    // The live system information (null when the sonar sent none) and the store's change count.
    virtual SystemInfoSnapshot liveSystemInfo() const = 0;
    virtual int32_t systemInfoChangeCount() const = 0;

    // One command for the sonar on the commandBus, after the record changes made before it
    // (the facade sends what was asked first): SonarCommandsAfterChanges::post, the same
    // arguments in the same order.
    virtual void post(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                      std::span<const uint8_t> body) = 0;

    bool commandLinkUp() const { return (commandLinkWord() & 1) != 0; }
};

}  // namespace qv
