/*
 * Checks how storage settings and the shared record and playback state behave when they are
 * loaded, saved and changed from several threads. The fixture points an application object at a
 * temporary profile. A test writes keys there, picks a system type and then loads, so keys and
 * type must be in place before the load that is meant to see them. The load turns raw keys into a
 * control record whose fields are compared, and saving is checked the other way, from a record set
 * in code back to the keys. The last tests use the bare control record without the fixture.
 */
#include "core/settings/StorageIF.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "platform/MessageBoxService.h"
#include "common/survey/ActiveSurveySource.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using platform::MessageBoxService;

// Each test gets an application object with a profile of its own.
class StorageIFTest : public test::TempDirTest {
protected:
    // The fixture's members are built before this runs, so storage already refers to app when the
    // profile name is set. The message box service is one shared instance: records left by an
    // earlier test are cleared here, and this test's own in TearDown.
    void SetUp() override {
        profile_ = tmp.file("Profile.ini");
        app.setProfileName(profile_);
        MessageBoxService::instance().setRecording(true);
        MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { MessageBoxService::instance().clearRecords(); }
    // A failed write ends only this helper, because ASSERT_TRUE returns from the function it
    // stands in; the test body still goes on.
    void setKey(const char* key, const std::string& value) {
        ASSERT_TRUE(settings::IniStore::global().write(profile_, "Storage", key, value));
    }
    // An absent key comes back as an empty optional, which lets the save tests tell a key that was
    // never written from one with an empty value.
    std::optional<std::string> savedKey(const char* key) {
        return settings::IniStore::global().read(profile_, "Storage", key);
    }
    // Changes only the application object, so a control record that is already loaded keeps its
    // values until the next loaded(). Leaving out the second argument sets the frequency back to
    // 0, which undoes an earlier call.
    void useSystem(int type, int bathyFrequency = 0) {
        app.systemType = SystemType{type};
        app.bathyFrequency = bathyFrequency;
    }
    // Calls loadSettings() itself instead of relying on the load that a first read makes, so one
    // test can change keys or the system type and load again through the same object.
    StorageControl loaded() {
        storage.loadSettings();
        return storage.getStorageControl();
    }

    std::string profile_;
    COkarn2App app;
    // Must stay declared after app: members are initialised in declaration order, and this one is
    // constructed from app.
    StorageIF storage{app};
};

TEST_F(StorageIFTest, LoadAppliesRangesAndDefaults) {
    useSystem(8);
    // All four values lie outside what the record accepts: 100000 comes back as 51200, format 3 as
    // 1, 0.2 as the lower limit 1.0, and 7 as the plain switch value 1.
    setKey("MaxRecordSize", "100000");
    setKey("SegyFormat", "3");
    setKey("segyHeaveMaxMeters", "0.2");
    setKey("MatchNames", "7");
    StorageControl c = loaded();
    EXPECT_EQ(c.maxRecordSize, 51200);
    EXPECT_EQ(c.segyFormat, 1);
    EXPECT_FLOAT_EQ(c.segyHeaveMaxMeters, 1.0f);
    EXPECT_EQ(c.matchNames, 1);
    // Absent keys: the settings defaults, which differ from the record's own.
    EXPECT_EQ(c.playbackFile, "SonarData");
    EXPECT_EQ(c.recordDir, "C:\\Pelworth\\Data");
    EXPECT_EQ(c.markFileStart, 1);
    EXPECT_EQ(c.segyTextFormat, 1);
    EXPECT_EQ(c.segyChange, 1);
    EXPECT_EQ(c.playbackSpeed, 20);
    EXPECT_EQ(c.recordCommand, RecordCommandStop);
    EXPECT_EQ(c.playbackCommand, PlaybackStop);
    EXPECT_EQ(c.kindActive[KindOkd], 0) << "the settings never switch on .okd";

    // The other end of the heave range: 25 is cut to 10.
    setKey("segyHeaveMaxMeters", "25");
    EXPECT_FLOAT_EQ(loaded().segyHeaveMaxMeters, 10.0f);
}

TEST_F(StorageIFTest, MaxRecordSizeBelowOneLoadsAsOne) {
    useSystem(8);
    for (const char* v : {"0", "-5"}) {
        setKey("MaxRecordSize", v);
        EXPECT_EQ(loaded().maxRecordSize, 1) << v;
    }
    // The load's lower limit does not reach a record filled in by code, so the record has a guard
    // of its own that turns a stored 0 into 1.
    StorageControl c;
    c.maxRecordSize = 0;
    EXPECT_EQ(c.effectiveMaxRecordSize(), 1);
}

TEST_F(StorageIFTest, BathymetricSystemsRecordProcessedAndMatchNames) {
    // With this type and frequency the load overrides the key: MatchNames is 0 in the profile, yet
    // the record gets 1.
    useSystem(41, 3);
    setKey("MatchNames", "0");
    setKey("RecordStaves", "1");
    StorageControl c = loaded();
    EXPECT_EQ(c.matchNames, 1);
    EXPECT_EQ(c.kindActive[KindProcessedOkd], 1);
    EXPECT_EQ(c.kindActive[KindStaveOkd], 1);

    // The profile still holds MatchNames 0 and RecordStaves 1. With type 8 the key decides name
    // matching again, and the stave kind goes off although its key is 1.
    useSystem(8, 0);
    c = loaded();
    EXPECT_EQ(c.matchNames, 0);
    EXPECT_EQ(c.kindActive[KindProcessedOkd], 0);
    EXPECT_EQ(c.kindActive[KindStaveOkd], 0);
}

TEST_F(StorageIFTest, SystemTypeSelectsXtfAndSegyKinds) {
    setKey("XTFActive", "1");
    setKey("SEGYActive", "1");
    // This key and the next get opposite values, so newFileOnFormatChange shows which one was
    // used: the rows expecting 0 (57, 48 and 5) follow SegyChange, and the rows expecting 1 follow
    // XTFSizeChange.
    setKey("SegyChange", "0");
    setKey("XTFSizeChange", "1");
    struct Case {
        int type;
        std::vector<int> on;  // of kinds 3..9
        int newFileOnFormatChange;
    };
    const Case cases[] = {
        {57, {KindXtf, KindXtfLow, KindXtfHigh, KindXtfVeryHigh, KindSegy}, 0},
        {48, {KindXtf, KindXtfA, KindSegy, KindSegyA}, 0},
        {5, {KindXtf, KindSegy}, 0},
        {12, {KindXtf}, 1},
        {0, {KindXtfLow, KindXtfHigh}, 1},
        {66, {KindXtfLow, KindXtfHigh, KindXtfVeryHigh}, 1},
        {6, {KindXtf, KindXtfLow, KindXtfHigh}, 1},
        {41, {}, 1},  // loading leaves their XTF kinds off
        {8, {}, 1},
    };
    for (const Case& c : cases) {
        useSystem(c.type);
        const StorageControl s = loaded();
        // Goes through the kinds by number, so it relies on KindXtf to KindSegyA being
        // consecutive. A kind missing from a row's list must be off, so a file too many fails just
        // like a file too few.
        for (int kind = KindXtf; kind <= KindSegyA; ++kind) {
            const bool expected = std::find(c.on.begin(), c.on.end(), kind) != c.on.end();
            EXPECT_EQ(s.kindActive[kind] != 0, expected) << "type " << c.type << " kind " << kind;
        }
        EXPECT_EQ(s.newFileOnFormatChange, c.newFileOnFormatChange) << "type " << c.type;
    }
}

// Switching XTF on or off gives a model the XTF kinds a load with "XTFActive" 1 or 0 gives it
// (kind 4 goes with the SEG-Y switch): a survey start or the record dialog never takes away
// a file the model records, such as the sub-bottom's plain ".xtf".
TEST_F(StorageIFTest, LoadingAndTheSwitchGiveAModelTheSameXtfKinds) {
    const int xtfKinds[] = {KindXtf, KindXtfLow, KindXtfHigh, KindXtfVeryHigh};
    for (const int type : {75, 72, 57, 48, 5, 12, 0, 66, 6, 55, 8}) {
        for (const bool on : {true, false}) {
            setKey("XTFActive", on ? "1" : "0");
            useSystem(type);
            const StorageControl load = loaded();
            StorageControl switched;
            // The kinds start opposite to the wanted state, so one that the switch does not set
            // shows up as a difference from the load.
            switched.kindActive.fill(on ? 0 : 1);
            switched.kindActive[KindXtfVeryHigh] = 0;  // as a load leaves it where the model has none
            switched.setXtfActiveForSystemType(on, SystemType{type});
            for (const int kind : xtfKinds)
                EXPECT_EQ(switched.kindActive[kind], load.kindActive[kind]) << "type " << type << " on " << on << " kind " << kind;
        }
    }
}

TEST_F(StorageIFTest, XtfActiveAlwaysOverridesTheSwitch) {
    useSystem(12);
    setKey("XTFActive", "0");
    setKey("XTFActiveAlways", "1");
    EXPECT_EQ(loaded().kindActive[KindXtf], 1);
}

// A survey source whose answer the test sets directly; an empty optional means that no survey is
// active.
class FixedSurvey final : public ActiveSurveySource {
public:
    std::optional<SurveyRecord> survey;
    std::optional<SurveyRecord> getActiveSurvey() const override { return survey; }
};

TEST_F(StorageIFTest, SurveyTeamSystemRecordsIntoTheActiveSurvey) {
    useSystem(62);
    FixedSurvey store;
    // The source is asked again at a later load: the survey filled in further down is seen without
    // another call here. The object stays owned by the test and has to outlive the loads that use
    // it.
    storage.setSurveyTeamStore(&store);
    setKey("RecordDir", "D:\\Elsewhere");
    setKey("XTFActive", "1");

    StorageControl c = loaded();
    EXPECT_EQ(c.recordDir, "D:\\Elsewhere") << "no active survey: the folder stays";
    EXPECT_TRUE(c.playbackFile.empty());
    EXPECT_EQ(c.newFileOnFormatChange, 1);
    EXPECT_EQ(c.kindActive[KindXtf], 0);
    EXPECT_EQ(c.kindActive[KindXtfLow], 1);

    store.survey = SurveyRecord{};
    store.survey->name = "Harbour";
    c = loaded();
    // The folder is now a fixed base plus the survey's name, so the profile's RecordDir no longer
    // counts, and playback reads from the same place.
    EXPECT_EQ(c.recordDir, "C:\\Users\\Public\\Desktop\\My Sonar Data\\Harbour");
    EXPECT_EQ(c.playbackDir, c.recordDir);
}

// A save with no record loaded or set has to leave the profile alone; otherwise the record's own
// defaults would replace the stored 77 and add keys such as RecordDir.
TEST_F(StorageIFTest, SaveWritesNothingBeforeLoadOrSet) {
    setKey("MaxRecordSize", "77");
    storage.saveSettings();
    EXPECT_EQ(savedKey("MaxRecordSize"), "77");
    EXPECT_FALSE(savedKey("RecordDir").has_value());
}

TEST_F(StorageIFTest, SaveWritesTheXtfAndSegySwitchesFromTheKinds) {
    struct Case {
        int kind;
        const char* xtf;
        const char* segy;
    };
    // The saved switches are worked out from the kinds: KindXtfLow alone gives XTFActive "1",
    // KindSegy gives SEGYActive "1", and KindXtfA counts for neither.
    for (const Case& c : {Case{KindXtfLow, "1", "0"}, Case{KindXtfA, "0", "0"}, Case{KindSegy, "0", "1"}}) {
        StorageControl s;
        s.kindActive[c.kind] = 1;
        s.maxRecordSize = 250;
        storage.setStorageControl(s);
        storage.saveSettings();
        EXPECT_EQ(savedKey("XTFActive"), c.xtf) << c.kind;
        EXPECT_EQ(savedKey("SEGYActive"), c.segy) << c.kind;
        EXPECT_EQ(savedKey("MaxRecordSize"), "250");
    }
    // Floats are written with six decimals. The 3 is the record's own default, since the loop
    // never sets this field.
    EXPECT_EQ(savedKey("segyHeaveMaxMeters"), "3.000000");
    EXPECT_FALSE(savedKey("TarvikDashTwoDigitFileNaming").has_value()) << "read, never saved";
}

TEST_F(StorageIFTest, SettingAControlKeepsPlayAndRecordCommandsConsistent) {
    struct Case {
        const char* what;
        int32_t oldPlay, oldPlaying;
        int32_t newPlay, newPlaying, newRecord;
        int32_t wantPlay, wantPlaying, wantRecord;
    };
    // Corrections depend on what differs from the old record. In the first row the command goes
    // from 2 to 1, so playing becomes 1 although 0 was passed. In the third the command stays 1
    // but playing drops to 0, so the command becomes 2. In the fourth playing rises to 1, which
    // turns record command 0 into 2.
    const Case cases[] = {
        {"play command sets playing", 2, 0, 1, 0, 2, 1, 1, 2},
        {"other command clears playing", 1, 1, 2, 1, 2, 2, 0, 2},
        {"playing cleared stops play", 1, 1, 1, 0, 2, 2, 0, 2},
        {"playing set stops recording", 2, 0, 2, 1, 0, 2, 1, 2},
        {"nothing changed", 2, 0, 2, 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        StorageIF s{app};
        StorageControl old;
        old.playbackCommand = c.oldPlay;
        old.playing = c.oldPlaying;
        s.setStorageControl(old);
        StorageControl next = old;
        next.playbackCommand = c.newPlay;
        next.playing = c.newPlaying;
        next.recordCommand = c.newRecord;
        // Read after the first set, so just the second one is counted. A set counts once even if
        // nothing changed, and its corrections add nothing.
        const int32_t before = s.changeCount();
        s.setStorageControl(next);
        const StorageControl got = s.getStorageControl();
        EXPECT_EQ(got.playbackCommand, c.wantPlay) << c.what;
        EXPECT_EQ(got.playing, c.wantPlaying) << c.what;
        EXPECT_EQ(got.recordCommand, c.wantRecord) << c.what;
        EXPECT_EQ(s.changeCount(), before + 1) << c.what;
    }
}

TEST_F(StorageIFTest, IsPlaybackFollowsCommandAndFlag) {
    for (int32_t cmd : {1, 3, 4}) {
        StorageControl c;
        c.playbackCommand = cmd;
        storage.setStorageControl(c);
        EXPECT_TRUE(storage.isPlayback()) << cmd;
    }
    StorageControl c;
    c.playbackCommand = PlaybackEndReached;
    storage.setStorageControl(c);
    EXPECT_FALSE(storage.isPlayback());
}

// A recorder error stops the record command as the report arrives, through either way the
// recorder publishes, with no window involved; other reports leave a recording on.
TEST_F(StorageIFTest, ARecorderErrorStopsTheRecordCommandAsItIsReported) {
    struct Row {
        const char* what;
        int32_t recordState;
        bool whole;  // published whole (setStorageStatus) or by fields (modifyStatus)
        int32_t want;
    };
    const Row rows[] = {
        {"error, whole", StorageStatus::kRecordError, true, RecordCommandStop},
        {"error, by fields", StorageStatus::kRecordError, false, RecordCommandStop},
        {"recording", StorageStatus::kRecording, false, RecordCommandRecord},
        {"stopped", StorageStatus::kRecordStopped, true, RecordCommandRecord},
    };
    for (const Row& r : rows) {
        // Switches recording back on for each row, since an error row leaves the command stopped.
        storage.modifyControl([](StorageControl& c) { c.setRecordCommand(true, false, 0); });
        ASSERT_EQ(storage.getStorageControl().recordCommand, RecordCommandRecord) << r.what;
        if (r.whole) {
            StorageStatus status = storage.getStorageStatus();
            status.recordState = r.recordState;
            storage.setStorageStatus(status);
        } else {
            storage.modifyStatus([&](StorageStatus& status) { status.recordState = r.recordState; });
        }
        // Called in the rows without an error too: there it must leave the record command on.
        storage.stopRecordingAfterError();
        EXPECT_EQ(storage.getStorageControl().recordCommand, r.want) << r.what;
        // Takes the error state away again, so the next row starts without one.
        storage.modifyStatus([](StorageStatus& status) { status.recordState = StorageStatus::kRecordStopped; });
    }
}

// The first reader loads the section; a change made meanwhile on another thread is never
// overwritten by that load (every increment below survives), and the load is counted once.
TEST_F(StorageIFTest, TheFirstReadLoadsOnceAndNeverOverwritesAChangeMadeMeanwhile) {
    setKey("MaxRecordSize", "700");
    for (int round = 0; round < 20; ++round) {
        // A new object per round gives the threads a first access to race for 20 times.
        StorageIF fresh{app};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) fresh.modifyControl([](StorageControl& c) { ++c.markFileStart; });
                (void)fresh.getStorageControl();
            });
        }
        for (auto& t : threads) t.join();
        // Reads the record and its change count in one call. Four threads add 50 each to a loaded
        // start of 1, giving 201; the count is also 201, one load plus 200 changes.
        const ControlInForce in = fresh.controlInForce();
        EXPECT_EQ(in.control.maxRecordSize, 700) << "loaded";
        EXPECT_EQ(in.control.markFileStart, 1 + 200) << round;
        EXPECT_EQ(in.changeCount, 1 + 200) << "one load, then the changes";
    }

    // A record set before any read stands: no load replaces it.
    StorageControl set;
    // The profile still says 700, so a late load would show here, both in the value and as a
    // second change.
    set.maxRecordSize = 9;
    storage.setStorageControl(set);
    EXPECT_EQ(storage.getStorageControl().maxRecordSize, 9);
    EXPECT_EQ(storage.changeCount(), 1);
}

// The recorder and the player each publish their own fields of the status at the same time.
TEST_F(StorageIFTest, StatusChangesOfRecorderAndPlayerKeepEachOthersFields) {
    std::thread recorder([&] {
        // Changes one field inside the call. Reading the whole status, changing it and setting it
        // back could restore an old value of the player's field.
        for (int i = 1; i <= 500; ++i) storage.modifyStatus([i](StorageStatus& s) { s.lastWrittenFileSize = i; });
    });
    std::thread player([&] {
        for (int i = 1; i <= 500; ++i) storage.modifyStatus([i](StorageStatus& s) { s.playbackBytesRead = i; });
    });
    recorder.join();
    player.join();
    const StorageStatus s = storage.getStorageStatus();
    EXPECT_EQ(s.lastWrittenFileSize, 500);
    EXPECT_EQ(s.playbackBytesRead, 500);
}

TEST_F(StorageIFTest, ModifyControlIsOneLockedSequence) {
    // Setting a record first keeps the load away: the default playbackSpeed is 0, so 4 x 200
    // increments give 800, while a loaded record would start at 20.
    StorageControl c;
    storage.setStorageControl(c);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) storage.modifyControl([](StorageControl& s) { ++s.playbackSpeed; });
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(storage.getStorageControl().playbackSpeed, 800);
}

TEST(StorageControlTest, XtfSwitchFollowsTheSystemType) {
    struct Case {
        int type;
        bool plain, low, high, veryHigh;
    };
    const Case cases[] = {
        {66, false, true, true, true}, {12, true, false, false, true}, {6, true, true, true, true},
        {43, false, true, true, true}, {55, false, false, false, false}, {8, false, false, false, true},
        // The sub-bottom's plain file stays on with the rest of the model's kinds.
        {75, true, true, true, true}, {57, true, true, true, true}, {5, true, false, false, true},
    };
    for (const Case& c : cases) {
        StorageControl s;
        s.kindActive[KindXtf] = 1;
        s.kindActive[KindXtfVeryHigh] = 1;  // "unchanged" shows as still on
        s.kindActive[KindXtfA] = 1;
        s.setXtfActiveForSystemType(true, SystemType{c.type});
        EXPECT_EQ(s.kindActive[KindXtf] != 0, c.plain) << c.type;
        EXPECT_EQ(s.kindActive[KindXtfLow] != 0, c.low) << c.type;
        EXPECT_EQ(s.kindActive[KindXtfHigh] != 0, c.high) << c.type;
        EXPECT_EQ(s.kindActive[KindXtfVeryHigh] != 0, c.veryHigh) << c.type;
        EXPECT_EQ(s.kindActive[KindXtfA], 1) << "kind 4 is never touched";
    }
}

TEST(StorageControlTest, RecordCommandSwitchesTheOwnFormatKindOfTheSystem) {
    StorageControl s;
    s.setRecordCommand(true, false, 0);
    EXPECT_EQ(s.recordCommand, RecordCommandRecord);
    EXPECT_EQ(s.kindActive[KindOkd], 1);

    StorageControl b;
    // With the second argument true, the third picks the kind: 1 the binned one, 0 the processed
    // one. Changing it switches the other kind off, so the two are not recorded together.
    b.setRecordCommand(true, true, 1);
    EXPECT_EQ(b.kindActive[KindBinnedOkd], 1);
    EXPECT_EQ(b.kindActive[KindProcessedOkd], 0);
    b.setRecordCommand(true, true, 0);
    EXPECT_EQ(b.kindActive[KindBinnedOkd], 0);
    EXPECT_EQ(b.kindActive[KindProcessedOkd], 1);
    b.setRecordCommand(false, true, 0);
    EXPECT_EQ(b.recordCommand, RecordCommandStop);
}

}  // namespace
}  // namespace qv
