// The document's routing of traces to views, the settings hint order, the redraw order and
// the configuration of the views, with recording fake views in every slot.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "display/document/CSubBottomData.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/document/DocumentFakes.h"

namespace qv {
namespace {

using test::CallLog;
using test::joined;
using test::ViewBank;

// A document of one system type over a full bank of fakes. The member order matters: log precedes
// the bank whose views refer to it, and doc comes last because it is built from bank.table and
// parts.
struct DocumentHarness {
    explicit DocumentHarness(int systemType, int arrangement = 0)
        : bank(log), doc(bank.table, parts.setup(systemType, arrangement)) {
        general.changeCount = 1;  // nothing to load from a profile
        general.WaterSoundSpeed = 1500.0f;
        log.clear();  // the construction's configure calls
    }
    CallLog log;
    test::DocumentBasics parts;
    DisplaySettings& store = parts.store;
    GeneralSettings& general = parts.general;
    ViewBank bank;
    CSubBottomData doc;
};

// Columns: subsystem 0, 20, 21, 22, 70..72. "pN": the pair of view channel N (port for side 0,
// starboard for side 1); "sb": sub-bottom view 0; "sbs": sub-bottom view of the side.
struct RoutingRow {
    std::initializer_list<int> types;
    const char* columns[5];
};

// An empty cell means that no view may be called. The last row expects silence for every
// subsystem, also for the type numbers 99 and -1.
const RoutingRow kRouting[] = {
    {{0, 4, 13, 14, 15, 20, 22, 26, 28, 32, 37, 38, 39, 40, 47, 52, 53, 62, 67},
     {"", "p0", "p1", "", ""}},
    {{1, 12, 18, 30}, {"", "p0", "", "", ""}},
    {{29, 50, 51}, {"sb", "p0", "p1", "", ""}},
    {{5, 64, 65}, {"sb", "", "", "", ""}},
    {{48, 49, 68}, {"sbs", "", "", "", ""}},
    {{27, 33}, {"", "p0", "", "", "p2"}},
    {{41, 42, 43, 44, 45, 46}, {"", "p0", "p1", "", "p2"}},
    {{57, 58, 59, 69, 70, 71, 72, 73, 74}, {"sb", "p3", "p4", "p5", "p2"}},
    {{75}, {"sb", "p3", "p4", "p5", ""}},
    {{66}, {"", "p3", "p4", "p5", ""}},
    {{2, 3, 6, 7, 8, 9, 10, 11, 16, 17, 99, -1}, {"", "", "", "", ""}},
};

// Turns a cell into the name of a fake: "p3" with kind "W" and side 1 gives "W3s", and "sbs" with
// "sbW" and side 1 gives "sbW1", while "sb" gives "sbW0" for either side. An empty cell gives an
// empty name, which the caller leaves out of its expectation.
std::string viewName(const std::string& cell, const char* kind, const char* subBottomKind,
                     int side) {
    if (cell.empty()) return "";
    if (cell == "sb") return std::string(subBottomKind) + "0";
    if (cell == "sbs") return std::string(subBottomKind) + std::to_string(side);
    return std::string(kind) + cell.substr(1) + (side ? "s" : "p");
}

// These are exactly the types whose row in kRouting has a sub-bottom cell, so a change to one list
// needs the same change to the other.
bool hasReflection(int type) {
    for (int t : {5, 29, 50, 51, 57, 58, 59, 64, 65, 69, 70, 71, 72, 73, 74, 75, 48, 49, 68})
        if (t == type) return true;
    return false;
}

// Compares the whole log for each type, subsystem and side, so a call to a wrong view fails as
// surely as a missing one. The expected order is waveform, waterfall, reflection: type 57 with
// subsystem 20 on side 1 gives "F3s:1000 W3s:1000", and type 48 with subsystem 0 on side 1 gives
// "sbF1:1000 sbW1:1000 R1:1000".
TEST(DocumentRouting, EachTraceReachesExactlyTheViewsOfItsRow) {
    const int subsystems[] = {0, 20, 21, 22, 70, 71, 72};
    for (const RoutingRow& row : kRouting) {
        for (int type : row.types) {
            DocumentHarness h(type);
            for (int column = 0; column < 7; ++column) {
                const int subsystem = subsystems[column];
                // Loop columns 4, 5 and 6, subsystems 70 to 72, all read the fifth cell.
                const std::string cell = row.columns[column < 4 ? column : 4];
                for (int side = 0; side < 2; ++side) {
                    h.log.clear();
                    h.doc.update(test::traceRecord(subsystem, side, 2 + side));
                    CallLog expected;
                    // Type 62 shares its row with types that have waveforms but expects the
                    // waterfall call alone.
                    const std::string waveform = type == 62 ? "" : viewName(cell, "F", "sbF", side);
                    if (!waveform.empty()) expected.push_back(waveform + ":1000");
                    if (const auto w = viewName(cell, "W", "sbW", side); !w.empty())
                        expected.push_back(w + ":1000");
                    // Reflection views take part only for subsystem 0. Types 48, 49 and 68 have
                    // one for each side; the others use R0 for both sides.
                    if (subsystem == 0 && hasReflection(type))
                        expected.push_back((type == 48 || type == 49 || type == 68)
                                               ? "R" + std::to_string(side) + ":1000"
                                               : "R0:1000");
                    EXPECT_EQ(joined(h.log), joined(expected))
                        << "type " << type << " subsystem " << subsystem << " side " << side;
                }
            }
        }
    }
}

// Type 57 has a view in each column but the one for subsystem 0 on a second side, so silence here
// is due to the side or the subsystem. The first three pairs have a side other than 0 or 1, the
// last three a subsystem without a column, 73 being just past the 70 to 72 group.
TEST(DocumentRouting, OtherSidesAndSubsystemsReachNoView) {
    DocumentHarness h(57);
    for (const auto& [subsystem, side] :
         {std::pair{20, 2}, {20, -1}, {0, 2}, {23, 0}, {1, 0}, {73, 1}}) {
        h.doc.update(test::traceRecord(subsystem, side, 2));
        EXPECT_EQ(joined(h.log), "") << subsystem << "/" << side;
    }
}

// A record can carry two traces: byteTrace feeds the waveform, trace feeds the waterfall and the
// reflection view. Removing one must silence just the views that read it.
TEST(DocumentRouting, OnlyTheTracesARecordCarriesAreHandedOn) {
    DocumentHarness h(29);
    auto waveformOnly = test::traceRecord(0, 0, 0);
    waveformOnly->trace.reset();
    h.doc.update(std::move(waveformOnly));
    EXPECT_EQ(joined(h.log), "sbF0:1000");

    h.log.clear();
    auto waterfallOnly = test::traceRecord(0, 0, 0);
    waterfallOnly->byteTrace.reset();
    h.doc.update(std::move(waterfallOnly));
    EXPECT_EQ(joined(h.log), "sbW0:1000 R0:1000");
}

// update() takes over the record, so the live count must be back at its starting value once both
// are handed in. It returns 1 for a record, even one with no samples that reaches no view, and 0
// for null, when the views of the type get their settings instead.
TEST(DocumentRouting, UpdateFreesEveryRecordAndShowsOnlyThoseWithSamples) {
    DocumentHarness h(0);
    const int64_t before = DisplayMessage::liveCount();
    EXPECT_EQ(h.doc.update(test::traceRecord(20, 0, 2, 0)), 1);  // no samples: not shown
    EXPECT_EQ(joined(h.log), "");
    EXPECT_EQ(h.doc.update(test::traceRecord(20, 0, 2)), 1);
    EXPECT_EQ(joined(h.log), "F0p:1000 W0p:1000");
    EXPECT_EQ(DisplayMessage::liveCount(), before);

    h.log.clear();
    EXPECT_EQ(h.doc.update(nullptr), 0);  // no record: the settings are applied
    EXPECT_EQ(joined(h.log),
              "W1p:1002 W1s:1002 W0p:1002 W0s:1002 F1p:1002 F1s:1002 F0p:1002 F0s:1002");
}

// The lambda captures algorithm by reference, so the second update has to call it again to see the
// 0; a value read once at construction would stay 1.
TEST(DocumentRouting, EveryTraceTakesTheMultipingAlgorithmInForce) {
    CallLog log;
    test::DocumentBasics parts;
    parts.general.changeCount = 1;
    int32_t algorithm = 1;
    DocumentSetup setup = parts.setup(5);
    setup.multiPingAlgorithm = [&] { return algorithm; };
    ViewBank bank(log);
    CSubBottomData doc(bank.table, setup);
    doc.update(test::traceRecord(0, 0, 0));
    EXPECT_EQ(doc.state().multiPingAlgorithm, 1);
    algorithm = 0;
    doc.update(test::traceRecord(0, 0, 0));
    EXPECT_EQ(doc.state().multiPingAlgorithm, 0);
}

struct OrderRow {
    std::initializer_list<int> types;
    const char* order;
};

// Waterfalls come first, then waveforms, then reflection views, unlike the redraw order below,
// where the side-scan views are grouped by channel.
TEST(DocumentRouting, SettingsHintInTableOrder) {
    const OrderRow rows[] = {
        {{0, 4, 13, 14, 15, 20, 22, 26, 28, 32, 37, 38, 39, 40, 47, 52, 53, 67},
         "W1p W1s W0p W0s F1p F1s F0p F0s"},
        {{62}, "W1p W1s W0p W0s"},
        {{1, 12, 18, 30}, "W0p W0s F0p F0s"},
        {{29, 50, 51}, "W1p W1s W0p W0s sbW0 F1p F1s F0p F0s sbF0 R0"},
        {{5, 64, 65}, "sbW0 sbF0 R0"},
        {{48, 49, 68}, "sbW0 sbW1 sbF0 sbF1 R0 R1"},
        {{27, 33}, "W0p W0s W2p W2s F0p F0s F2p F2s"},
        {{41, 42, 43, 44, 45, 46}, "W1p W1s W0p W0s W2p W2s F1p F1s F0p F0s F2p F2s"},
        {{57, 58, 59, 69, 70, 71, 72, 73, 74},
         "sbW0 W3p W3s W4p W4s W5p W5s W2p W2s sbF0 F3p F3s F4p F4s F5p F5s F2p F2s R0"},
        {{75}, "sbW0 W3p W3s W4p W4s W5p W5s sbF0 F3p F3s F4p F4s F5p F5s R0"},
        {{66}, "W3p W3s W4p W4s W5p W5s F3p F3s F4p F4s F5p F5s"},
        {{2, 3, 99}, ""},
    };
    for (const OrderRow& row : rows) {
        for (int type : row.types) {
            DocumentHarness h(type);
            h.doc.applyDisplaySettings();
            CallLog expected;
            std::string order = row.order;
            // Splits at the spaces. find() gives npos at the last name and min() turns that into
            // the end of the text: "W0p W0s" is cut at 0 to 3 and 4 to 7, then start is 8 and the
            // loop ends. An empty order adds nothing, so the log must be empty too.
            for (size_t start = 0; start < order.size();) {
                const size_t end = std::min(order.find(' ', start), order.size());
                expected.push_back(order.substr(start, end - start) + ":1002");
                start = end + 1;
            }
            EXPECT_EQ(joined(h.log), joined(expected)) << "type " << type;
        }
    }
}

// Where a channel has both kinds of view, its waveforms come before its waterfalls, except in the
// row of type 0, where channel 1 starts with the waterfalls. That order is expected as it stands,
// so the rows cannot be derived from one another.
TEST(DocumentRouting, RedrawInTableOrder) {
    const OrderRow rows[] = {
        {{29, 50, 51}, "F1p F1s W1p W1s F0p F0s W0p W0s sbF0 sbW0 R0"},
        {{5, 64, 65}, "sbF0 sbW0 R0"},
        {{48, 49, 68}, "sbF0 sbF1 sbW0 sbW1 R0 R1"},
        {{0, 4, 13, 14, 15, 20, 22, 26, 28, 32, 37, 38, 39, 40, 47, 52, 53, 67},
         "W1p W1s F1p F1s F0p F0s W0p W0s"},
        {{1, 12, 18, 30}, "F0p F0s W0p W0s"},
        {{41, 42, 43, 44, 45, 46}, "F1p F1s W1p W1s F0p F0s W0p W0s F2p F2s W2p W2s"},
        {{27, 33}, "F0p F0s W0p W0s F2p F2s W2p W2s"},
        {{57, 58, 59, 69, 70, 71, 72, 73, 74},
         "sbF0 sbW0 R0 F3p F3s W3p W3s F4p F4s W4p W4s F5p F5s W5p W5s F2p F2s W2p W2s"},
        {{75}, "sbF0 sbW0 R0 F3p F3s W3p W3s F4p F4s W4p W4s F5p F5s W5p W5s"},
        {{66}, "F3p F3s W3p W3s F4p F4s W4p W4s F5p F5s W5p W5s"},
        {{62}, "W1p W1s W0p W0s"},
        {{2, 8, 99}, ""},
    };
    for (const OrderRow& row : rows) {
        for (int type : row.types) {
            DocumentHarness h(type);
            h.doc.redrawViews();
            std::string expected = row.order;
            std::string got;
            for (const auto& entry : h.log) {
                // A forced redraw is logged as ":blit!", whose last five characters are "blit!",
                // so it fails here before the suffix is cut off.
                ASSERT_EQ(entry.substr(entry.size() - 5), ":blit") << entry;  // never forced
                got += (got.empty() ? "" : " ") + entry.substr(0, entry.size() - 5);
            }
            EXPECT_EQ(got, expected) << "type " << type;
        }
    }
}

// Uses its own log and bank, since DocumentHarness clears what construction logs. Entries read
// channel, side, kind: side-scan channels 0 and 1 go with kinds 2 and 3, while channels 3, 4 and 5
// go with 2, 3 and 4. For type 75 sbW0 is given side 1 although sbF0 and R0 get 0. Type 9
// configures nothing.
TEST(DocumentRouting, ConstructionConfiguresTheViewsOfTheSystemType) {
    const struct {
        int type;
        const char* calls;
    } cases[] = {
        {0,
         "W0p:cfg0,0,2 F0p:cfg0,0,2 W0s:cfg0,1,2 F0s:cfg0,1,2 W1p:cfg1,0,3 F1p:cfg1,0,3 "
         "W1s:cfg1,1,3 F1s:cfg1,1,3"},
        {62, "W0p:cfg0,0,2 W0s:cfg0,1,2 W1p:cfg1,0,3 W1s:cfg1,1,3"},
        {50,
         "sbW0:cfg0,0,0 sbF0:cfg0,0,0 W0p:cfg0,0,2 F0p:cfg0,0,2 W0s:cfg0,1,2 F0s:cfg0,1,2 "
         "W1p:cfg1,0,3 "
         "F1p:cfg1,0,3 W1s:cfg1,1,3 F1s:cfg1,1,3"},
        {48, "sbW0:cfg0,0,0 sbW1:cfg1,0,0 sbF0:cfg0,0,0 sbF1:cfg1,0,0 R0:cfg0,0,0 R1:cfg1,0,0"},
        {5, "sbW0:cfg0,0,0 sbF0:cfg0,0,0 R0:cfg0,0,0"},
        {75,
         "sbW0:cfg0,1,0 sbF0:cfg0,0,0 R0:cfg0,0,0 W3p:cfg3,0,2 F3p:cfg3,0,2 W3s:cfg3,1,2 "
         "F3s:cfg3,1,2 "
         "W4p:cfg4,0,3 F4p:cfg4,0,3 W4s:cfg4,1,3 F4s:cfg4,1,3 W5p:cfg5,0,4 F5p:cfg5,0,4 "
         "W5s:cfg5,1,4 F5s:cfg5,1,4"},
        {66,
         "W3p:cfg3,0,2 F3p:cfg3,0,2 W3s:cfg3,1,2 F3s:cfg3,1,2 W4p:cfg4,0,3 F4p:cfg4,0,3 "
         "W4s:cfg4,1,3 "
         "F4s:cfg4,1,3 W5p:cfg5,0,4 F5p:cfg5,0,4 W5s:cfg5,1,4 F5s:cfg5,1,4"},
        {9, ""},
    };
    for (const auto& c : cases) {
        CallLog log;
        ViewBank bank(log);
        test::DocumentBasics parts;
        CSubBottomData doc(bank.table, parts.setup(c.type, 0));
        EXPECT_EQ(joined(log), c.calls) << "type " << c.type;
    }
    // Types with the motion-tolerant channel add it after the others.
    CallLog log;
    ViewBank bank(log);
    test::DocumentBasics parts;
    CSubBottomData doc(bank.table, parts.setup(57, 0));
    // Keeps end() - 4 below inside the log.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(joined({log.end() - 4, log.end()}),
              "W2p:cfg2,0,5 F2p:cfg2,0,5 W2s:cfg2,1,5 F2s:cfg2,1,5");
}

TEST(DocumentRouting, MissingViewsAreSkipped) {
    // Only the port waterfall of channel 1 exists: nothing is called through an empty slot.
    CallLog log;
    test::RecordingView port("W1p", log);
    DisplayViewTable table;
    table.sideScanWaterfalls().claim(&port, 0);  // arrangement 0 claims channel 1 port first
    // Slot 2 is 2 * 1 + 0, channel 1 port.
    ASSERT_EQ(table.at(ViewKind::SideScanWaterfall, 2), &port);
    test::DocumentBasics parts;
    CSubBottomData doc(table, parts.setup(0, 0));
    // Subsystem 21 on side 0 belongs to F1p and W1p; only W1p exists, so one trace call is logged.
    // The record for subsystem 20 finds none of its views and leaves no entry.
    doc.update(test::traceRecord(21, 0, 4));
    doc.update(test::traceRecord(20, 0, 2));
    doc.update(nullptr);
    doc.redrawViews();
    EXPECT_EQ(joined(log), "W1p:cfg1,0,3 W1p:1000 W1p:1002 W1p:blit");
}

// There are two reflection slots and twelve of each side-scan kind; place() refuses an index
// outside them, and at() answers 12 with null. One view may hold several slots: release() clears
// both of a's and leaves b's alone.
TEST(DisplayViewTable, PlaceAtAndRelease) {
    CallLog log;
    test::RecordingView a("a", log), b("b", log);
    DisplayViewTable table;
    EXPECT_TRUE(table.place(ViewKind::Reflection, 1, &a));
    EXPECT_FALSE(table.place(ViewKind::Reflection, 2, &a));
    EXPECT_FALSE(table.place(ViewKind::SubBottomWaterfall, -1, &a));
    EXPECT_TRUE(table.place(ViewKind::SideScanWaveform, 11, &a));
    EXPECT_TRUE(table.place(ViewKind::SideScanWaterfall, 11, &b));
    EXPECT_EQ(table.at(ViewKind::Reflection, 1), &a);
    EXPECT_EQ(table.at(ViewKind::SideScanWaterfall, 11), &b);
    // Channel 5, side 1 is slot 2 * 5 + 1 = 11.
    EXPECT_EQ(table.sideScanWaterfalls().at(5, 1), &b);
    EXPECT_EQ(table.at(ViewKind::SideScanWaveform, 12), nullptr);
    table.release(&a);
    EXPECT_EQ(table.at(ViewKind::Reflection, 1), nullptr);
    EXPECT_EQ(table.at(ViewKind::SideScanWaveform, 11), nullptr);
    EXPECT_EQ(table.at(ViewKind::SideScanWaterfall, 11), &b);
}

}  // namespace
}  // namespace qv
