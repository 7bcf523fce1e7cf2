/*
 * Checks the way from a COM name to a device path: the name gives a number from 1 to 255, and the
 * number less one is appended to a prefix. That prefix is shared by the whole process and can be
 * loaded from and saved to a profile, so tests that change it put the default back by setting an
 * empty one.
 */
#include <gtest/gtest.h>

#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

TEST(SerialDevicePath, ComNumbersParseOnlyInRange) {
    struct Case { const char* name; int port; };
    const Case cases[] = {
        {"COM1", 1}, {"com12", 12}, {"COM255", 255}, {"COM0001", 1},
        {"COM0", 0}, {"COM256", 0}, {"COM", 0}, {"COM1a", 0}, {"LPT1", 0},
        {"COM99999999999999999999", 0}, {"COM-1", 0}, {"COM 1", 0},
    };
    for (const auto& c : cases) {
        auto n = comPortNumber(c.name);
        // A name that gives no number is folded into 0, the table's mark for a refusal.
        EXPECT_EQ(n.value_or(0), c.port) << c.name;
    }
}

TEST(SerialDevicePath, PortNumberMapsThroughThePrefix) {
    EXPECT_EQ(serialDevicePath(1).value(), "/dev/ttyS0");
    EXPECT_EQ(serialDevicePath(12).value(), "/dev/ttyS11");
    EXPECT_FALSE(serialDevicePath(0));
    EXPECT_FALSE(serialDevicePath(256));
    setSerialDevicePrefix("/dev/ttyUSB");
    EXPECT_EQ(serialDevicePath(2).value(), "/dev/ttyUSB1");
    setSerialDevicePrefix("");
    EXPECT_EQ(serialDevicePrefix(), "/dev/ttyS");
}

class SerialDeviceSettingsTest : public test::TempDirTest {
protected:
    void SetUp() override { profile.setApplicationProfile(tmp.file("settings.ini")); }
    // Without this, a prefix set here would leak into later tests in the same process.
    void TearDown() override { setSerialDevicePrefix(""); }
    settings::Profile profile;
};

TEST_F(SerialDeviceSettingsTest, PrefixComesFromTheProfile) {
    loadSerialDeviceSettings(profile);
    EXPECT_EQ(serialDevicePrefix(), "/dev/ttyS");
    settings::ProfileSection(profile, "SerialPorts").writeString("DevicePrefix", "/dev/ttyUSB");
    loadSerialDeviceSettings(profile);
    EXPECT_EQ(serialDevicePath(3).value(), "/dev/ttyUSB2");
    setSerialDevicePrefix("/dev/ttyACM");
    saveSerialDeviceSettings(profile);
    // Back to the default first, so that the ttyACM prefix seen below can only have come from the
    // saved profile.
    setSerialDevicePrefix("");
    loadSerialDeviceSettings(profile);
    EXPECT_EQ(serialDevicePrefix(), "/dev/ttyACM");
}

}  // namespace
}  // namespace qv
