#pragma once
// The cable-counter reader: reads the winch's payout meter on "CableCounterPort" at
// "CableCounterBaud" in the line format of the cable-counter parser code, and posts each
// reading as an AuxSensorValueMessage (2100, subsystem 101, channel = the port) on the
// sonarInputBus, from where the navigation merge takes the cable out into every ping.

#include "navigation/sensors/SerialSensorReader.h"

namespace qv {

class CableCounterSerialReader final : public SerialSensorReader {
public:
    // Starts its thread (Thread mode); the services must outlive the reader.
    explicit CableCounterSerialReader(Services services, ThreadMode mode = ThreadMode::Thread);
    ~CableCounterSerialReader() override { stop(); }

private:
    int configuredPort() const override;
    int configuredBaud() const override;
    bool handleLine(std::string_view line) override;
};

}  // namespace qv
