#pragma once
// What the remote serial bridges need of the sonar links: whether the sonar command link is
// connected, the program time, and the way to the sonar's serial ports
// (NetworkManager::postSerialToSonar).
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
    // Posts the bytes of one read (SerialDataMessage) or a break (SerialBreakMessage) for the
    // sonar's serial port `port`; 0 when queued. The caller keeps its body.
    virtual int postSerial(uint16_t type, uint8_t port, std::span<const uint8_t> body) = 0;
};

class NetworkSonarSerialPath final : public SonarSerialPath {
public:
    // Both must outlive the path.
    NetworkSonarSerialPath(NetworkManager& network, ProgramClock& clock) : network_(network), clock_(clock) {}
    bool commandLinkUp() const override;
    TimeStamp programTime() override;
    int postSerial(uint16_t type, uint8_t port, std::span<const uint8_t> body) override;

private:
    NetworkManager& network_;
    ProgramClock& clock_;
};

}  // namespace qv
