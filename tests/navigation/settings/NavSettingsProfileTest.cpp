#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "navigation/settings/NavSettingsProfile.h"

namespace qv {
namespace {

// A profile in memory with the section accessor's calls; records the write order.
class MemoryProfile {
public:
    void setSection(const std::string& s) { section_ = s; }
    int readInt(const std::string& key, int def) const {
        auto it = values_.find({section_, key});
        return it == values_.end() ? def : std::stoi(it->second);
    }
    float readFloat(const std::string& key, float def) const {
        auto it = values_.find({section_, key});
        return it == values_.end() ? def : std::stof(it->second);
    }
    void writeInt(const std::string& key, int v) { put(key, std::to_string(v)); }
    void writeFloat(const std::string& key, float v) { put(key, std::to_string(v)); }
    void put(const std::string& key, const std::string& v) {
        values_[{section_, key}] = v;
        written.push_back(section_ + "/" + key);
    }

    std::vector<std::string> written;

private:
    std::string section_;
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

TEST(NavSettingsProfile, DefaultsWithAnEmptyProfile) {
    MemoryProfile p;
    NavSettings s;
    loadNavSettings(p, s);
    for (const auto& e : s.ports) {
        EXPECT_EQ(e.baud, 4800);
        EXPECT_EQ(e.port, 0);
        EXPECT_EQ(e.enable, 0);
    }
    EXPECT_EQ(s.anyPortEnabled, 0);
    EXPECT_EQ(s.changeCount, 1);
    EXPECT_EQ(s.configuredChangeCount, 1);
    EXPECT_EQ(s.blockChangeCount, 1);
}

TEST(NavSettingsProfile, PortsAndRatesAreCheckedOnLoad) {
    struct Case { int enable, port, baud; int wantPort, wantEnable, wantBaud; };
    const Case cases[] = {
        {1, 3, 9600, 3, 1, 9600},
        {1, 256, 9600, 0, 0, 9600},   // out of range: no port, disabled
        {1, 0, 1200, 0, 0, 4800},     // rate outside the list
        {0, 5, 19200, 0, 0, 19200},   // port read only when enabled
        {1, 255, 14400, 255, 1, 14400},
    };
    for (const auto& c : cases) {
        MemoryProfile p;
        p.setSection("Nav1");
        p.writeInt("Enable", c.enable);
        p.writeInt("Port", c.port);
        p.writeInt("Baud", c.baud);
        NavSettings s;
        loadNavSettings(p, s);
        EXPECT_EQ(s.ports[1].port, c.wantPort) << c.port;
        EXPECT_EQ(s.ports[1].enable, c.wantEnable) << c.port;
        EXPECT_EQ(s.ports[1].baud, c.wantBaud) << c.port;
        EXPECT_EQ(s.anyPortEnabled, c.wantEnable) << c.port;
    }
}

TEST(NavSettingsProfile, TimePortHasNoEnableKey) {
    MemoryProfile p;
    p.setSection("NavTime");
    p.writeInt("Port", 7);
    p.writeInt("Enable", 0);  // ignored
    NavSettings s;
    loadNavSettings(p, s);
    EXPECT_EQ(s.navTimePort().port, 7);
    EXPECT_EQ(s.navTimePort().enable, 1);
    EXPECT_EQ(s.anyPortEnabled, 1);
    p.setSection("NavTime");
    p.writeInt("Port", 300);
    loadNavSettings(p, s);
    EXPECT_EQ(s.navTimePort().port, 0);
    EXPECT_EQ(s.navTimePort().enable, 0);
    EXPECT_EQ(s.changeCount, 2);
}

TEST(NavSettingsProfile, SaveWritesInOrderAndLoadsBack) {
    NavSettings s;
    s.configuredOffsets[kOffsetAft] = 12.5f;
    s.configuredOffsets[kOffsetHeight] = -1.25f;
    s.configuredOffsets[kOffsetLatitude] = 0.5f;
    s.GXYasGGU = 1;
    s.ports[0] = {9600, 4, 1};
    s.ports[kNavTimePortIndex] = {38400, 9, 1};
    MemoryProfile p;
    saveNavSettings(p, s);
    const std::vector<std::string> order = {
        "Nav/XOffset", "Nav/YOffset", "Nav/LatOffset", "Nav/LonOffset", "Nav/DepthOffset",
        "Nav/HeadingOffset", "Nav/PitchOffset", "Nav/RollOffset", "Nav/YawOffset",
        "Nav/AftOffset", "Nav/StarboardOffset", "Nav/HeightOffset", "Nav/GXYasGGU",
        "Nav0/Baud", "Nav0/Port", "Nav0/Enable", "Nav1/Baud", "Nav1/Port", "Nav1/Enable",
        "Nav2/Baud", "Nav2/Port", "Nav2/Enable", "NavTime/Baud", "NavTime/Port"};
    EXPECT_EQ(p.written, order);

    NavSettings back;
    loadNavSettings(p, back);
    EXPECT_EQ(back.configuredOffsets, s.configuredOffsets);
    EXPECT_EQ(back.activeOffsets, s.configuredOffsets);
    EXPECT_EQ(back.GXYasGGU, 1);
    EXPECT_EQ(back.ports[0].port, 4);
    EXPECT_EQ(back.ports[0].baud, 9600);
    EXPECT_EQ(back.navTimePort().port, 9);
    EXPECT_EQ(back.anyPortEnabled, 1);
}

}  // namespace
}  // namespace qv
