// Loading and saving the sonar settings through the facade.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonarif/SonarIF.h"
#include "core/sonarif/SonarSlotRules.h"
#include "core/settings/GeneralSettings.h"
#include "common/survey/ActiveSurveySource.h"
#include "common/survey/SurveyUnits.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

// Answers with whatever record a test has put in the survey field, where an empty optional stands
// for no active survey. SonarIF is given a pointer to it, so a test can change the record between
// one load and the next.
class FakeSurveys : public ActiveSurveySource {
public:
    std::optional<SurveyRecord> getActiveSurvey() const override { return survey; }
    std::optional<SurveyRecord> survey;
};

class SonarSettingsTest : public test::TempDirTest {
protected:
    void SetUp() override {
        // Every key written replaces the file, synced: a memory file system keeps the saves
        // fast where there is one.
        if (std::filesystem::is_directory("/dev/shm")) {
            // The process id and a counter together give each test a file of its own. Without
            // them, keys written by one test, or by another test process running at the same time,
            // would turn up in the next load.
            static int serial = 0;
            profile = "/dev/shm/qv-sonar-settings-" + std::to_string(::getpid()) + "-" +
                      std::to_string(++serial) + ".ini";
        } else {
            profile = tmp.file("Profile.ini");
        }
        // The application must name the same path that set and get use, otherwise a test would
        // seed a file that the load doesn't read.
        app.setProfileName(profile);
    }
    // The file in /dev/shm lies outside the temporary folder, so it is removed here. Removing a
    // path that doesn't exist only returns false, which covers the test that expects no file.
    void TearDown() override { std::filesystem::remove(profile); }

    // Builds a new SonarIF over the shared application, sink and profile, with the system type
    // already applied. The previous object is destroyed, so a reference from an earlier call must
    // not be used afterwards. The profile file stays, which lets a second call stand for a restart
    // of the program.
    SonarIF& make(int type) {
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        SonarIFDeps deps{sink, app, general, [] { return 0; }};
        deps.surveys = &surveys;
        deps.pause = {};
        sonar = std::make_unique<SonarIF>(deps);
        return *sonar;
    }
    void set(const std::string& section, const std::string& key, const std::string& value) {
        // A failed ASSERT returns from this helper only. The calling test carries on, already
        // marked as failed.
        ASSERT_TRUE(settings::IniStore::global().write(profile, section, key, value));
    }
    std::optional<std::string> get(const std::string& section, const std::string& key) {
        return settings::IniStore::global().read(profile, section, key);
    }

    std::string profile;
    test::RecordingSink sink;
    COkarn2App app;
    GeneralSettings general{app};
    FakeSurveys surveys;
    std::unique_ptr<SonarIF> sonar;
};

TEST_F(SonarSettingsTest, TheSlotCountDecidesWhatIsLoadedAndSaved) {
    struct Case {
        const char* numSonars;
        int count;
    };
    // Both 7 and -1 give four slots, while 0 is a valid count that leaves every slot unused. The
    // case with 2 has to come last, because the save checks after the loop use the object it
    // leaves behind.
    for (Case k : {Case{"7", 4}, Case{"-1", 4}, Case{"0", 0}, Case{"2", 2}}) {
        set("Sonar", "NumSonars", k.numSonars);
        SonarIF& s = make(20);
        s.loadSettings();
        EXPECT_EQ(s.getSubsystemCount(), k.count) << k.numSonars;
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(s.controller().slotInUse(slot), slot < k.count) << k.numSonars << " slot " << slot;
            EXPECT_EQ(s.saveFlag(slot), slot < k.count ? SonarIF::kSaveFlagLoaded : 0);
        }
    }
    sonar->saveSettings();
    EXPECT_EQ(get("Sonar", "NumSonars"), "2");
    // The test seeded only NumSonars, so the sections of slots 0 and 1 come from the program, and
    // slots 2 and 3 must leave none.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(get("SBSonar" + std::to_string(slot), "SubSystem").has_value(), slot < 2) << slot;
    EXPECT_EQ(get("SBSonar1_11", "Enable"), "1");
}

TEST_F(SonarSettingsTest, NothingIsSavedBeforeALoad) {
    // Saving with nothing loaded must not even create the file, since the values held at that
    // point never came from a profile.
    make(20).saveSettings();
    EXPECT_FALSE(std::filesystem::exists(profile));
}

TEST_F(SonarSettingsTest, LoadRulesForRatesDecimatorsAndRetardation) {
    set("SBSonar0", "PingRate", "80");
    set("SBSonar1", "PingRate", "80");
    set("SBSonar1", "InternalCouplingDecimator", "0");
    set("SBSonar1", "ExternalCouplingDecimator", "5000");
    set("SBSonar1", "ExternalCouplingDelay", "9000");
    set("SBSonar1", "FurtherRetardation", "0.5");
    set("SBSonar2", "FurtherRetardation", "2.0");
    set("SBSonar1", "SonarOn", "1");
    set("SBSonar1_1", "ADCGain", "12.5");
    set("Sonar", "NumSonars", "3");
    SonarIF& s = make(20);
    s.loadSettings();

    SubsystemConfig c0 = s.getSubsystemConfig(0), c1 = s.getSubsystemConfig(1), c2 = s.getSubsystemConfig(2);
    // Slots 0 and 1 were both given 80. Slot 0 comes back as 6 and slot 1 keeps 80, so the limit
    // depends on the slot.
    EXPECT_EQ(c0.PingRate, 6.0f);
    EXPECT_EQ(c1.PingRate, 80.0f);
    // Values outside the range are moved to the nearest limit rather than refused: 0 becomes 1,
    // 5000 becomes 1000 and 9000 becomes 4000.
    EXPECT_EQ(c1.InternalCouplingDecimator, 1);
    EXPECT_EQ(c1.ExternalCouplingDecimator, 1000);
    EXPECT_EQ(c1.ExternalCouplingDelay, 4000);
    // The profile holds the reciprocal of the factor in memory: 0.5 is loaded as 1 / 0.5 = 2, and
    // the save below writes 0.500000 again.
    EXPECT_EQ(c1.RetardationFactor, 2.0f);
    // Out of range: the working record keeps the previous slot's value.
    EXPECT_EQ(c2.RetardationFactor, 2.0f);
    EXPECT_EQ(c1.ADCGain[1], 12.5f);
    // The profile said 1, but a load leaves transmission off.
    EXPECT_EQ(c1.SonarOn, 0);
    EXPECT_EQ(c1.SubSystem, 20);
    EXPECT_EQ(c0.SubSystem, 0);

    // Transmission switched on, saved, loaded again: off.
    c1.SonarOn = 1;
    // This changes the record in memory only. The save then writes SonarOn as 1, which shows that
    // it is the load, not the save, that turns it off.
    s.setSubsystemConfig(c1, 1);
    s.saveSettings();
    EXPECT_EQ(get("SBSonar1", "SonarOn"), "1");
    EXPECT_EQ(get("SBSonar1", "FurtherRetardation"), "0.500000");
    EXPECT_EQ(get("SBSonar1_1", "ADCGain"), "12.500000");
    // From here on s refers to a destroyed object, so the checks go through the new one.
    SonarIF& again = make(20);
    again.loadSettings();
    SubsystemConfig r1 = again.getSubsystemConfig(1);
    EXPECT_EQ(r1.SonarOn, 0);
    EXPECT_EQ(r1.RetardationFactor, 2.0f);
    EXPECT_EQ(r1.PingRate, 80.0f);
    EXPECT_EQ(r1.ADCGain[1], 12.5f);
}

TEST_F(SonarSettingsTest, SystemTypeRulesChooseTheControlledSlots) {
    struct Case {
        int type;
        int slot;
        int present, enableControl, dataType;
    };
    const Case cases[] = {
        {20, 0, 0, 0, -1}, {20, 1, 1, 1, 0},  // side-scan only
        {5, 0, 1, 1, 1},   {5, 2, 0, 0, -1},   // sub-bottom only
        {29, 3, 1, 0, 0},                      // everything present, nothing controlled
        {0, 1, 0, 0, 0},                       // playback only
    };
    for (const Case& k : cases) {
        SonarIF& s = make(k.type);
        s.loadSettings();
        SubsystemConfig c = s.getSubsystemConfig(k.slot);
        EXPECT_EQ(c.Present, k.present) << k.type << "/" << k.slot;
        EXPECT_EQ(c.EnableControl, k.enableControl) << k.type << "/" << k.slot;
        // A data type of -1 in the table means that the value is not compared for that case.
        if (k.dataType >= 0) { EXPECT_EQ(c.DataType, k.dataType) << k.type << "/" << k.slot; }
    }
    // Type 26: the low frequency's AGC is off, the others' on.
    SonarIF& s = make(26);
    s.loadSettings();
    EXPECT_EQ(s.getSubsystemConfig(1).AGC[0], 0);
    EXPECT_EQ(s.getSubsystemConfig(2).AGC[1], 1);
    EXPECT_EQ(s.updateMode(), SonarIF::kModeNormal);
    SonarIF& vehicle = make(72);
    vehicle.loadSettings();
    EXPECT_EQ(vehicle.updateMode(), SonarIF::kModeVehicle);
    EXPECT_EQ(vehicle.getSelectedSubsystem().AutoTriggering, 0);
}

// The main window's option flags are read when they are needed, not taken once: what the
// window holds at the settings load, or when the sonar reports its edge, is what counts.
TEST_F(SonarSettingsTest, TheMainWindowsOptionFlagsAreReadWhenUsed) {
    // The callbacks capture these by reference, so changing a variable later changes what the
    // sonar reads at its next call.
    bool externalKavrin = false, onePpsWendrik = false;
    app.systemType = SystemType{68};
    app.applySystemTypeRow(systemTypeRow(SystemType{68}), "");
    SonarIFDeps deps{sink, app, general, [] { return 0; }};
    deps.pause = {};
    deps.externalKavrin = [&] { return externalKavrin; };
    deps.onePpsRisingEdgeFix = [&] { return onePpsWendrik; };
    // Built by hand because make() doesn't set the two option callbacks.
    SonarIF s(deps);

    s.loadSettings();
    EXPECT_EQ(s.updateMode(), SonarIF::kModeNormal);
    EXPECT_EQ(s.getSelectedSubsystem().AutoTriggering, 1);
    externalKavrin = true;
    // The same object is loaded a second time, and the changed flag alone moves it from normal to
    // external mode and switches automatic triggering off.
    s.loadSettings();
    EXPECT_EQ(s.updateMode(), SonarIF::kModeExternal) << "a sonar triggered from outside";
    EXPECT_EQ(s.getSelectedSubsystem().AutoTriggering, 0);

    auto fallingEdge = test::makeWordReply(OnePpsEdgeMessage, 0, 0, 2);
    s.controller().process(fallingEdge.get(), MessageSourceSonarCommand, 0);
    EXPECT_TRUE(sink.take().empty()) << "without the option the falling edge stays";
    onePpsWendrik = true;
    // The same reply is processed again. With the option on, it is answered by a set and then a
    // get of the same message, in that order.
    s.controller().process(fallingEdge.get(), MessageSourceSonarCommand, 0);
    EXPECT_EQ(sink.takeLines(), (std::vector<std::string>{"OnePpsEdgeMessage 1440 set 0 0 4 01",
                                                           "OnePpsEdgeMessage 1440 get 0 0 0 -"}));
}

TEST_F(SonarSettingsTest, SurveyTeamEditionTakesTheRangesOfTheActiveSurvey) {
    surveys.survey = SurveyRecord{};
    surveys.survey->lowFrequencyRange = 100.0f;
    surveys.survey->highFrequencyRange = 50.0f;
    surveys.survey->rangeUnits = SurveyUnitsFeet;
    SonarIF& s = make(62);
    s.loadSettings();
    // The survey gives its ranges in feet: 100 x 0.3048 = 30.48 for slot 1 from the low frequency,
    // and 50 x 0.3048 = 15.24 for slot 2 from the high one.
    EXPECT_FLOAT_EQ(s.getSubsystemConfig(1).PingRate, 30.48f);
    EXPECT_FLOAT_EQ(s.getSubsystemConfig(2).PingRate, 15.24f);
    EXPECT_EQ(s.getSubsystemConfig(3).EnableControl, 0);
    EXPECT_EQ(s.getSelectedSubsystem().TriggerMaster, 21);
    EXPECT_EQ(app.sonarSettingsFresh.load(), 1);

    // Unknown units, or no active survey: the loaded range stands.
    surveys.survey->rangeUnits = 7;
    SonarIF& odd = make(62);
    odd.loadSettings();
    // No PingRate key was written by the test, so 100 is the load's own value, left without the
    // conversion to 30.48.
    EXPECT_EQ(odd.getSubsystemConfig(1).PingRate, 100.0f);
    surveys.survey.reset();
    SonarIF& none = make(62);
    none.loadSettings();
    EXPECT_EQ(none.getSubsystemConfig(2).PingRate, 100.0f);

    // In review mode nothing is controlled.
    app.noSaveMode = 1;
    SonarIF& review = make(62);
    review.loadSettings();
    // Slot 1 took its range from the survey earlier in this test. With noSaveMode set, the same
    // system type leaves it neither controlled nor present.
    EXPECT_EQ(review.getSubsystemConfig(1).EnableControl, 0);
    EXPECT_EQ(review.getSubsystemConfig(1).Present, 0);
}

TEST_F(SonarSettingsTest, StartLoadsOnce) {
    set("SBSonar1", "PingRate", "42");
    SonarIF& s = make(20);
    // There is no loadSettings call before this, so the 42 read below shows that start does the
    // load itself.
    s.start();
    EXPECT_EQ(s.getSubsystemConfig(1).PingRate, 42.0f);
    int32_t changes = s.controller().configChangeCount();
    s.start();
    // A second load would change the configuration again and raise this count, so an equal count
    // shows that the second start did not load.
    EXPECT_EQ(s.controller().configChangeCount(), changes);
    // Compared for equality, not by mask, so an additional flag would fail the test as well.
    EXPECT_EQ(s.flags(), SonarIF::kStarted | SonarIF::kSettingsLoaded);
}

}  // namespace
}  // namespace qv
