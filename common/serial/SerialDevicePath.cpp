/*
 * Turns a COM port name or number into a device path. The prefix is shared by the whole process
 * and guarded by one mutex; readers get a copy, so a later change does not touch a path already
 * built. Loading goes through setSerialDevicePrefix, so an empty stored value ends up as the
 * default too.
 */
#include "common/serial/SerialDevicePath.h"

#include <cctype>
#include <mutex>

#include "common/settings/ProfileSection.h"

namespace qv {

namespace {
std::mutex prefixMutex;
// Call with prefixMutex held: the reference is to the shared string itself.
std::string& prefixStorage() {
    static std::string prefix = kDefaultSerialDevicePrefix;
    return prefix;
}
}  // namespace

std::string serialDevicePrefix() {
    std::lock_guard lock(prefixMutex);
    return prefixStorage();
}

void setSerialDevicePrefix(std::string prefix) {
    std::lock_guard lock(prefixMutex);
    prefixStorage() = prefix.empty() ? std::string(kDefaultSerialDevicePrefix) : std::move(prefix);
}

void loadSerialDeviceSettings(const settings::Profile& profile) {
    settings::ProfileSection ps(profile, "SerialPorts");
    setSerialDevicePrefix(ps.readString("DevicePrefix", kDefaultSerialDevicePrefix));
}

void saveSerialDeviceSettings(const settings::Profile& profile) {
    settings::ProfileSection ps(profile, "SerialPorts");
    ps.writeString("DevicePrefix", serialDevicePrefix());
}

std::optional<int> comPortNumber(std::string_view portName) {
    if (portName.size() < 4) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "COM"[i]) return std::nullopt;
    }
    int n = 0;
    for (char c : portName.substr(3)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        if (n > kMaxComPort) return std::nullopt;  // also stops overflow on long digit runs
    }
    // "COM0" gets here with n = 0 and is refused; "COM007" passes as 7.
    if (n < 1) return std::nullopt;
    return n;
}

std::optional<std::string> serialDevicePath(int comPort) {
    if (comPort < 1 || comPort > kMaxComPort) return std::nullopt;
    // COM3 with the prefix /dev/ttyS gives /dev/ttyS2.
    return serialDevicePrefix() + std::to_string(comPort - 1);
}

}  // namespace qv
