#pragma once
// The USBL reader: every line of the USBL positioning system on "USBLPort" at "USBLBaud" that
// begins with '$' goes to the sonar as an NmeaTextMessage (2002, subsystem 101, channel = the
// port, source class word 0x1103) on the commandBus; other lines produce nothing.

#include "navigation/sensors/SerialSensorReader.h"

namespace qv {

class USBLSerialReader final : public SerialSensorReader {
public:
    static constexpr uint8_t kUsblSourceSubClass = 17;

    // services.bus is the commandBus.
    explicit USBLSerialReader(Services services, ThreadMode mode = ThreadMode::Thread);
    ~USBLSerialReader() override { stop(); }

private:
    int configuredPort() const override;
    int configuredBaud() const override;
    bool handleLine(std::string_view line) override;
};

}  // namespace qv
