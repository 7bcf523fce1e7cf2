#pragma once
// The kilometre-point reader: one number per line on "KPPort" at "KPBaud", posted as a
// KpValueMessage (2101, subsystem 101, channel = the port) on the sonarInputBus while
// "KPParser" is 0; with any other parser nothing is posted. Empty lines count as lines that
// produced nothing.

#include "navigation/sensors/SerialSensorReader.h"

namespace qv {

class KPSerialReader final : public SerialSensorReader {
public:
    explicit KPSerialReader(Services services, ThreadMode mode = ThreadMode::Thread);
    ~KPSerialReader() override { stop(); }

private:
    int configuredPort() const override;
    int configuredBaud() const override;
    bool handleLine(std::string_view line) override;
};

}  // namespace qv
