/*
 * Checks how the general settings store loads, corrects, hands on and saves its values. A load
 * puts the file's text through a rule for each key, lets the system type in app replace some
 * results, and passes the time source and the clock permission to the fixture's timeSyncSettings
 * and timeSync. The stores of one test share those objects, and app.systemType has to be set
 * before the load it should affect. Tests either compare the loaded fields or save and read the
 * raw text back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/settings/GeneralSettings.h"
#include "tests/core/settings/SettingsFixture.h"

namespace qv {
namespace {

class GeneralSettingsTest : public test::SettingsFixture {
protected:
    // A key that is not in the file comes back as "<absent>", so a missing key can be told from
    // one with an empty value.
    std::string general(const char* key) { return fileValue("General", key); }
};

TEST_F(GeneralSettingsTest, EmptyFileLoadsTheDefaults) {
    app.systemType = SystemType{0};
    GeneralSettings g{app, &timeSync, &timeSyncSettings};
    EXPECT_EQ(g.CableCounterParser, 2) << "initial parser before any load";
    g.start();
    EXPECT_FLOAT_EQ(g.WaterSoundSpeed, 1500.0f);
    EXPECT_FLOAT_EQ(g.SedimentSoundSpeed, 1500.0f);
    EXPECT_EQ(g.TargetWindow, 200);
    EXPECT_EQ(g.CoverageMapping, 1);
    EXPECT_EQ(g.CoverageHeadingSource, 0);
    EXPECT_EQ(g.TimeSyncSource, 1);
    EXPECT_EQ(g.FishType, -1);
    EXPECT_EQ(g.PressureSource, 1);
    EXPECT_EQ(g.DepthSource, 1);
    EXPECT_EQ(g.KPBaud, 9600);
    EXPECT_EQ(g.CableCounterBaud, 9600);
    EXPECT_EQ(g.USBLBaud, 9600);
    EXPECT_EQ(g.CableCounterParser, 2);
    EXPECT_FLOAT_EQ(g.CatenaryFactor, 1.0f);
    EXPECT_EQ(g.MotionTolerantProcessing, 1);
    EXPECT_EQ(g.TrackSource, 2);
    EXPECT_EQ(timeSync.getAllowSetClock(), 0);
    EXPECT_EQ(g.changeCount, 1);
    EXPECT_EQ(g.flags, GeneralSettings::kStarted | GeneralSettings::kLoaded);
    // A repeated start must not load again: that would count a second change and replace edits
    // made in between with the file's values.
    g.start();
    EXPECT_EQ(g.changeCount, 1) << "start runs once";
}

TEST_F(GeneralSettingsTest, LoadAppliesTheRulesOfEachKey) {
    struct Case {
        const char* key;
        const char* text;
        // double holds int32_t, uint8_t and float values exactly, so fields of all three types fit
        // one table.
        std::function<double(GeneralSettings&)> field;
        double expected;
    };
    // Takes a pointer to a member and returns a reader bound to it, so a table row can name a
    // field before any store exists.
    auto i = [](std::atomic<int32_t> GeneralSettings::*f) {
        return [f](GeneralSettings& g) { return double((g.*f).load()); };
    };
    auto b = [](std::atomic<uint8_t> GeneralSettings::*f) {
        return [f](GeneralSettings& g) { return double((g.*f).load()); };
    };
    // Inside the lambda, f is the parameter and hides the outer name; the table below calls the
    // outer one.
    auto f = [](std::atomic<float> GeneralSettings::*f) {
        return [f](GeneralSettings& g) { return double((g.*f).load()); };
    };
    // The rules differ in what they do with a bad value. The water speed is clamped, 1390 to 1400
    // and 1800 to 1700, but nan gives the default 1500. MarkNumber, the baud rates and
    // CatenaryFactor fall back to a default: 1048500 is already too high and gives 0, and both 1.5
    // and -0.1 give 1. ExpandedSerialOptions turns 2 into 0, while BottleTempDisplay takes 5 as 1.
    const Case cases[] = {
        {"WaterSoundSpeed", "1390", f(&GeneralSettings::WaterSoundSpeed), 1400},
        {"WaterSoundSpeed", "1800", f(&GeneralSettings::WaterSoundSpeed), 1700},
        {"WaterSoundSpeed", "1480.5", f(&GeneralSettings::WaterSoundSpeed), 1480.5},
        {"WaterSoundSpeed", "nan", f(&GeneralSettings::WaterSoundSpeed), 1500},
        {"MarkNumber", "1048499", i(&GeneralSettings::MarkNumber), 1048499},
        {"MarkNumber", "1048500", i(&GeneralSettings::MarkNumber), 0},
        {"MarkNumber", "-1", i(&GeneralSettings::MarkNumber), 0},
        {"MarkNumber", "77", i(&GeneralSettings::lastMarkNumber), 77},
        {"SBTopsideType", "2", i(&GeneralSettings::SBTopsideType), 2},
        {"SBTopsideType", "3", i(&GeneralSettings::SBTopsideType), 0},
        {"SBTopsideType", "-1", i(&GeneralSettings::SBTopsideType), 0},
        {"TimeSyncSource", "4", i(&GeneralSettings::TimeSyncSource), 4},
        {"TimeSyncSource", "0", i(&GeneralSettings::TimeSyncSource), 1},
        {"TimeSyncSource", "5", i(&GeneralSettings::TimeSyncSource), 1},
        {"ExpandedSerialOptions", "1", i(&GeneralSettings::ExpandedSerialOptions), 1},
        {"ExpandedSerialOptions", "2", i(&GeneralSettings::ExpandedSerialOptions), 0},
        {"KPBaud", "115200", i(&GeneralSettings::KPBaud), 115200},
        {"KPBaud", "1234", i(&GeneralSettings::KPBaud), 9600},
        {"CableCounterBaud", "2400", i(&GeneralSettings::CableCounterBaud), 2400},
        {"USBLBaud", "0", i(&GeneralSettings::USBLBaud), 9600},
        {"CatenaryFactor", "0.25", f(&GeneralSettings::CatenaryFactor), 0.25},
        {"CatenaryFactor", "1.5", f(&GeneralSettings::CatenaryFactor), 1},
        {"CatenaryFactor", "-0.1", f(&GeneralSettings::CatenaryFactor), 1},
        {"MotionTolerantProcessing", "0", i(&GeneralSettings::MotionTolerantProcessing), 0},
        {"MotionTolerantProcessing", "3", i(&GeneralSettings::MotionTolerantProcessing), 1},
        {"BottleTempDisplay", "5", b(&GeneralSettings::BottleTempDisplay), 1},
        {"BathyInterferometryDisplayScaling", "7",
         b(&GeneralSettings::BathyInterferometryDisplayScaling), 1},
        {"HeaveSensorStarboardOffset", "0.75", f(&GeneralSettings::HeaveSensorStarboardOffset),
         0.75},
        {"FishType", "abc", i(&GeneralSettings::FishType), -1},
    };
    app.systemType = SystemType{5};  // a type that leaves these keys to their rules
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        // One key per file, so a failing row points to one rule.
        useFile(std::string("[General]\n") + c.key + "=" + c.text + "\n");
        GeneralSettings g{app, &timeSync, &timeSyncSettings};
        g.loadSettings();
        EXPECT_NEAR(c.field(g), c.expected, 1e-3);
    }
}

// The same file loaded by different system types.
TEST_F(GeneralSettingsTest, SystemTypeOverridesOnLoad) {
    // The values differ from what a type puts in their place: 1600 against 1480 shows whether the
    // sediment speed was replaced by the water speed. TimeSetAllowed is left out, so a 1 in the
    // tsa column comes from the type.
    const std::string file =
        "[General]\nWaterSoundSpeed=1480\nSedimentSoundSpeed=1600\nTrackSource=2\n"
        "AltitudeOverride=1\nSpeedOverride=1\nCoverageMapping=1\nTargetLogging=1\n"
        "RemoteDiagnostic=1\nHalvernPort=5\nManualBottom=3\nManualSpeed=4\nManualDepth=5\n"
        "ManualLayback=6\nPressureSource=1\nTimeSyncSource=1\n";
    // altitudeOverride is also the expected SpeedOverride, as the two go together in these rows.
    // manualBottom is what the file's 3 becomes, which is 0 for type 29.
    struct Expect {
        int type;
        int trackSource, altitudeOverride, coverageMapping, targetLogging, remoteDiagnostic,
            halvernPort, pressureSource, timeSync, timeSetAllowed;
        float water, sediment, manualBottom;
    };
    // clang-format off
    const Expect cases[] = {
        // type  trk alt cov tgt rdg hal prs tsy tsa  water     sediment  manual
        {0, 2, 1, 1, 1, 1, 5, 1, 1, 0, 1480, 1480, 3},
        {5, 0, 0, 1, 1, 1, 5, 1, 1, 0, 1480, 1600, 3},
        {48, 0, 0, 1, 1, 1, 5, 1, 1, 0, 1480, 1600, 3},  // track source 2 not kept
        {49, 0, 0, 0, 0, 1, 5, 1, 1, 0, 1480, 1600, 3},
        {64, 0, 0, 0, 0, 1, 5, 1, 1, 0, 1480, 1600, 3},
        {69, 2, 1, 1, 1, 0, 0, 1, 1, 1, 1480, 1480, 3},
        {13, 2, 1, 1, 1, 1, 0, 1, 1, 0, 1480, 1480, 3},
        {18, 2, 1, 1, 1, 1, 5, 1, 1, 0, 1435.608f, 1435.608f, 3},
        {27, 2, 1, 1, 1, 0, 0, 1, 3, 1, 1480, 1480, 3},
        {29, 2, 0, 0, 0, 1, 5, 1, 1, 0, 1480, 1480, 0},
        {52, 2, 1, 1, 1, 0, 0, 1, 1, 1, 1480, 1480, 3},
        {54, 2, 1, 0, 0, 0, 0, 1, 1, 0, 1480, 1480, 3},
        {62, 2, 0, 1, 1, 0, 0, 2, 1, 0, 1480, 1480, 3},
        {72, 2, 1, 1, 1, 0, 0, 1, 1, 0, 1480, 1480, 3},
        {75, 2, 1, 1, 1, 0, 0, 1, 1, 0, 1480, 1480, 3},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        useFile(file);
        app.systemType = SystemType{c.type};
        // timeSync and timeSyncSettings live through all the rows, so each load has to write them
        // again. Type 69 leaves the clock permission at 1, and type 13, which comes next, must
        // bring it back to 0. The time source likewise goes from 3 at type 27 to 1 at type 29.
        GeneralSettings g{app, &timeSync, &timeSyncSettings};
        g.loadSettings();
        EXPECT_EQ(g.TrackSource, c.trackSource);
        EXPECT_EQ(g.AltitudeOverride, c.altitudeOverride);
        EXPECT_EQ(g.SpeedOverride, c.altitudeOverride);
        EXPECT_EQ(g.CoverageMapping, c.coverageMapping);
        EXPECT_EQ(g.TargetLogging, c.targetLogging);
        EXPECT_EQ(g.RemoteDiagnostic, c.remoteDiagnostic);
        EXPECT_EQ(g.HalvernPort, c.halvernPort);
        EXPECT_EQ(g.PressureSource, c.pressureSource);
        EXPECT_EQ(g.TimeSyncSource, c.timeSync);
        EXPECT_EQ(timeSyncSettings.source(), c.timeSync) << "the time synchronisation follows";
        EXPECT_EQ(timeSync.getAllowSetClock(), c.timeSetAllowed);
        // Type 18 puts 1435.608 in place of the file's 1480, and its sediment speed follows. Types
        // 5, 48, 49 and 64 keep the file's own sediment speed.
        EXPECT_FLOAT_EQ(g.WaterSoundSpeed, c.water);
        EXPECT_FLOAT_EQ(g.SedimentSoundSpeed, c.sediment);
        EXPECT_FLOAT_EQ(g.ManualBottom, c.manualBottom);
        EXPECT_FLOAT_EQ(g.ManualDepth, c.type == 29 ? 0 : 5);
        // The file has no such key; 1 is what type 72 uses in its absence.
        EXPECT_EQ(g.noTrackBottomGantorController, c.type == 72 ? 1 : 0);
    }
}

TEST_F(GeneralSettingsTest, KeysOnlySomeTypesRead) {
    app.systemType = SystemType{62};
    GeneralSettings nerrin{app, &timeSync, &timeSyncSettings};
    // There is no settings file yet, so this load shows the type's own default, where type 0 has
    // 0.
    nerrin.loadSettings();
    EXPECT_EQ(nerrin.CoverageHeadingSource, 2) << "its default";
    useFile("[General]\nCoverageHeadingSource=1\nTrackSource=1\nnoTrackBottomGantorController=0\n");
    // Calling loadSettings again rereads the file, unlike a second start or a getter on a loaded
    // store.
    nerrin.loadSettings();
    EXPECT_EQ(nerrin.CoverageHeadingSource, 1);

    // The file written above stays in use. Its TrackSource=1 is kept here, although type 48 turns
    // a 2 into 0.
    for (int type : {48, 68}) {
        app.systemType = SystemType{type};
        GeneralSettings g{app, &timeSync, &timeSyncSettings};
        g.loadSettings();
        EXPECT_EQ(g.TrackSource, 1) << type;
    }
    // Still the same file: the TrackSource=1 that types 48 and 68 keep comes out as 0 for this
    // type.
    app.systemType = SystemType{73};
    GeneralSettings gantor{app, &timeSync, &timeSyncSettings};
    gantor.loadSettings();
    EXPECT_EQ(gantor.noTrackBottomGantorController, 0);
    EXPECT_EQ(gantor.TrackSource, 0) << "only 0 or 2 kept";
}

TEST_F(GeneralSettingsTest, SaveAndLoadRoundTrip) {
    app.systemType = SystemType{18};
    GeneralSettings a{app, &timeSync, &timeSyncSettings};
    // Saving a store that was not loaded would put its initial values over the user's own, so the
    // call must not even create the file.
    a.saveSettings();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is saved before a load";
    a.loadSettings();
    // This edit does not survive the next load, unlike the others below.
    a.SedimentSoundSpeed = 1555.5f;
    a.MarkNumber = 1234;
    a.KPBaud = 38400;
    a.KARVExternalTopside[2] = 1;
    a.ManualCableOut = 12.25f;
    a.TimeSyncSource = 4;
    a.FishType = 3;
    a.arrayOffset = 0.5f;
    a.pressureSensorOffset = 1.25f;
    a.BottleTempDisplay = 1;
    // The permission lives in timeSync, not in the store; the save fetches it from there and
    // writes it as TimeSetAllowed.
    timeSync.setAllowSetClock(true);
    a.markChanged();
    a.saveSettings();
    // 1435.608 has no exact float; the nearest one prints as 1435.608032 with six decimals.
    EXPECT_EQ(general("WaterSoundSpeed"), "1435.608032");
    EXPECT_EQ(general("HeaveSensorStarboardOffset"), "0.000000");
    EXPECT_EQ(general("arrayOffset"), "0.500000");
    EXPECT_EQ(general("TimeSetAllowed"), "1");
    EXPECT_EQ(general("noTrackBottomGantorController"), "<absent>");

    GeneralSettings b{app, &timeSync, &timeSyncSettings};
    b.loadSettings();
    EXPECT_FLOAT_EQ(b.SedimentSoundSpeed, 1435.608f) << "type 18 takes the water speed";
    EXPECT_EQ(b.MarkNumber, 1234);
    EXPECT_EQ(b.lastMarkNumber, 1234);
    EXPECT_EQ(b.KPBaud, 38400);
    EXPECT_EQ(b.KARVExternalTopside[2], 1);
    EXPECT_FLOAT_EQ(b.ManualCableOut, 12.25f);
    EXPECT_EQ(b.TimeSyncSource, 4);
    EXPECT_EQ(b.FishType, 3);
    EXPECT_FLOAT_EQ(b.arrayOffset, 0.5f);
    EXPECT_FLOAT_EQ(b.pressureSensorOffset, 1.25f);
    EXPECT_EQ(b.BottleTempDisplay, 1);
    // timeSync is shared with the first store and already held 1. The check still means something,
    // because a type 18 load sets it to 0 when the file lacks the key.
    EXPECT_EQ(timeSync.getAllowSetClock(), 1);
}

TEST_F(GeneralSettingsTest, TypeSpecificKeysAreSavedOnlyForTheirTypes) {
    for (int type : {0, 18, 72}) {
        SCOPED_TRACE(type);
        // Without this, arrayOffset saved for type 18 could still be in the file when type 72 is
        // checked.
        std::filesystem::remove(path);
        app.systemType = SystemType{type};
        GeneralSettings g{app, &timeSync, &timeSyncSettings};
        g.loadSettings();
        g.saveSettings();
        // Both sides are bool, so one line demands the key for type 18 and its absence for the
        // other types.
        EXPECT_EQ(general("arrayOffset") != "<absent>", type == 18);
        EXPECT_EQ(general("pressureSensorOffset") != "<absent>", type == 18);
        EXPECT_EQ(general("noTrackBottomGantorController"), type == 72 ? "1" : "<absent>");
        EXPECT_EQ(general("BathyInterferometryDisplayScaling"), "<absent>") << "read only";
        EXPECT_EQ(general("MotionTolerantProcessing"), "1");
    }
}

// The parser choice must survive any number of save and load cycles.
TEST_F(GeneralSettingsTest, CableCounterParserIsStableAcrossSaveAndLoad) {
    app.systemType = SystemType{0};
    struct Case {
        const char* inFile;
        int parser;
    };
    // File numbers and parser numbers are different scales: 0 and 1 load two higher, while 3, 5
    // and 9 load one higher. The step comes from the file value 2, which is not a choice.
    const Case cases[] = {{"0", 2}, {"1", 3}, {"3", 4}, {"5", 6}, {"9", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inFile);
        useFile(std::string("[General]\nCableCounterParser=") + c.inFile + "\n");
        // A new store in each cycle has to take its parser from the file. Saving the parser number
        // itself would drift: file 1 loads as 3, and a saved 3 would load as 4 in the next cycle.
        for (int cycle = 0; cycle < 3; ++cycle) {
            GeneralSettings g{app, &timeSync, &timeSyncSettings};
            g.loadSettings();
            EXPECT_EQ(g.CableCounterParser, c.parser) << "cycle " << cycle;
            g.saveSettings();
            EXPECT_EQ(general("CableCounterParser"), c.inFile);
        }
    }
    // A page choosing parser 7 saves the choice that loads as 7 again.
    GeneralSettings g{app, &timeSync, &timeSyncSettings};
    g.loadSettings();
    g.CableCounterParser = 7;
    g.saveSettings();
    GeneralSettings again{app, &timeSync, &timeSyncSettings};
    again.loadSettings();
    EXPECT_EQ(again.CableCounterParser, 7);
    // A file value that is no choice leaves the parser as it was.
    useFile("[General]\nCableCounterParser=2\n");
    again.loadSettings();
    EXPECT_EQ(again.CableCounterParser, 7);
    // The 2 expected here is the parser a new store begins with, not the 2 in the file, which is
    // ignored as before.
    GeneralSettings fresh{app, &timeSync, &timeSyncSettings};
    fresh.start();
    EXPECT_EQ(fresh.CableCounterParser, 2);
}

TEST_F(GeneralSettingsTest, GettersLoadFirstAndSettersTakeOnlyValidValues) {
    app.systemType = SystemType{0};
    useFile("[General]\nWaterSoundSpeed=1520\nSedimentSoundSpeed=1700\n");
    GeneralSettings g{app, &timeSync, &timeSyncSettings};
    // Nothing has loaded the store yet, so the getter does it, and that load counts as the first
    // change.
    EXPECT_FLOAT_EQ(g.getWaterSoundSpeed(), 1520.0f);
    EXPECT_EQ(g.changeCount, 1);
    // Type 0 takes the water speed for the sediment as well, so the file's 1700 does not show.
    EXPECT_FLOAT_EQ(g.getSedimentSoundSpeed(), 1520.0f);
    EXPECT_EQ(g.changeCount, 1) << "no second load";

    // The setter ignores a value outside 1400..1700 where the load clamps it: 1390 leaves 1520
    // here, but becomes 1400 when it comes from the file.
    g.setWaterSoundSpeed(1390);
    g.setWaterSoundSpeed(1701);
    EXPECT_FLOAT_EQ(g.getWaterSoundSpeed(), 1520.0f);
    g.setWaterSoundSpeed(1400);
    EXPECT_FLOAT_EQ(g.getWaterSoundSpeed(), 1400.0f);
    g.setSedimentSoundSpeed(0);
    g.setSedimentSoundSpeed(-5);
    // Zero and negative speeds were ignored. The value is also still 1520 after the water speed
    // went to 1400, so the water setter does not carry over to the sediment as a type 0 load does.
    EXPECT_FLOAT_EQ(g.getSedimentSoundSpeed(), 1520.0f);
    // Modes run from 0 to 5; the values just outside on either side leave the mode at 0.
    g.setTrackerMode(6);
    g.setTrackerMode(-1);
    EXPECT_EQ(g.getTrackerMode(), 0);
    g.setTrackerMode(5);
    EXPECT_EQ(g.getTrackerMode(), 5);
    // The track source is stored without a range check, negative numbers included, though a load
    // replaces it for types such as 5.
    g.setTrackSource(-3);
    EXPECT_EQ(g.getTrackSource(), -3);
    EXPECT_EQ(g.changeCount, 1) << "setters leave the change count to markChanged";
}

TEST_F(GeneralSettingsTest, MarkChangedLoadsFirstAndTakesTheMarkNumber) {
    app.systemType = SystemType{0};
    useFile("[General]\nMarkNumber=10\n");
    GeneralSettings g{app, &timeSync, &timeSyncSettings};
    g.markChanged();
    EXPECT_EQ(g.changeCount, 2) << "load, then the change";
    EXPECT_EQ(g.lastMarkNumber, 10);
    g.MarkNumber = 11;
    g.markChanged();
    EXPECT_EQ(g.lastMarkNumber, 11);
    // A mark number at the limit is not taken over as the last one, so 11 stays. The change still
    // counts: one for the load and three for the calls make 4.
    g.MarkNumber = GeneralSettings::kMarkNumberLimit;
    g.markChanged();
    EXPECT_EQ(g.lastMarkNumber, 11);
    EXPECT_EQ(g.changeCount, 4);
    // Assigning the field changes this store alone; markChanged is what passes the 4 on to
    // timeSyncSettings.
    g.TimeSyncSource = 4;
    g.markChanged();
    EXPECT_EQ(timeSyncSettings.source(), 4) << "the time synchronisation follows a change";
}

}  // namespace
}  // namespace qv
