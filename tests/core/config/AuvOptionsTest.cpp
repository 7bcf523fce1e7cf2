/*
 * Drives the AUV options of the configuration manager from small option files and checks what
 * reaches the application object and a recording fake of the subsystems. Some tests call
 * applyAuvConfiguration, directly or through loadConfigurationFile, to set slots and start pings;
 * others call readAuvStartupOptions, which settles recording, bathymetry and file names. The base
 * fixture gave the manager the path of the option file, so a test has to write auvConfig.ini
 * before its call.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/config/AuvOptions.h"
#include "tests/core/config/ConfigFixture.h"

namespace qv::config::test {
namespace {

// Keeps what the manager sends so that a test can compare it afterwards. Slot 0 is the sub-bottom,
// and slots 1 to 3 are the low, high and very high side-scans; at() throws for an index outside 0
// to 3 instead of touching other memory.
class FakeAuvTargets final : public AuvTargets {
public:
    std::vector<bool> switchedOff;  // alsoSaved of each call
    std::array<AuvSlotSettings, 4> slots{};
    uint32_t pingFlags = 0;  // as the facade's transmit state takes them

    void switchProcessingOff(bool alsoSaved) override { switchedOff.push_back(alsoSaved); }
    AuvSlotSettings slot(int index) const override { return slots.at(index); }
    void setSlot(int index, const AuvSlotSettings& s) override { slots.at(index) = s; }
    // Bits add up over calls, so low and high, bits 0 and 1, give 0b011, while a repeated bit
    // changes nothing.
    void startPinging(int flagBit) override { pingFlags |= 1u << flagBit; }
};

class AuvOptions : public ConfigTest {
protected:
    AuvOptions() {
        manager.setAuvTargets(&targets);
        app.auvType = 1;
        app.bathyFrequency = 2;
        // In a slot, rangeOrRate 1 means pingRate holds a range and 0 means it holds a rate: in
        // the cases below Range=50 gives {1, 50} and Rate=4 gives {0, 4}.
        for (auto& s : targets.slots) s = {1, 25.0f, {80.0f, 80.0f}};
    }
    FakeAuvTargets targets;
};

// startPing has the sub-bottom at index 0 and then the three side-scans, whereas pingFlags has
// bits for the side-scans alone. High and very high on therefore read {0, 0, 1, 1} and 0b110, and
// the sub-bottom alone reads {1, 0, 0, 0} and 0.
struct ApplyCase {
    const char* name;
    const char* file;  // nullptr: no option file
    std::array<uint8_t, 4> startPing;
    uint32_t pingFlags;
    AuvSlotSettings slot0;
    std::array<float, 3> sideRates;
    std::array<float, 3> sidePower;
};

TEST_F(AuvOptions, OptionFileRulesApplyToTheSlotsAfterEachLoad) {
    const ApplyCase cases[] = {
        {"no option file: only the sub-bottom level's default applies", nullptr,
         {0, 0, 0, 0}, 0, {1, 25.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"all three side-scans on: very high stays off",
         "[SIDESCAN_LOW]\nTransmitOn=1\n[SIDESCAN_HIGH]\nTransmitOn=1\n"
         "[SIDESCAN_VERY_HIGH]\nTransmitOn=1\n",
         {0, 1, 1, 0}, 0b011, {1, 25.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"one of low and high on: very high joins it",
         "[SIDESCAN_HIGH]\nTransmitOn=1\n[SIDESCAN_VERY_HIGH]\nTransmitOn=1\n",
         {0, 0, 1, 1}, 0b110, {1, 25.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"sub-bottom rate wins over range",
         "[SUB-BOTTOM]\nTransmitOn=1\nRate=4\nRange=50\nTransmitLevel=60\n",
         {1, 0, 0, 0}, 0, {0, 4.0f, {60.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"sub-bottom range without a rate", "[SUB-BOTTOM]\nRate=0\nRange=50\n",
         {0, 0, 0, 0}, 0, {1, 50.0f, {100.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"sub-bottom level out of range leaves the power",
         "[SUB-BOTTOM]\nTransmitLevel=150\n",
         {0, 0, 0, 0}, 0, {1, 25.0f, {80.0f, 80.0f}}, {25, 25, 25}, {80, 80, 80}},
        {"side-scan range and reduced level",
         "[SIDESCAN_LOW]\nRange=75\nTransmitLevel=40\n[SIDESCAN_VERY_HIGH]\nTransmitLevel=100\n",
         {0, 0, 0, 0}, 0, {1, 25.0f, {100.0f, 80.0f}}, {75, 25, 25}, {40, 80, 80}},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(tmp.file("auvConfig.ini"));
        if (c.file != nullptr) tmp.write("auvConfig.ini", c.file);
        // The cases share one fixture, so the slots go back to known values; a setting that must
        // leave the power alone, such as TransmitLevel=150, then shows as the old 80.
        for (auto& s : targets.slots) s = {1, 25.0f, {80.0f, 80.0f}};
        // No case expects 9, so an entry the call fails to write shows up.
        app.auvStartPing = {9, 9, 9, 9};
        targets.pingFlags = 0;
        app.setProfileName(tmp.file("Last.Okg"));

        manager.applyAuvConfiguration();

        EXPECT_EQ(app.auvStartPing, c.startPing);
        EXPECT_EQ(targets.pingFlags, c.pingFlags);
        EXPECT_EQ(targets.slots[0].rangeOrRate, c.slot0.rangeOrRate);
        EXPECT_FLOAT_EQ(targets.slots[0].pingRate, c.slot0.pingRate);
        EXPECT_EQ(targets.slots[0].pulsePower, c.slot0.pulsePower);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(targets.slots[i + 1].rangeOrRate, 1) << i;
            EXPECT_FLOAT_EQ(targets.slots[i + 1].pingRate, c.sideRates[i]) << i;
            EXPECT_FLOAT_EQ(targets.slots[i + 1].pulsePower[0], c.sidePower[i]) << i;
            EXPECT_FLOAT_EQ(targets.slots[i + 1].pulsePower[1], c.sidePower[i]) << i;
        }
        EXPECT_TRUE(targets.switchedOff.empty());
        EXPECT_EQ(app.profileName(), tmp.file("Last.Okg"));
    }
}

TEST_F(AuvOptions, DisableBathymetrySwitchesOnlyTheProcessingOff) {
    tmp.write("auvConfig.ini", "[Main]\nDisableBathymetry=1\n");
    manager.applyAuvConfiguration();
    // The braces make a list with one element, false: one call, with alsoSaved false.
    EXPECT_EQ(targets.switchedOff, std::vector<bool>{false}) << "the saved mode stays";
    EXPECT_EQ(app.bathyFrequency, 2);
}

TEST_F(AuvOptions, LoadingAConfigurationOfAnAuvTypeAppliesTheOptions) {
    tmp.write("auvConfig.ini", "[SIDESCAN_LOW]\nTransmitOn=1\n");
    manager.loadConfigurationFile(tmp.file("Defaults.Okg"));
    EXPECT_EQ(targets.pingFlags, 1u);
}

TEST_F(AuvOptions, StartUpOptionsRecordAndDropBathymetry) {
    tmp.write("auvConfig.ini", "[Main]\nRecordWhenPinging=1\nNoBathymetry=1\n");
    manager.readAuvStartupOptions();

    EXPECT_EQ(app.recordWhenPinging.load(), 1);
    EXPECT_EQ(app.bathyFrequency, 0);
    // The fixture set temporary paths here, so these names prove that reading the start-up options
    // replaced both.
    EXPECT_EQ(app.defaultsFile(), ".\\QuorvaneDefaultsTesmirAUVV.Okg");
    EXPECT_EQ(app.lastUsedFile(), ".\\QuorvaneLastTesmirAUVV.Okg");
    EXPECT_EQ(targets.switchedOff, std::vector<bool>{true}) << "the processing and its saved mode";
}

TEST_F(AuvOptions, StartUpWithoutTheFileKeepsBathymetry) {
    manager.readAuvStartupOptions();
    EXPECT_EQ(app.recordWhenPinging.load(), 0);
    EXPECT_EQ(app.bathyFrequency, 2);
    EXPECT_TRUE(targets.switchedOff.empty());
}

}  // namespace
}  // namespace qv::config::test
