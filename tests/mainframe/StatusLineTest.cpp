// The status lines: the items with their "NA" rules, the layout per system type and position
// kind, and the survey sentence taking over the mark and the time offset.
#include <gtest/gtest.h>

#include "mainframe/StatusLine.h"

namespace qv {
namespace {

// Fills one StatusInputs, changes a few of its fields and compares the text that
// composeStatusLines returns as lineA and lineB. lineInputs supplies the shared starting record
// for a given system type and position kind, so a test sets just the fields its rule depends on.
// Whole-line comparisons pin the gaps between items, while substring checks through the helper
// here pin a single item wherever the layout puts it. statusLayout is also checked directly,
// because the layout number decides which items appear and how far apart they stand.
bool has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// The expected strings in the tests below are derived from these values, so changing one here
// changes the text of several tests. The kind decides how the position pair is read: the same two
// integers print as latitude and longitude for kind 2 and as millimetres for kind 1.
StatusInputs lineInputs(int type, int kind) {
    StatusInputs in;
    in.systemType = SystemType{type};
    in.pingSSL = 12;
    in.pingSSH = 34;
    in.latest.coordinateUnits = kind;
    in.latest.positionY = 600000 * 45 + 300000;  // 45 deg 30 min N
    // Longitude uses the same 600000 units to a degree, negative to the west, so this is 12
    // degrees W. For kind 1 the same number appears unscaled as "X -7200000 mm".
    in.latest.positionX = -(600000 * 12);
    // Year, day of the year counted from 1, hour, minute, second. In 2026, not a leap year,
    // December 1 is day 335, so day 348 is December 14.
    in.latest.dateTime = {2026, 348, 18, 5, 9};
    // Hundredths of a degree, so 90 degrees; the item test below shows 36000 as 360.0 and treats
    // anything above it as not available.
    in.latest.heading = 9000;
    in.latest.altitude = 12500;
    // Shifting by 20 multiplies by 1048576, so this is exactly the "5 MB" of the free space item.
    in.freeBytes = int64_t{5} << 20;
    in.markNumber = 17;
    return in;
}

// Both halves use the same type and numbers, so the differences come from the kind alone. Kind 2
// puts the Y value first, as Lat, where 27300000 / 600000 = 45.5 degrees; kind 1 puts X first and
// prints both integers as they are.
TEST(StatusLine, PositionKindChoosesTheLayoutAndTheOrderOfThePair) {
    const StatusLines geo = composeStatusLines(lineInputs(4, 2));
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    // The digits of the latitude are left out of the comparison.
    EXPECT_EQ(geo.lineA.rfind(" SSL: 12  SSH: 34   Lat: ", 0), 0u) << geo.lineA;
    EXPECT_TRUE(has(geo.lineA, "N, Lon: ")) << geo.lineA;
    // Layout 0's line B: cursor (empty) 4 mark 4 date 4 time 4 offset (empty) 7 free space.
    EXPECT_EQ(geo.lineB, "     Mark:     17    Date: Dec. 14, 2026    Time: 18:05:09           Free Space: 5 MB");

    const StatusLines xy = composeStatusLines(lineInputs(4, 1));
    EXPECT_EQ(xy.lineA.rfind(" SSL: 12  SSH: 34   X -7200000 mm, Y 27300000 mm   Course: ", 0), 0u) << xy.lineA;
    // Layout 1 separates its items by one space less than layout 0: 3 instead of 4 between mark,
    // date and time, and 10 instead of 11 before the free space, since the empty offset item still
    // leaves its 7.
    EXPECT_EQ(xy.lineB, "    Mark:     17   Date: Dec. 14, 2026   Time: 18:05:09          Free Space: 5 MB");
}

// The kind splits types 4 and 62 into two layouts each: 0 or 1, and 14 or 15. For type 4, kinds 1
// and 3 share layout 1. Several types also meet in one layout, as 5, 57, 69 and 75 do in layout 2.
TEST(StatusLine, LayoutsBySystemType) {
    struct Case {
        int type, kind, layout;
    } cases[] = {
        {4, 2, 0}, {4, 1, 1}, {4, 3, 1}, {5, 2, 2}, {27, 1, 5}, {18, 2, 8}, {29, 3, 11}, {48, 2, 12},
        {62, 2, 14}, {62, 1, 15}, {54, 1, 6}, {57, 1, 2}, {69, 3, 2}, {75, 1, 2}, {2, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(statusLayout(SystemType{c.type}, c.kind), c.layout) << c.type << " kind " << c.kind;
}

// Type 54 gets no position, mark, date or time although the shared inputs carry them. The free
// space moves to line A, and line B must be an empty string rather than padding.
TEST(StatusLine, LayoutSixWritesCountersAndFreeSpaceOnly) {
    StatusInputs in = lineInputs(54, 2);
    in.pingSB = 1;
    in.pingSSV = 4;
    const StatusLines lines = composeStatusLines(in);
    EXPECT_EQ(lines.lineA, " SB: 1  SSL: 12  SSH: 34 SSV: 4      Free Space: 5 MB");
    EXPECT_EQ(lines.lineB, "");
}

// Each case sits at or next to a limit of one item. Heading 36000 still prints and 36001 does not;
// altitude 0 is "NA" while 1 mm prints as 0.0; free space of 0 is a full disk while -1 means no
// folder. Depth 12.25 is expected as 12.2, a tie rounded to the even digit.
TEST(StatusLine, ItemsAndTheirNotAvailableRules) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything;
        // whatever a case needs has to be written inside its body.
        void (*change)(StatusInputs&);
        const char* shown;
    } cases[] = {
        {"heading above 36000", [](StatusInputs& in) { in.latest.heading = 36001; }, "Heading: NA"},
        {"heading 36000", [](StatusInputs& in) { in.latest.heading = 36000; }, "Heading: 360.0"},
        {"no course", [](StatusInputs& in) { in.latest.course = 0; }, "Course: NA"},
        {"a course", [](StatusInputs& in) { in.latest.course = 32; in.latest.courseValid = 1; }, "Course: 32.00"},
        {"altitude 0", [](StatusInputs& in) { in.latest.altitude = 0; }, "Altitude: NA"},
        {"altitude 1 mm", [](StatusInputs& in) { in.latest.altitude = 1; }, "Altitude:    0.0"},
        {"no record folder", [](StatusInputs& in) { in.freeBytes = -1; }, "Record Dir: Not Found"},
        {"a full disk", [](StatusInputs& in) { in.freeBytes = 0; }, "Free Space: 0 MB"},
        {"a folder a peer chose", [](StatusInputs& in) { in.peerRecordDir = "/data/elsewhere"; },
         "Free Space: 5 MB  Record Dir set by a peer: /data/elsewhere"},
        {"a folder a peer chose that failed", [](StatusInputs& in) { in.peerRecordDirFailed = "/data/full"; },
         "Free Space: 5 MB  Record Dir set by a peer failed: /data/full; recording in the one before"},
        {"under 1 MB", [](StatusInputs& in) { in.freeBytes = 1000; }, "Free Space: 0 MB"},
        {"the disk behind the recording", [](StatusInputs& in) { in.recordBehind = true; in.pingsNotRecordedBehind = 12; },
         "Free Space: 5 MB  Record: BEHIND, 0.0 s (0 MB) behind, 12 pings not recorded"},
        {"the disk behind, nothing left out yet",
         [](StatusInputs& in) { in.recordBehind = true; in.recordLagMs = 2'345; in.recordLagBytes = 7u << 20; },
         "Free Space: 5 MB  Record: BEHIND, 2.3 s (7 MB) behind, 0 pings not recorded"},
        {"the disk caught up", [](StatusInputs& in) { in.pingsNotRecordedBehind = 12; },
         "Free Space: 5 MB  Record: 12 pings not recorded, the disk was behind"},
        {"day beyond the year", [](StatusInputs& in) { in.latest.dateTime[1] = 366; }, "Date:  00, 2026"},
        {"year before 1991", [](StatusInputs& in) { in.latest.dateTime[0] = 1990; }, "Date: NA"},
        {"date format 3", [](StatusInputs& in) { in.latest.dateFormat = 3; }, "Date: 2026/12/14"},
        {"date format 9", [](StatusInputs& in) { in.latest.dateFormat = 9; }, "Date: NA"},
        {"negative second", [](StatusInputs& in) { in.latest.dateTime[4] = -1; }, "Time: NA"},
        {"valid KP", [](StatusInputs& in) { in.latest.kilometrePointValid = 1; in.latest.kilometrePoint = 1.5f; }, "KP:    1.500"},
        {"pressure source 1", [](StatusInputs& in) { in.pressureSource = 1; in.latest.pressure = 2500; }, "Pressure:    2.500"},
        {"pressure source 7", [](StatusInputs& in) { in.pressureSource = 7; }, "Depth: NA"},
        {"bathymetric depth", [](StatusInputs& in) { in.bathymetric = true; in.latest.depth = 12.25f; in.latest.depthMeasured = 1; }, "Depth:    12.2"},
        // The depth by the model's rule, as the depth readout and the depth alarm know it.
        {"bathymetric depth not flagged", [](StatusInputs& in) { in.bathymetric = true; in.latest.depth = 12.25f; }, "Depth: NA"},
        {"depth as reported, unflagged", [](StatusInputs& in) { in.pressureSource = 2; in.latest.depth = 12.25f; }, "Depth:    12.2"},
        {"depth as reported, negative", [](StatusInputs& in) { in.pressureSource = 2; in.latest.depth = -1; }, "Depth: NA"},
        // A measured depth is known whatever its sign: at the surface, from the pressure.
        {"depth as reported, measured at the surface",
         [](StatusInputs& in) { in.pressureSource = 2; in.latest.depth = -0.1f; in.latest.depthMeasured = 1; },
         "Depth:    -0.1"},
        {"sonar's own depth at the surface",
         [](StatusInputs& in) { in.systemType = SystemType{75}; in.latest.depth = -0.1f; in.latest.depthMeasured = 1; },
         "Depth:    -0.1"},
        // The pressure flag alone measures no depth: a manual 0 stamped into the ping is none.
        {"survey edition, manual depth 0 with the pressure flagged",
         [](StatusInputs& in) { in.systemType = SystemType{62}; in.pressureSource = 2; in.latest.depth = 0; in.latest.depthOrPressureValid = 1; in.latest.pressureValid = 1; },
         "Depth: NA"},
        {"survey edition at the surface",
         [](StatusInputs& in) { in.systemType = SystemType{62}; in.pressureSource = 2; in.latest.depth = 0; }, "Depth: NA"},
        {"survey edition submerged",
         [](StatusInputs& in) { in.systemType = SystemType{62}; in.pressureSource = 2; in.latest.depth = 30; }, "Depth:    30.0"},
        {"sonar's own depth not flagged", [](StatusInputs& in) { in.systemType = SystemType{75}; in.latest.depth = 30; }, "Depth: NA"},
        // The power item says what the Power pane says of the transmitters.
        {"power while transmitting", [](StatusInputs& in) { in.systemType = SystemType{41}; in.latest.transmitLevel[2] = 100; }, "Power: 100%"},
        {"power, transmitters off",
         [](StatusInputs& in) { in.systemType = SystemType{41}; in.latest.transmitLevel[2] = 100; in.transmitting = false; }, "Power: OFF"},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each case keep one change from leaking into the next. Type 4 with kind
        // 2 is the base, and cases for other models overwrite systemType in their own change.
        StatusInputs in = lineInputs(4, 2);
        c.change(in);
        const StatusLines lines = composeStatusLines(in);
        // Joining the lines lets a case ignore which of the two holds its item. The bar between
        // them keeps a match from running from the end of line A into line B.
        EXPECT_TRUE(has(lines.lineA + "|" + lines.lineB, c.shown)) << c.what << "\n" << lines.lineA << "\n" << lines.lineB;
    }
}

// Without a sentence the mark comes from markNumber and the offset item stays out of the line.
// With one, eventNumber replaces the mark, right-aligned in the same columns, and the offset
// appears.
TEST(StatusLine, TheSurveySentenceTakesOverTheMarkAndTheTimeOffset) {
    StatusInputs in = lineInputs(4, 2);
    in.latest.pingTime = 1000;
    // The ping's seconds come from pingTime and its fraction from the last three digits here, 250.
    // The ping is thus at 1000.250 s and the sentence below at 999.750 s, which gives the expected
    // 500 ms.
    in.latest.millisecondsToday = 5000250;
    StatusLines lines = composeStatusLines(in);
    EXPECT_TRUE(has(lines.lineB, "Mark:     17")) << lines.lineB;
    EXPECT_FALSE(has(lines.lineB, "Ping minus")) << lines.lineB;

    auto sentence = std::make_shared<TarvikKQSSS>();
    sentence->time = 999;
    sentence->milliseconds = 750;
    sentence->eventNumber = 4321;
    in.survey = sentence;
    lines = composeStatusLines(in);
    EXPECT_TRUE(has(lines.lineB, "Mark:   4321")) << lines.lineB;
    EXPECT_TRUE(has(lines.lineB, "Ping minus Tarvik time (ms): 500")) << lines.lineB;
}

// The age of the second channel is counted in traces of the first: channel0Traces minus the count
// noted at the second channel's last trace. At 119 - 100 = 19 it is still shown; at 20 it goes.
TEST(StatusLine, TheSecondChannelVanishesAfterTwentyPingsOfTheFirst) {
    StatusInputs in = lineInputs(48, 2);
    // In the order of the pulse item: lower and upper frequency in kHz, length in ms, pulse ID.
    in.subBottom.channels[0] = {2.0f, 8.0f, 20.0f, 3};
    in.subBottom.channels[1] = {4.0f, 12.0f, 10.0f, 4};
    in.latest.reflectionLevel = {-12.5f, -20.25f};
    in.subBottom.channel0TracesAtChannel1 = 100;
    in.subBottom.channel0Traces = 119;
    StatusLines lines = composeStatusLines(in);
    EXPECT_TRUE(has(lines.lineB, "RC: -12.50 dB -20.25 dB")) << lines.lineB;
    EXPECT_TRUE(has(lines.lineB, "Pulse:  2.0 -  8.0 kHz   20.00 ms  ID: 3    4.0 - 12.0 kHz   10.00 ms  ID: 4"))
        << lines.lineB;

    // Nothing but the count changes, so the second channel's stored pulse and reflection level are
    // still there and must be left out because of age. Both its RC value and its pulse go, while
    // the first channel's pulse stays.
    in.subBottom.channel0Traces = 120;
    lines = composeStatusLines(in);
    EXPECT_FALSE(has(lines.lineB, "-20.25")) << lines.lineB;
    EXPECT_FALSE(has(lines.lineB, "12.0 kHz")) << lines.lineB;
    EXPECT_TRUE(has(lines.lineB, "Pulse:  2.0 -  8.0 kHz")) << lines.lineB;
}

// The leading flag selects the short form with the ping alone; otherwise depth and position
// follow. The position carries its own kind, the final 2, and its X comes before Y, so 600000 * 10
// is the latitude of 10 degrees. A longitude of 0 is written as E.
TEST(StatusLine, CursorReadout) {
    StatusInputs in = lineInputs(4, 2);
    in.cursor = CursorReadout{true, 88, 0, 0, 0, 0};
    EXPECT_TRUE(has(composeStatusLines(in).lineB, " Cursor: Ping: 88")) << composeStatusLines(in).lineB;
    in.cursor = CursorReadout{false, 89, 4.5f, 0, 600000 * 10, 2};
    EXPECT_TRUE(has(composeStatusLines(in).lineB, "Cursor: Ping 89  Depth 4.5  Lat 10:00.0000 N  Lon  0:00.0000 E"))
        << composeStatusLines(in).lineB;
    // The cursor is still set, but ping 0 counts as no readout: the line opens with the same
    // padding before the mark as it does without a cursor.
    in.cursor->ping = 0;
    EXPECT_EQ(composeStatusLines(in).lineB.rfind("     Mark:", 0), 0u) << composeStatusLines(in).lineB;
}

}  // namespace
}  // namespace qv
