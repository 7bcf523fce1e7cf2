// The latest values the document takes from each shown trace, and the page meters it feeds.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "common/messages/SonarDataHeader.h"
#include "display/document/CSubBottomData.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/document/DocumentFakes.h"

namespace qv {
namespace {

using test::CallLog;
using test::joined;

// Feeds hand-made traces to a CSubBottomData and checks two results: the latest values it derives
// from the trace headers, and the meter calls it makes on registered pages. The fixture serves the
// first group: show() edits a fresh record and hands it over through update(), then the test reads
// latest() or state(). One document lives through a whole test, so the values and times left by
// one trace are the starting point of the next. The page tests build their own documents instead,
// because the system type is given at construction, and compare the recorded calls as text.
class LatestValuesTest : public ::testing::Test {
protected:
    // The body runs when the document already exists but before any update(), so both settings are
    // in place for the first trace. 1490 is the speed the header test expects back once a trace
    // brings no valid one.
    LatestValuesTest() : bank(log), doc(bank.table, parts.setup(0, 0)) {
        general.changeCount = 1;  // nothing to load from a profile
        general.WaterSoundSpeed = 1490.0f;
    }
    // The threshold has a fraction on purpose: the document's state holds a whole number, and 42.7
    // must arrive there as 42.
    void setTracking(int channel, bool on) {
        store.changeChannel(channel, [on](DisplayChannelSettings& c) {
            c.TrackEnable = on ? 1 : 0;
            c.TrackThreshold = 42.7f;
        });
    }
    // A shown side-scan trace (kind 2) with the given header edits.
    void show(const std::function<void(DisplayMessage&)>& edit) {
        // Each call starts from a new record, so header edits and validity flags of an earlier
        // trace cannot leak into this one; what persists is in the document.
        auto record = test::traceRecord(20, 0, 2);
        edit(*record);
        doc.update(std::move(record));
    }

    // Members are built in declaration order, whatever the initialiser list says: the log must
    // precede the bank that takes it, and the settings and the bank must precede the document
    // built from them. The two references are shorthands into parts, so a test's edit acts on the
    // settings the document was set up with.
    CallLog log;
    test::DocumentBasics parts;
    DisplaySettings& store = parts.store;
    GeneralSettings& general = parts.general;
    test::ViewBank bank;
    CSubBottomData doc;
};

// The speed is put together from two header fields: 45 tenths give 4.5 knots and the digit 7 adds
// 0.07, so 4.57. The override makes the header's speed count even with its flag clear; with
// neither flag nor override both the speed and its flag go to 0.
TEST_F(LatestValuesTest, SpeedFromTheHeaderWhenValidOrOverridden) {
    const struct {
        bool valid;
        int override;
        float speed;
        uint8_t speedValid;
    } cases[] = {{true, 0, 4.57f, 1}, {false, 1, 4.57f, 1}, {false, 0, 0.0f, 0}};
    for (const auto& c : cases) {
        // Changed without touching changeCount, so the override has to take effect on the next
        // trace with no settings reload.
        general.SpeedOverride = c.override;
        show([&](DisplayMessage& r) {
            r.header.speed = 45;         // tenths of a knot
            r.header.fractionBits2 = 7;  // hundredths digit
            r.header.validityFlags = c.valid ? ValidSpeed : 0;
        });
        EXPECT_FLOAT_EQ(doc.latest().speed, c.speed) << c.valid << c.override;
        EXPECT_EQ(doc.latest().speedValid, c.speedValid);
    }
}

// The distance is that of the latest interval, not a running sum: 10 knots are 5.14444 m/s, so the
// step from 1000 to 3000 ms gives 10.28888 m, without the metres of the first second. Each kind
// measures against its own previous time, which starts at 0.
TEST_F(LatestValuesTest, DistanceOnlyBetweenTracesOfOneKindLessThan20SecondsApart) {
    auto showAt = [&](uint32_t ms, int kind) {
        auto record = test::traceRecord(20, kind % 2, kind);
        record->header.validityFlags = ValidSpeed;
        record->header.speed = 100;  // 10 knots
        record->header.millisecondsToday = ms;
        doc.update(std::move(record));
    };
    showAt(1000, 2);  // first trace of the kind: 1000 ms after "0", so a distance is taken
    showAt(3000, 2);
    EXPECT_NEAR(doc.latest().distance, 10 * 0.514444 * 2.0, 1e-4);
    // Measured from kind 4's initial 0, hence 3.5 s; against the kind-2 trace at 3000 ms it would
    // be 0.5 s.
    showAt(3500, 4);  // another kind keeps its own time
    EXPECT_NEAR(doc.latest().distance, 10 * 0.514444 * 3.5, 1e-4);
    showAt(23000, 2);  // exactly 20 s after the last kind-2 trace: unchanged
    EXPECT_NEAR(doc.latest().distance, 10 * 0.514444 * 3.5, 1e-4);
    showAt(23000, 2);  // no time passed: unchanged
    // Also shows that a rejected interval still moves the kind's time on. Had 3000 been kept when
    // 23000 was refused, this trace would lie 19 s later and change the distance to about 97.7 m.
    showAt(22000, 2);  // back in time (day change): unchanged
    EXPECT_NEAR(doc.latest().distance, 10 * 0.514444 * 3.5, 1e-4);
    EXPECT_EQ(doc.latest().kindTime[2], 22000u);
    EXPECT_EQ(doc.latest().kindTime[4], 3500u);
}

// The bottom range is in metres and the altitude in millimetres, with the fraction cut off:
// 12.3456 becomes 12345, not 12346. The replacement needs all three conditions; each of the other
// rows breaks one of them and keeps the header's 900.
TEST_F(LatestValuesTest, AltitudeFromTheBottomRangeOnlyWhenTrackingAndTheHeaderHasNone) {
    const struct {
        bool tracking;
        int altitudeOverride;
        bool headerValid;
        int32_t expected;
    } cases[] = {
        {true, 0, false, 12345},  // replaced, and written into the trace
        {true, 0, true, 900},
        {true, 1, false, 900},
        {false, 0, false, 900},
    };
    for (const auto& c : cases) {
        setTracking(2, c.tracking);
        general.AltitudeOverride = c.altitudeOverride;
        show([&](DisplayMessage& r) {
            r.header.altitude = 900;
            r.bottomRange = 12.3456f;
            r.header.validityFlags = c.headerValid ? ValidAltitude : 0;
        });
        // For this to hold, the altitude must be written into the record before the document
        // passes the record on to its views.
        EXPECT_EQ(doc.latest().altitude, c.expected);
        // The views see the value in the trace's header.
        EXPECT_EQ(bank.view(ViewKind::SideScanWaterfall, 0).seenAltitude, c.expected);
        EXPECT_EQ(doc.state().trackingOn, c.tracking ? 1 : 0);
        // The threshold is copied whether tracking is on or off.
        EXPECT_EQ(doc.state().trackThreshold, 42);
    }
}

// Converting a float outside the int32 range is undefined in C++, so the bound has to come before
// the cast. 3e9 m would be 3e12 mm and stops at INT32_MAX. A NaN fails every comparison with a
// limit and needs its own answer, 0. The last row is the ordinary path: 1.9 mm is cut to 1.
TEST_F(LatestValuesTest, BottomRangesBeyondTheAltitudeWordAreBoundedNotWrapped) {
    setTracking(2, true);
    general.AltitudeOverride = 0;
    const struct {
        float bottomRange;
        int32_t expected;
    } cases[] = {{3e9f, INT32_MAX}, {-3e9f, INT32_MIN}, {std::nanf(""), 0}, {0.0019f, 1}};
    for (const auto& c : cases) {
        show([&](DisplayMessage& r) { r.bottomRange = c.bottomRange; });
        EXPECT_EQ(doc.latest().altitude, c.expected) << c.bottomRange;
    }
}

// The two channels are set to opposite values so the result tells which one was read. The first
// trace leaves trackingOn at 1, so the 0 after display channel 9 must come from channel 2 and is
// not a leftover.
TEST_F(LatestValuesTest, TrackingFromTheRecordsDisplayChannelElseChannel2) {
    setTracking(2, false);
    setTracking(4, true);
    show([](DisplayMessage& r) { r.displayChannel = 4; });
    EXPECT_EQ(doc.state().trackingOn, 1);
    show([](DisplayMessage& r) { r.displayChannel = 9; });
    EXPECT_EQ(doc.state().trackingOn, 0);
}

// Three traces on one document: a fully filled side-scan header, a sub-bottom trace, and a header
// with other flags. The last shows that validity follows the newest trace and does not stick.
TEST_F(LatestValuesTest, HeaderValuesAndTheirFlags) {
    show([](DisplayMessage& r) {
        auto& h = r.header;
        h.pingTime = 1700000000;
        h.millisecondsToday = 4321;
        h.longitudeOrX = 11;
        h.latitudeOrY = 22;
        h.coordinateUnits = 2;
        h.heading = 9000;
        h.course = 45;
        // The upper byte holds the hundredths, so 45 and 25 make 45.25. The value is stored
        // although ValidCourse is clear; just courseValid reports that.
        h.fractionBits = static_cast<uint16_t>(25 << 8);  // course hundredths
        h.depth = 12500;
        h.kilometrePoint = 3.5f;
        h.heave = 0.25f;
        h.soundSpeed = 1510.0f;
        h.hundredthsValue = 77;
        h.maxSampleValue = 3210;
        h.sweepLength = 2;
        // The bits above the lowest four are thousandths of the pulse length: 2 and 500 make 2.5.
        // The low four bits belong to the speed's hundredths digit, so both values share this
        // word.
        h.fractionBits2 = static_cast<uint16_t>(500 << 4);
        h.validityFlags =
            ValidPosition | ValidDepth | ValidKilometrePoint | ValidHeave | ValidSoundSpeed;
    });
    const LatestValues& v = doc.latest();
    EXPECT_EQ(v.pingTime, 1700000000);
    EXPECT_EQ(v.positionX, 11);
    EXPECT_EQ(v.positionY, 22);
    EXPECT_EQ(v.positionValid, 1);
    EXPECT_FLOAT_EQ(v.course, 45.25f);
    EXPECT_EQ(v.courseValid, 0) << "the course bit is clear";
    EXPECT_FLOAT_EQ(v.depth, 12.5f);
    EXPECT_EQ(v.depthOrPressureValid, 1);
    EXPECT_EQ(v.depthMeasured, 1);
    EXPECT_EQ(v.pressureValid, 0);
    EXPECT_FLOAT_EQ(v.kilometrePoint, 3.5f);
    EXPECT_EQ(v.kilometrePointValid, 1);
    EXPECT_FLOAT_EQ(v.heave, 0.25f);
    EXPECT_FLOAT_EQ(doc.state().waterSoundSpeed, 1510.0f);
    EXPECT_EQ(v.transmitLevel[2], 77);  // kind 2
    EXPECT_EQ(v.signalLevel[2], 3210);
    EXPECT_FLOAT_EQ(v.pulseLength, 2.5f);

    // Levels are stored per kind: kind 1 writes entry 1 and must leave entry 0 alone.
    auto subBottom = test::traceRecord(0, 1, 1);
    subBottom->reflectionLevel = -12.5f;
    doc.update(std::move(subBottom));
    EXPECT_FLOAT_EQ(doc.latest().reflectionLevel[1], -12.5f);
    EXPECT_FLOAT_EQ(doc.latest().reflectionLevel[0], 0.0f);

    // The assignment replaces all flags, so depth, kilometre point, heave and sound speed are now
    // without a valid bit. Pressure alone raises the combined depth-or-pressure flag but not
    // depthMeasured.
    show([](DisplayMessage& r) { r.header.validityFlags = ValidPressure | ValidCourse; });
    EXPECT_EQ(doc.latest().courseValid, 1);
    EXPECT_EQ(doc.latest().depthOrPressureValid, 1);
    EXPECT_EQ(doc.latest().depthMeasured, 0) << "a valid pressure alone measures no depth";
    EXPECT_EQ(doc.latest().pressureValid, 1);
    EXPECT_EQ(doc.latest().kilometrePointValid, 0);
    EXPECT_FLOAT_EQ(doc.latest().heave, 0.0f);
    EXPECT_FLOAT_EQ(doc.state().waterSoundSpeed, 1490.0f);  // the general settings' value
}

// One row: a document of the given system type, the pages registered with it, one trace, and the
// exact page calls that trace must cause, in order and separated by spaces.
struct FeedCase {
    const char* name;
    int systemType;
    int subsystem;
    int kind;
    int side;
    uint32_t mark;
    // An initializer_list refers to its array without owning it. The arrays last as long as the
    // table because the rows are brace-initialised in place; a FeedCase copied out of the table
    // must not outlive it.
    std::initializer_list<PageSlot> registered;
    const char* expected;
};

// Pages are named by their register slot number.
TEST(PageFeeding, MetersOfTheSystemTypesPages) {
    // In the side-scan rows the kind selects the meter: level is kind - 2, and the frequency,
    // pulse and duration index is half of that, rounded down. Kind 4 gives level2 and freq1, kind
    // 7 gives level5 and freq2. Which meters exist besides the level depends on the system type
    // and page.
    const FeedCase cases[] = {
        {"receive, starboard low: level only",
         0,
         20,
         3,
         1,
         0,
         {PageSlot::Receive},
         "p15:level1=500"},
        {"receive, port high",
         4,
         21,
         4,
         0,
         0,
         {PageSlot::Receive},
         "p15:level2=500 p15:freq1=100-120 p15:pulses1=2"},
        {"clear mark on side 0: zeroes first, then the own level",
         0,
         20,
         3,
         0,
         0xFFFFF,
         {PageSlot::Receive},
         "p15:level0=0 p15:level1=0 p15:level2=0 p15:level3=0 p15:freq0=0-0 p15:freq1=0-0 "
         "p15:pulses0=0 "
         "p15:pulses1=0 p15:level1=500"},
        {"clear mark on side 1 clears nothing",
         0,
         20,
         3,
         1,
         0xFFFFF,
         {PageSlot::Receive},
         "p15:level1=500"},
        {"13 without its transmit page feeds the second one",
         13,
         20,
         5,
         1,
         0,
         {PageSlot::Receive, PageSlot::TransmitMardisC},
         "p15:level3=500 p7:level3=500"},
        {"13 with its transmit page",
         13,
         20,
         5,
         1,
         0,
         {PageSlot::Receive, PageSlot::TransmitMardis, PageSlot::TransmitMardisC},
         "p15:level3=500 p6:level3=500"},
        {"1: single frequency",
         1,
         20,
         2,
         0,
         0,
         {PageSlot::TransmitMP},
         "p1:level0=500 p1:pulses0=2"},
        {"12", 12, 20, 3, 1, 0, {PageSlot::TransmitSAS}, "p4:level1=500"},
        {"20: high port",
         20,
         21,
         4,
         0,
         0,
         {PageSlot::TransmitMardis},
         "p6:level2=500 p6:freq1=100-120"},
        {"22",
         22,
         20,
         2,
         0,
         0,
         {PageSlot::TransmitDashelMP},
         "p8:level0=500 p8:freq0=100-120 p8:pulses0=2"},
        {"27",
         27,
         20,
         2,
         0,
         0,
         {PageSlot::TransmitTesmir},
         "p9:level0=500 p9:freq0=100-120 p9:pulses0=2 p9:dur0=3.500000"},
        {"29: sub-bottom",
         29,
         0,
         0,
         0,
         0,
         {PageSlot::ReceiveC},
         "p16:level4=500 p16:freq2=100-120 p16:pulses2=2"},
        {"41: high port",
         41,
         21,
         4,
         0,
         0,
         {PageSlot::TransmitUlvain},
         "p11:level2=500 p11:freq1=100-120 p11:dur1=3.500000"},
        {"5: sub-bottom level", 5, 0, 0, 0, 0, {PageSlot::TransmitSB}, "p2:level0=500"},
        {"48: second sub-bottom channel",
         48,
         0,
         1,
         1,
         0,
         {PageSlot::TransmitSBPP},
         "p3:level1=500"},
        {"50: side-scan meters go to a page these types do not fill",
         50,
         20,
         2,
         0,
         0,
         {PageSlot::TransmitUlvain, PageSlot::TransmitSB},
         ""},
        {"57: very high port",
         57,
         22,
         6,
         0,
         0,
         {PageSlot::TransmitWendrik3, PageSlot::TransmitSB},
         "p12:level4=500 p12:freq2=100-120 p12:dur2=3.500000"},
        {"57: no sub-bottom level",
         57,
         0,
         0,
         0,
         0,
         {PageSlot::TransmitWendrik3, PageSlot::TransmitSB},
         ""},
        {"70: sub-bottom level",
         70,
         0,
         0,
         0,
         0,
         {PageSlot::TransmitGantorB, PageSlot::TransmitSB},
         "p2:level0=500"},
        {"75: sub-bottom level",
         75,
         0,
         0,
         0,
         0,
         {PageSlot::TransmitNemtor3, PageSlot::TransmitSB},
         "p2:level0=500"},
        {"66: very high starboard",
         66,
         22,
         7,
         1,
         0,
         {PageSlot::TransmitNemtor3},
         "p13:level5=500 p13:freq2=100-120"},
        {"66: clear mark",
         66,
         22,
         7,
         0,
         0xFFFFF,
         {PageSlot::TransmitNemtor3},
         "p13:level0=0 p13:level1=0 p13:level2=0 p13:level3=0 p13:level4=0 p13:level5=0 "
         "p13:freq0=0-0 "
         "p13:freq1=0-0 p13:freq2=0-0 p13:level5=500 p13:freq2=100-120"},
        {"unregistered page is skipped", 0, 20, 2, 0, 0xFFFFF, {}, ""},
        {"type without pages", 8, 20, 2, 0, 0, {PageSlot::Receive}, ""},
        {"the status page reloads with every trace",
         99,
         20,
         2,
         0,
         0,
         {PageSlot::StatusAlt},
         "p17:load"},
    };
    // Everything is rebuilt for each row, since registered pages and earlier traces would
    // otherwise carry over into the next.
    for (const FeedCase& c : cases) {
        CallLog log;
        test::ViewBank bank(log);
        test::DocumentBasics parts;
        parts.general.changeCount = 1;
        CSubBottomData doc(bank.table, parts.setup(c.systemType, 0));
        // Separate from the log of the view bank, so view calls do not mix into the text compared
        // below.
        CallLog pageLog;
        std::vector<std::unique_ptr<test::RecordingPage>> pages;
        for (PageSlot slot : c.registered) {
            pages.push_back(std::make_unique<test::RecordingPage>(
                "p" + std::to_string(static_cast<int>(slot)), pageLog));
            // The document gets a plain pointer while the vector keeps ownership, so the pages
            // must stay alive for the update below.
            doc.registerPage(slot, pages.back().get());
        }
        auto record = test::traceRecord(c.subsystem, c.side, c.kind);
        record->markNumber = static_cast<int32_t>(c.mark);
        record->header.maxSampleValue = 500;
        record->startFrequency = 100;
        record->endFrequency = 120;
        record->header.pulseInfoLow = 2;
        // Together with the 500 thousandths in the next line this is the 3.500000 of the duration
        // meters.
        record->header.sweepLength = 3;
        record->header.fractionBits2 = static_cast<uint16_t>(500 << 4);
        doc.update(std::move(record));
        // The whole text is compared, so an extra call, a missing one or a changed order fails; an
        // empty expectation means no page was touched.
        EXPECT_EQ(joined(pageLog), c.expected) << c.name;
    }
}

// Type 48 keeps transmit values per sub-bottom channel, the kind being the channel. Each trace
// overwrites its channel, so pulse 8 replaces 7, while channel 0's traces are counted.
TEST(PageFeeding, SubBottomTransmitValues) {
    CallLog log;
    test::ViewBank bank(log);
    test::DocumentBasics parts;
    parts.general.changeCount = 1;
    CSubBottomData doc(bank.table, parts.setup(48, 0));
    auto show = [&](int kind, float start, uint16_t pulse) {
        auto record = test::traceRecord(0, kind, kind);
        record->startFrequency = start;
        record->endFrequency = start + 1;
        record->header.groupId = pulse;
        record->header.sweepLength = 5;
        doc.update(std::move(record));
    };
    show(0, 2, 7);
    show(0, 2, 8);
    show(1, 3, 9);
    const auto& v = doc.subBottomValues();
    EXPECT_FLOAT_EQ(v.channels[0].startFrequency, 2);
    EXPECT_EQ(v.channels[0].pulseNumber, 8);
    EXPECT_FLOAT_EQ(v.channels[1].endFrequency, 4);
    EXPECT_FLOAT_EQ(v.channels[1].pulseLength, 5);
    EXPECT_EQ(v.channel0Traces, 2);
    // The count of channel 0 as it stood when the channel 1 trace arrived: two traces had come
    // before it.
    EXPECT_EQ(v.channel0TracesAtChannel1, 2);

    // The single-channel types write channel 0 and do not count.
    CSubBottomData single(bank.table, parts.setup(5, 0));
    auto record = test::traceRecord(0, 0, 0);
    record->header.groupId = 3;
    single.update(std::move(record));
    EXPECT_EQ(single.subBottomValues().channels[0].pulseNumber, 3);
    EXPECT_EQ(single.subBottomValues().channel0Traces, 0);
}

}  // namespace
}  // namespace qv
