/*
 * Checks how the navigation settings are loaded from a profile file and saved back to it. Each
 * test works on its own settings file in a temporary directory: put() plants single keys,
 * loadNavSettings fills a NavSettings from them, and saveNavSettings writes one out. keysInFile()
 * reads the saved text directly, so the order of the keys is checked without the profile code. The
 * cases cover defaults, ports and rates that are not accepted, the time port and a full round
 * trip.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "navigation/settings/NavSettingsProfile.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class NavSettingsProfileTest : public test::TempDirTest {
protected:
    void SetUp() override { file.setApplicationProfile(tmp.file("settings.ini")); }

    // Opens its own section object, so a test can write to any section whatever the shared profile
    // member is set to.
    void put(const char* section, const char* key, int value) {
        settings::ProfileSection ps(file, section);
        ps.writeInt(key, value);
    }
    // "Section/Key" of every key line of the file, in file order.
    std::vector<std::string> keysInFile() {
        std::istringstream in(test::TempDir::read(tmp.file("settings.ini")));
        std::vector<std::string> keys;
        std::string line, section;
        while (std::getline(in, line)) {
            // A carriage return is cut off first, because the section test below takes the last
            // character to be the closing bracket.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // "[Nav0]" has 6 characters, so the 4 from position 1 on give "Nav0". Key lines that
            // follow are listed under that name.
            if (line.size() > 2 && line.front() == '[') section = line.substr(1, line.size() - 2);
            else if (auto eq = line.find('='); eq != std::string::npos) keys.push_back(section + "/" + line.substr(0, eq));
        }
        return keys;
    }
    settings::Profile file;
    // Built from file, so it must stay declared after it.
    settings::ProfileSection profile{file};
};

TEST_F(NavSettingsProfileTest, DefaultsWithAnEmptyProfile) {
    NavSettings s;
    loadNavSettings(profile, s);
    for (const auto& e : s.ports) {
        EXPECT_EQ(e.baud, 4800);
        EXPECT_EQ(e.port, 0);
        EXPECT_EQ(e.enable, 0);
    }
    EXPECT_EQ(s.anyPortEnabled, 0);
    // One load moves each of the three counters to 1, even when the profile is empty.
    EXPECT_EQ(s.changeCount, 1);
    EXPECT_EQ(s.configuredChangeCount, 1);
    EXPECT_EQ(s.blockChangeCount, 1);
}

TEST_F(NavSettingsProfileTest, PortsAndRatesAreCheckedOnLoad) {
    struct Case { int enable, port, baud; int wantPort, wantEnable, wantBaud; };
    const Case cases[] = {
        {1, 3, 9600, 3, 1, 9600},
        {1, 256, 9600, 0, 0, 9600},   // out of range: no port, disabled
        {1, 0, 1200, 0, 0, 4800},     // rate outside the list
        {0, 5, 19200, 0, 0, 19200},   // port read only when enabled
        {1, 255, 14400, 255, 1, 14400},
    };
    for (const auto& c : cases) {
        put("Nav1", "Enable", c.enable);
        put("Nav1", "Port", c.port);
        put("Nav1", "Baud", c.baud);
        // A fresh object for each case, so that a port or rate from the case before cannot pass
        // for a loaded one.
        NavSettings s;
        loadNavSettings(profile, s);
        EXPECT_EQ(s.ports[1].port, c.wantPort) << c.port;
        EXPECT_EQ(s.ports[1].enable, c.wantEnable) << c.port;
        EXPECT_EQ(s.ports[1].baud, c.wantBaud) << c.port;
        // Nav1 is the only section written, so the overall flag must equal its enable value.
        EXPECT_EQ(s.anyPortEnabled, c.wantEnable) << c.port;
    }
}

TEST_F(NavSettingsProfileTest, TimePortHasNoEnableKey) {
    put("NavTime", "Port", 7);
    put("NavTime", "Enable", 0);  // ignored
    NavSettings s;
    loadNavSettings(profile, s);
    EXPECT_EQ(s.navTimePort().port, 7);
    // Enable follows from the port here: 1 for port 7 despite the stored 0, and 0 once the port is
    // 300.
    EXPECT_EQ(s.navTimePort().enable, 1);
    EXPECT_EQ(s.anyPortEnabled, 1);
    put("NavTime", "Port", 300);
    // Loads into the same object, so the port 7 from the first load has to be cleared, not just
    // left unset.
    loadNavSettings(profile, s);
    EXPECT_EQ(s.navTimePort().port, 0);
    EXPECT_EQ(s.navTimePort().enable, 0);
    EXPECT_EQ(s.changeCount, 2);
}

TEST_F(NavSettingsProfileTest, SaveWritesInOrderAndLoadsBack) {
    NavSettings s;
    // These offsets are exact in binary floating point, so they can be compared for equality after
    // the trip through text.
    s.configuredOffsets[kOffsetAft] = 12.5f;
    s.configuredOffsets[kOffsetHeight] = -1.25f;
    s.configuredOffsets[kOffsetLatitude] = 0.5f;
    s.GXYasGGU = 1;
    // The values stand in the order baud, port, enable.
    s.ports[0] = {9600, 4, 1};
    s.ports[kNavTimePortIndex] = {38400, 9, 1};
    saveNavSettings(profile, s);
    const std::vector<std::string> order = {
        "Nav/XOffset", "Nav/YOffset", "Nav/LatOffset", "Nav/LonOffset", "Nav/DepthOffset",
        "Nav/HeadingOffset", "Nav/PitchOffset", "Nav/RollOffset", "Nav/YawOffset",
        "Nav/AftOffset", "Nav/StarboardOffset", "Nav/HeightOffset", "Nav/GXYasGGU",
        "Nav0/Baud", "Nav0/Port", "Nav0/Enable", "Nav1/Baud", "Nav1/Port", "Nav1/Enable",
        "Nav2/Baud", "Nav2/Port", "Nav2/Enable", "NavTime/Baud", "NavTime/Port"};
    EXPECT_EQ(keysInFile(), order);

    NavSettings back;
    loadNavSettings(profile, back);
    EXPECT_EQ(back.configuredOffsets, s.configuredOffsets);
    // A load also puts the configured offsets in force as the active ones.
    EXPECT_EQ(back.activeOffsets, s.configuredOffsets);
    EXPECT_EQ(back.GXYasGGU, 1);
    EXPECT_EQ(back.ports[0].port, 4);
    EXPECT_EQ(back.ports[0].baud, 9600);
    EXPECT_EQ(back.navTimePort().port, 9);
    EXPECT_EQ(back.anyPortEnabled, 1);
}

}  // namespace
}  // namespace qv
