#pragma once
// Where the COM ports of this computer live ("DevicePrefix" in section "SerialPorts"), loaded
// and saved with the other settings, before the navigation input opens its ports.

#include "common/serial/SerialDevicePath.h"
#include "core/app/COkarn2App.h"
#include "core/config/Subsystem.h"

namespace qv {

class SerialDeviceSettings final : public config::Subsystem {
public:
    explicit SerialDeviceSettings(const COkarn2App& app) : app_(app) {}
    void loadSettings() override { loadSerialDeviceSettings(app_.profile()); }
    void saveSettings() override { saveSerialDeviceSettings(app_.profile()); }

private:
    const COkarn2App& app_;
};

}  // namespace qv
