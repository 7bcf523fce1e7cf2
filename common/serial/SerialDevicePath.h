#pragma once
// Where a COM port lives on this computer. COM n is the device whose path is the configured
// prefix followed by n - 1 ("/dev/ttyS" by default, so COM1 is /dev/ttyS0; "/dev/ttyUSB"
// maps COM1 to the first USB adapter). The program's settings loader sets the prefix.

#include <optional>
#include <string>
#include <string_view>

namespace qv::settings {
class Profile;
}

namespace qv {

inline constexpr const char* kDefaultSerialDevicePrefix = "/dev/ttyS";
inline constexpr int kMaxComPort = 255;

std::string serialDevicePrefix();
// An empty prefix restores the default. Thread-safe.
void setSerialDevicePrefix(std::string prefix);

// The prefix in the settings profile: section "SerialPorts", key "DevicePrefix" (default
// "/dev/ttyS"). Loading applies it; saving writes the one in force. The mapping belongs to
// the computer, not to one program: every program of the process sees the same devices.
void loadSerialDeviceSettings(const settings::Profile& profile);
void saveSerialDeviceSettings(const settings::Profile& profile);

// The port number of a name "COMn" (any letter case, n 1..255), else none.
std::optional<int> comPortNumber(std::string_view portName);

// The device path of COM n, or none when n lies outside 1..255.
std::optional<std::string> serialDevicePath(int comPort);

}  // namespace qv
