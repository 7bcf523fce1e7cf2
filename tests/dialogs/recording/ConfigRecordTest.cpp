// The recording configuration dialogs driven without their window, on the real storage record
// and alarm monitor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "alarms/StatusMonitor.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "core/settings/StorageKinds.h"
#include "core/settings/StorageStatus.h"
#include "dialogs/recording/ConfigRecord.h"
#include "tests/alarms/AlarmsFixture.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

namespace c = recordctl;

// Tests here open the dialog model that belongs to a system type, act on it through clicks, box
// commits and spin steps, and read the result back from the storage record or the alarm monitor.
// The dialog and the test share those two objects, so a change made directly in them stands for
// one made elsewhere in the program. Such a change, like the start or end of a recording, shows in
// the model after refresh(). Tests that open several types in turn reset the storage record in
// between when an earlier dialog's settings would blur the result.
class RecordDialogTest : public ::testing::Test {
protected:
    void SetUp() override { storage.setStorageControl(StorageControl{}); }

    // The model of the type's variant, as the program opens it.
    std::unique_ptr<ui::FormModel> open(int systemType, bool bathymetry = false) {
        // The application's type and the one handed to the factory are set from the same number,
        // so the dialog and anything that asks the application agree on the type.
        app.systemType.store(SystemType{systemType});
        // The callback captures this fixture and counts the requests for a new file, so a model
        // must not outlive the test that opened it.
        return makeRecordDialog({storage, monitor, SystemType{systemType}, bathymetry, [this] { ++newFiles; }});
    }
    StorageControl control() { return storage.getStorageControl(); }
    // The state is entered before the click, because the click handles whatever state the control
    // holds at that moment.
    void check(ui::FormModel& d, int id, int state) {
        d.enterState(id, state);
        d.click(id);
    }
    // Just the status record changes here; an open dialog locks or unlocks its controls at its
    // next refresh.
    void recording(bool on) {
        storage.modifyStatus([on](StorageStatus& s) {
            s.recordState = on ? StorageStatus::kRecording : StorageStatus::kRecordStopped;
        });
    }
    // The id must exist in the opened variant: find() returns null for a control the variant
    // lacks, and this helper and visible() dereference the result unchecked.
    static bool enabled(const ui::FormModel& d, int id) { return d.find(id)->enabled; }
    static bool visible(const ui::FormModel& d, int id) { return d.find(id)->visible; }

    // The declaration order is the construction order: storage needs app, and the monitor takes
    // app's profile, the bus, storage and the tone sink, so it has to come after all of them.
    test::ProgramBasics basics;
    COkarn2App& app = basics.app;
    StorageIF storage{app};
    MessageProcessor bus{"displayBus"};
    test::RecordingToneSink tones;
    StatusMonitor monitor{{.profile = app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [] { return 2; },
                           .tones = tones}};
    int newFiles = 0;
};

// Every variant: the size boxes clamp, a text that is no number leaves the value, the arrows
// step by one, and the free-space level goes back to the monitor as a whole record.
TEST_F(RecordDialogTest, SizeBoxesClampAndStoreOnEveryVariant) {
    for (int type : {4, 5, 75}) {
        SCOPED_TRACE(type);
        // The previous type leaves 51199 in the record, so each pass starts from the defaults
        // again.
        storage.setStorageControl(StorageControl{});
        auto d = open(type);
        // The size is padded to four columns, which 51200 overflows; the free-space box further
        // down pads to five, hence the extra blank in its "1".
        EXPECT_EQ(d->commitBox(c::kMaxSize, 0.0), "   1");
        EXPECT_EQ(control().maxRecordSize, 1);
        EXPECT_EQ(d->commitBox(c::kMaxSize, 60000.0), "51200");
        EXPECT_EQ(control().maxRecordSize, 51200);
        EXPECT_EQ(d->commitBox(c::kMaxSize, std::nullopt), "51200") << "text leaves the value";
        EXPECT_EQ(control().maxRecordSize, 51200);
        // The arrows count downwards: a step of -1 raises the value and +1 lowers it. From 51200
        // the first would give 51201 and is held at the limit, the second gives 51199.
        d->spin(c::kMaxSizeSpin, -1);
        EXPECT_EQ(control().maxRecordSize, 51200) << "at most the limit";
        d->spin(c::kMaxSizeSpin, 1);
        EXPECT_EQ(control().maxRecordSize, 51199);
        d->spin(c::kMaxSizeSpin, 0);
        EXPECT_EQ(control().maxRecordSize, 51199) << "no movement stores nothing";

        // The free-space level lives in the alarm monitor, which the storage reset does not touch.
        // A pass ends with the level at 1, so storing 40000 is a real change for the next type as
        // well.
        const int32_t changes = monitor.getAlertSettingsChangeCount();
        EXPECT_EQ(d->commitBox(c::kDiskFree, 50000.0), "40000");
        EXPECT_EQ(monitor.getAlertSettings().minDiskFree, 40000);
        EXPECT_GT(monitor.getAlertSettingsChangeCount(), changes);
        d->spin(c::kDiskFreeSpin, 1);
        EXPECT_EQ(monitor.getAlertSettings().minDiskFree, 39999);
        EXPECT_EQ(d->commitBox(c::kDiskFree, -3.0), "    1");
        EXPECT_EQ(d->commitBox(c::kDiskFree, std::nullopt), "    1");
    }
}

TEST_F(RecordDialogTest, PlainChecksShownByType) {
    struct Row {
        int type;
        bool bathymetry;
        bool xtf, newFile, matchNames, stave;
        bool matchNamesEnabled;
    };
    // Shown and enabled are separate columns because they can differ: type 54, opened with
    // bathymetry, shows the match-names check but keeps it disabled.
    const Row rows[] = {
        {27, false, true, true, true, true, true},    {33, false, true, true, true, true, true},
        {41, false, true, true, true, true, true},    {46, false, true, true, true, true, true},
        {50, false, true, true, true, true, true},    {51, false, true, true, true, true, true},
        {54, true, false, false, false, true, false}, {56, false, false, false, false, false, false},
        {62, false, true, false, false, false, false}, {18, false, false, false, false, false, false},
        {4, false, true, true, false, false, false},  {0, false, true, true, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        auto d = open(r.type, r.bathymetry);
        // Makes sure the row's type opens the plain variant before its controls are looked up; the
        // other variants do not all have the same set of controls.
        ASSERT_NE(dynamic_cast<ConfigRecord*>(d.get()), nullptr);
        EXPECT_EQ(visible(*d, c::kXtf), r.xtf);
        EXPECT_EQ(visible(*d, c::kNewFile), r.newFile);
        EXPECT_EQ(visible(*d, c::kMatchNames), r.matchNames);
        EXPECT_EQ(visible(*d, c::kStave), r.stave);
        EXPECT_EQ(enabled(*d, c::kMatchNames), r.matchNamesEnabled);
    }
}

TEST_F(RecordDialogTest, PlainChecksStoreTheirFields) {
    // The XTF check switches on the XTF files its system type writes: ".xtf" (kind 3), "L.xtf"
    // and "H.xtf" (5, 6), "V.xtf" (7, left as it was outside type 66); kind 4 is never touched.
    struct XtfKinds {
        uint8_t plain, low, high;
    };
    auto xtfKinds = [this] {
        const StorageControl c = control();
        return XtfKinds{c.kindActive[KindXtf], c.kindActive[KindXtfLow], c.kindActive[KindXtfHigh]};
    };
    auto expectXtf = [&](XtfKinds expected) {
        const XtfKinds now = xtfKinds();
        EXPECT_EQ(now.plain, expected.plain);
        EXPECT_EQ(now.low, expected.low);
        EXPECT_EQ(now.high, expected.high);
    };
    // Kinds 4 and 7 switched on beforehand stay on.
    auto untouched = [this] {
        // Setting both kinds to 1 first is what makes the later comparison tell something: a check
        // that rewrote the whole kind table would clear them, which could not be seen if they were
        // 0 to begin with.
        storage.modifyControl([](StorageControl& s) {
            s.kindActive[KindXtfA] = 1;
            s.kindActive[KindXtfVeryHigh] = 1;
        });
    };
    auto checkXtfOn = [&](ui::FormModel& d, XtfKinds expected) {
        untouched();
        check(d, c::kXtf, 1);
        expectXtf(expected);
        EXPECT_EQ(control().kindActive[KindXtfA], 1);
        EXPECT_EQ(control().kindActive[KindXtfVeryHigh], 1);
    };

    // Type 27 writes none of the three: the check switches them off either way.
    auto d = open(27);
    // The check is switched on, yet all three kinds are expected to be 0, because the result
    // depends on what the type writes and not on the state of the check alone.
    checkXtfOn(*d, {0, 0, 0});
    check(*d, c::kNewFile, 1);
    check(*d, c::kMatchNames, 1);
    check(*d, c::kStave, 1);
    EXPECT_EQ(control().newFileOnFormatChange, 1);
    EXPECT_EQ(control().matchNames, 1);
    EXPECT_EQ(control().kindActive[KindStaveOkd], 1);
    check(*d, c::kXtf, 0);
    EXPECT_FALSE(control().active(KindXtf) || control().active(KindXtfLow) || control().active(KindXtfHigh));
    EXPECT_EQ(newFiles, 0) << "only the survey model starts a new file";

    // Types 4 and 41 write "L.xtf" and "H.xtf" only.
    for (int type : {4, 41}) {
        SCOPED_TRACE(type);
        // Clears the kinds the previous type switched on, including kinds 4 and 7, which
        // checkXtfOn sets again.
        storage.setStorageControl(StorageControl{});
        auto plain = open(type);
        checkXtfOn(*plain, {0, 1, 1});
        check(*plain, c::kXtf, 0);
        expectXtf({0, 0, 0});
    }

    // The survey model writes "L.xtf" and "H.xtf", and a change starts a new file.
    storage.setStorageControl(StorageControl{});
    auto survey = open(62);
    // Uses the bare check, without switching kinds 4 and 7 on first, so kind 7 can be expected to
    // stay at the 0 of the reset record.
    check(*survey, c::kXtf, 1);
    expectXtf({0, 1, 1});
    EXPECT_EQ(control().kindActive[KindXtfVeryHigh], 0);
    // The counter runs through the whole test, so 1 means that the survey change raised it once
    // and the plain types before it never did.
    EXPECT_EQ(newFiles, 1);
}

// The plain dialog locks XTF and New File while recording (never on the survey model), keeps
// XTF locked while it is always written, and shows a change made elsewhere on the next pass.
TEST_F(RecordDialogTest, PlainRefreshLocksAndFollowsTheRecord) {
    auto d = open(4);
    d->refresh();
    EXPECT_TRUE(enabled(*d, c::kXtf));
    recording(true);
    d->refresh();
    EXPECT_FALSE(enabled(*d, c::kXtf));
    EXPECT_FALSE(enabled(*d, c::kNewFile));
    EXPECT_TRUE(enabled(*d, c::kMaxSize));
    recording(false);
    d->refresh();
    EXPECT_TRUE(enabled(*d, c::kXtf));
    EXPECT_TRUE(enabled(*d, c::kNewFile));
    // With the recording stopped, the lock expected on XTF below can come from xtfActiveAlways
    // alone.
    storage.modifyControl([](StorageControl& s) { s.xtfActiveAlways = 1; s.maxRecordSize = 77; s.newFileOnFormatChange = 1; });
    d->refresh();
    EXPECT_FALSE(enabled(*d, c::kXtf));
    EXPECT_EQ(d->find(c::kMaxSize)->text, "  77");
    EXPECT_EQ(d->find(c::kNewFile)->value, 1);

    // Clears xtfActiveAlways from the first half, so that the recording is the one remaining
    // reason for which XTF could be locked.
    storage.setStorageControl(StorageControl{});
    auto survey = open(62);
    recording(true);
    survey->refresh();
    EXPECT_TRUE(enabled(*survey, c::kXtf)) << "the survey model never counts as recording";
}

TEST_F(RecordDialogTest, RevisionRuleKeepsTheSegyLayoutConsistent) {
    // Starts from a layout that revision 2 does not allow: text format 1 is EBCDIC and sample
    // format 1 is IBM float. The rule has to turn them into 0 (ASCII) and 5 (IEEE float).
    storage.modifyControl([](StorageControl& s) { s.segyTextFormat = 1; s.segyFormat = 1; s.segyEndian = 1; });
    auto d = open(5);
    d->click(c::kRevision2);
    d->refresh();
    EXPECT_EQ(control().segyRevision, 2);
    EXPECT_EQ(control().segyTextFormat, 0);
    EXPECT_EQ(control().segyFormat, 5);
    EXPECT_EQ(d->find(c::kAscii)->value, 1);
    EXPECT_EQ(d->find(c::kIeeeFloat)->value, 1);
    EXPECT_FALSE(enabled(*d, c::kEbcdic));
    EXPECT_FALSE(enabled(*d, c::kIbmFloat));
    EXPECT_TRUE(enabled(*d, c::kLittleEndian));
    // Little endian is chosen while revision 2 allows it, so that going back to revision 1 has
    // something to undo: segyEndian must fall from 1 to 0.
    d->click(c::kLittleEndian);
    EXPECT_EQ(control().segyEndian, 1);

    d->click(c::kRevision1);
    d->refresh();
    EXPECT_EQ(control().segyRevision, 1);
    EXPECT_EQ(control().segyEndian, 0);
    EXPECT_EQ(d->find(c::kBigEndian)->value, 1);
    EXPECT_FALSE(enabled(*d, c::kLittleEndian));
    EXPECT_TRUE(enabled(*d, c::kEbcdic));
    EXPECT_TRUE(enabled(*d, c::kIbmFloat));

    struct Radio {
        int id;
        int32_t StorageControl::* field;
        int32_t value;
    };
    // Each pair of rows switches one field over and back, for example segyTextFormat to 1 and then
    // to 0. The table runs under revision 1, where EBCDIC and IBM float can be chosen.
    const Radio radios[] = {{c::kEbcdic, &StorageControl::segyTextFormat, 1}, {c::kAscii, &StorageControl::segyTextFormat, 0},
                            {c::kIeeeFloat, &StorageControl::segyFormat, 5}, {c::kIbmFloat, &StorageControl::segyFormat, 1},
                            {c::kThreeChannels, &StorageControl::segyFileFormat, 1}, {c::kOneChannel, &StorageControl::segyFileFormat, 0},
                            {c::kDegrees, &StorageControl::segyLatLonFormat, 1}, {c::kArcSeconds, &StorageControl::segyLatLonFormat, 0}};
    for (const Radio& r : radios) {
        d->click(r.id);
        EXPECT_EQ(control().*r.field, r.value) << r.id;
    }
}

TEST_F(RecordDialogTest, RevisionRuleStoresNothingWhenTheRecordAlreadyKeepsIt) {
    auto d = open(5);
    // Refresh runs the revision rule on every pass, so a rule that stored without a difference
    // would raise the change count each time and look like a steady stream of edits.
    const int32_t before = storage.controlInForce().changeCount;
    d->refresh();
    EXPECT_EQ(storage.controlInForce().changeCount, before);
    // The rule still does its other half when nothing is stored: it locks the choice that the
    // revision in force does not allow.
    EXPECT_FALSE(enabled(*d, c::kLittleEndian));
}

TEST_F(RecordDialogTest, SegyOpeningJoinsTheNewFileFlags) {
    // The two flags start out different. Opening the dialog must set both if either is set, and
    // the values are read before any refresh to show that opening alone does it.
    storage.modifyControl([](StorageControl& s) { s.segyChange = 1; s.newFileOnFormatChange = 0; });
    auto d = open(48);
    EXPECT_EQ(control().segyChange, 1);
    EXPECT_EQ(control().newFileOnFormatChange, 1);
    d->refresh();
    EXPECT_EQ(d->find(c::kNewFile)->value, 1);
    // Clearing the check has to clear both flags; one left at 1 would switch the other on again at
    // the next opening.
    check(*d, c::kNewFile, 0);
    EXPECT_EQ(control().segyChange, 0);
    EXPECT_EQ(control().newFileOnFormatChange, 0);
}

TEST_F(RecordDialogTest, SegyAndXtfOutputsFollowTheAvailableKinds) {
    // The three types differ in which kinds one check covers: 48 switches a kind together with its
    // "A" partner, 5 the single SEG-Y kind, and 57 four XTF kinds without the "A" one.
    auto pair = open(48);
    check(*pair, c::kSegy, 1);
    EXPECT_EQ(control().kindActive[KindSegy], 1);
    EXPECT_EQ(control().kindActive[KindSegyA], 1);
    check(*pair, c::kXtf, 1);
    EXPECT_EQ(control().kindActive[KindXtf], 1);
    EXPECT_EQ(control().kindActive[KindXtfA], 1);
    EXPECT_EQ(control().kindActive[KindXtfLow], 0);

    // Kinds switched on through the previous dialog stay in the record, so without this reset
    // KindSegyA would still be 1 from type 48.
    storage.setStorageControl(StorageControl{});
    auto single = open(5);
    check(*single, c::kSegy, 1);
    EXPECT_EQ(control().kindActive[KindSegy], 1);
    EXPECT_EQ(control().kindActive[KindSegyA], 0);

    storage.setStorageControl(StorageControl{});
    auto combined = open(57);
    check(*combined, c::kXtf, 1);
    for (int kind : {KindXtf, KindXtfLow, KindXtfHigh, KindXtfVeryHigh}) EXPECT_EQ(control().kindActive[kind], 1) << kind;
    EXPECT_EQ(control().kindActive[KindXtfA], 0);
}

TEST_F(RecordDialogTest, MaximumHeaveClampsAndRefusesNonNumbers) {
    auto d = open(5);
    EXPECT_EQ(d->commitBox(c::kMaxHeave, 0.5), "1.00");
    EXPECT_FLOAT_EQ(control().segyHeaveMaxMeters, 1.0f);
    EXPECT_EQ(d->commitBox(c::kMaxHeave, 12.0), "10.00");
    // NaN fails every comparison, so limiting by "less than" and "greater than" would let it
    // through to the record; it needs a test of its own before the clamp.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(d->commitBox(c::kMaxHeave, bad), "10.00");
        EXPECT_FLOAT_EQ(control().segyHeaveMaxMeters, 10.0f);
    }
    check(*d, c::kHeaveCorrect, 1);
    EXPECT_EQ(control().segyHeaveCorrect, 1);
}

TEST_F(RecordDialogTest, CombinedChecksShownByType) {
    struct Row {
        int type;
        bool matchNames, stave;
    };
    const Row rows[] = {{57, true, true}, {59, true, true}, {69, true, true}, {71, true, true},
                        {72, true, false}, {74, true, false}, {75, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        auto d = open(r.type);
        ASSERT_NE(dynamic_cast<ConfigRecordCombined*>(d.get()), nullptr);
        EXPECT_EQ(visible(*d, c::kMatchNames), r.matchNames);
        EXPECT_EQ(visible(*d, c::kStave), r.stave);
    }
    auto segy = open(64);
    EXPECT_NE(dynamic_cast<ConfigRecordSBPP*>(segy.get()), nullptr);
    // This variant has no match-names control at all, which is different from a hidden one: find()
    // gives null, so visible() could not be asked here.
    EXPECT_EQ(segy->find(c::kMatchNames), nullptr);
    auto d = open(57);
    check(*d, c::kStave, 1);
    check(*d, c::kMatchNames, 1);
    EXPECT_EQ(control().kindActive[KindStaveOkd], 1);
    EXPECT_EQ(control().matchNames, 1);
}

// A recording locks every format option within one refresh (the size boxes stay); the revision
// rule waits for the recording to end, then runs.
TEST_F(RecordDialogTest, SegyOptionsLockedWhileRecording) {
    auto d = open(69);
    d->refresh();
    recording(true);
    // Breaks the rule on purpose during the recording, with revision 2 and EBCDIC text together.
    // The refresh must show revision 2 but leave the text format at 1 until the recording has
    // ended.
    storage.modifyControl([](StorageControl& s) { s.segyRevision = 2; s.segyTextFormat = 1; });
    d->refresh();
    for (int id : {c::kXtf, c::kSegy, c::kNewFile, c::kRevision1, c::kRevision2, c::kBigEndian, c::kLittleEndian,
                   c::kAscii, c::kEbcdic, c::kIbmFloat, c::kIeeeFloat, c::kOneChannel, c::kThreeChannels,
                   c::kArcSeconds, c::kDegrees, c::kHeaveCorrect, c::kMaxHeave, c::kStave, c::kMatchNames})
        EXPECT_FALSE(enabled(*d, id)) << id;
    EXPECT_TRUE(enabled(*d, c::kMaxSize));
    EXPECT_TRUE(enabled(*d, c::kDiskFree));
    EXPECT_EQ(d->find(c::kRevision2)->value, 1) << "a change made elsewhere shows";
    EXPECT_EQ(control().segyTextFormat, 1) << "no format change while recording";

    recording(false);
    storage.modifyControl([](StorageControl& s) { s.xtfActiveAlways = 1; });
    // The first refresh after the recording catches up on the postponed rule: text format goes
    // from 1 to 0 and sample format becomes 5, while XTF stays locked for its own reason.
    d->refresh();
    EXPECT_TRUE(enabled(*d, c::kSegy));
    EXPECT_TRUE(enabled(*d, c::kAscii));
    EXPECT_FALSE(enabled(*d, c::kEbcdic));
    EXPECT_FALSE(enabled(*d, c::kXtf)) << "XTF always written";
    EXPECT_EQ(control().segyTextFormat, 0);
    EXPECT_EQ(control().segyFormat, 5);
}

TEST_F(RecordDialogTest, ToolTipsOfEachVariant) {
    struct Row {
        int type;
        int id;
        const char* text;
    };
    // An id for which the variant has no text yields "missing toolTip:" and the control's number,
    // even if the control exists, as for big endian on type 5. The same control can read
    // differently by type: the size box names MB on type 4 but not on type 5.
    const Row rows[] = {
        {4, c::kMaxSize, "Maximum Recording File Size in MB [1 - 51200]"},
        {4, c::kMaxSizeSpin, "Maximum Recording File Size in MB [1 - 51200]"},
        {4, c::kDiskFree, "Minimum Available Disk Space Warning Level in MB [1 - 40000]"},
        {4, c::kStave, "When Recording also Record Bathymetric Stave Data"},
        {4, 1158, "When Recording also Record diagnostics"},
        {4, 1, "Close this dialog"},
        {4, c::kRevision1, "missing toolTip: 1237"},
        {5, c::kMaxSize, "Maximum Recording File Size [1 - 51200]"},
        {5, c::kHeaveCorrect, "Record heave corrected samples in SEG-Y file"},
        {5, c::kMaxHeave, "Max heave in meters for heave corrected samples in SEG-Y file [1 - 10]"},
        {5, c::kBigEndian, "missing toolTip: 1239"},
        {5, c::kThreeChannels, "Record Three Channels of SEG-Y Data, Envelope, Real, and Imaginary"},
        {75, c::kHeaveCorrect, "Record heave corrected trace data in SEG-Y file"},
        {75, c::kMatchNames, "missing toolTip: 1160"},
        {75, c::kStave, "missing toolTip: 1161"},
    };
    for (const Row& r : rows) {
        auto d = open(r.type);
        EXPECT_EQ(d->toolTip(r.id), r.text) << r.type << " " << r.id;
    }
}

}  // namespace
}  // namespace qv
