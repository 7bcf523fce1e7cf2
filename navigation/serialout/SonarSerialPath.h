#pragma once
// What the remote serial bridges need of the sonar links: whether the sonar command link is
// connected, the program time, and the way to the sonar (NetworkManager::postSonarCommand).
// The program's wiring gives the network manager's; tests give their own.

#include <cstdint>
#include <span>

#include "core/clock/TimeStamp.h"

namespace qv {

class NetworkManager;
class ProgramClock;

class SonarSerialPath {
public:
    virtual ~SonarSerialPath() = default;
    virtual bool commandLinkUp() const = 0;
    virtual TimeStamp programTime() = 0;
    // Frames the body with a new header (session 250) and posts it on the commandBus; 0 when
    // queued. The caller keeps its body.
    virtual int postSonarCommand(std::span<const uint8_t> body, uint16_t type, uint8_t channel, uint8_t commandType,
                                 uint8_t subsystem, int32_t source) = 0;
};

class NetworkSonarSerialPath final : public SonarSerialPath {
public:
    // Both must outlive the path.
    NetworkSonarSerialPath(NetworkManager& network, ProgramClock& clock) : network_(network), clock_(clock) {}
    bool commandLinkUp() const override;
    TimeStamp programTime() override;
    int postSonarCommand(std::span<const uint8_t> body, uint16_t type, uint8_t channel, uint8_t commandType,
                         uint8_t subsystem, int32_t source) override;

private:
    NetworkManager& network_;
    ProgramClock& clock_;
};

}  // namespace qv
