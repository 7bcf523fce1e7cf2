// The offsets dialogs without their windows: the navigation offsets refuse what lies outside
// their ranges and write both copies and both counters in one update; the two lever-arm
// dialogs clamp; every dialog follows a value changed elsewhere within one refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "dialogs/navigation/NavOffsetsConfig.h"
#include "tests/dialogs/navigation/NavigationDialogFixture.h"

namespace qv {
namespace {

namespace c = offsetsctl;

// Each test builds a dialog model over the settings records of the fixture, commits values by
// control id and compares two results: the text the box shows afterwards and the value that
// reached the record. A commit writes straight through to the record, while a change made directly
// in the record reaches the boxes when refresh() is called. Rows of a case table run in order
// against one dialog, so a refused entry is judged against what the rows before it left in force.
class OffsetsDialogsTest : public test::NavigationDialogFixture {
protected:
    static std::string text(const ui::FormModel& dialog, int id) { return dialog.find(id)->text; }
};

TEST_F(OffsetsDialogsTest, NavigationOffsetsRefuseWhatLiesOutsideTheirRange) {
    CNavOffsetsConfig dialog(services());
    struct Case {
        int box;
        std::optional<double> typed;
        bool accepted;
        const char* shown;
    };
    // The order of the rows matters: -500.01 and the non-numbers must show the 500.00 that the
    // second row stored. Offsets in distance and angle show two decimals, latitude and longitude
    // four. As a float, -12.345 is about -12.3450003, just past the halfway point, so it shows as
    // -12.35 while the record keeps the unrounded value.
    const Case cases[] = {
        {c::kAft, 600, false, "  0.00"},
        {c::kAft, 500, true, "500.00"},
        {c::kAft, -500.01, false, "500.00"},
        {c::kAft, std::numeric_limits<double>::quiet_NaN(), false, "500.00"},
        {c::kAft, std::numeric_limits<double>::infinity(), false, "500.00"},
        {c::kAft, std::nullopt, false, "500.00"},  // no number at all
        {c::kLatitude, -90.5, false, "  0.0000"},
        {c::kLatitude, -90, true, "-90.0000"},
        {c::kLongitude, 180, true, "180.0000"},
        {c::kDepth, -1000, true, "-1000.00"},
        {c::kHeading, 180.5, false, "  0.00"},
        {c::kRoll, -12.345, true, "-12.35"},
    };
    for (const Case& k : cases) {
        // The counters are compared with a snapshot taken for this row, so a refused value must
        // move none of them and an accepted one must move each by exactly one. Storing the two
        // copies in separate updates would move a counter by two.
        const NavSettings before = nav();
        EXPECT_EQ(dialog.commitBox(k.box, k.typed), k.shown) << k.box << " " << k.typed.value_or(-1);
        const NavSettings after = nav();
        const int moved = k.accepted ? 1 : 0;
        EXPECT_EQ(after.changeCount, before.changeCount + moved) << k.box;
        EXPECT_EQ(after.configuredChangeCount, before.configuredChangeCount + moved) << k.box;
        EXPECT_EQ(after.blockChangeCount, before.blockChangeCount + moved) << k.box;
    }
    const NavSettings s = nav();
    EXPECT_EQ(s.activeOffsets[kOffsetAft], 500.0f);
    EXPECT_EQ(s.configuredOffsets[kOffsetAft], 500.0f);
    EXPECT_EQ(s.activeOffsets[kOffsetLatitude], -90.0f);
    EXPECT_EQ(s.configuredOffsets[kOffsetLatitude], -90.0f);
    EXPECT_EQ(s.activeOffsets[kOffsetRoll], -12.345f);
    EXPECT_EQ(s.configuredOffsets[kOffsetDepth], -1000.0f);
}

// The offsets' update is one call: another writer of the block meanwhile (the serial port
// dialog changing the ports) loses nothing and nothing of the dialog's is lost either.
TEST_F(OffsetsDialogsTest, AnOffsetAndAPortWrittenAtOnceBothLand) {
    CNavOffsetsConfig dialog(services());
    const NavSettings before = nav();
    constexpr int kRounds = 200;
    // Both threads read, change and write back the same block. An increment of baud survives only
    // if each update runs undivided, so one lost update leaves the sum short of 200.
    std::thread ports([&] {
        for (int i = 0; i < kRounds; ++i) navigation.updateSettings([](NavSettings& s) { ++s.ports[1].baud; });
    });
    // The values run from 1 to 100 twice, so each commit differs from the one before it; the last
    // round, i = 199, gives 199 % 100 + 1 = 100.
    for (int i = 0; i < kRounds; ++i) dialog.commitBox(c::kStarboard, (i % 100) + 1);
    ports.join();
    const NavSettings after = nav();
    EXPECT_EQ(after.ports[1].baud, before.ports[1].baud + kRounds);
    EXPECT_EQ(after.changeCount, before.changeCount + kRounds);
    EXPECT_EQ(after.configuredChangeCount, before.configuredChangeCount + kRounds);
    // The port updates count here but not in the two offset counters, hence 200 + 200 = 400
    // against 200 for each of those.
    EXPECT_EQ(after.blockChangeCount, before.blockChangeCount + 2 * kRounds);
    EXPECT_EQ(after.activeOffsets[kOffsetStarboard], 100.0f);
}

TEST_F(OffsetsDialogsTest, AnOffsetChangedElsewhereReplacesTheBoxesAtTheNextRefresh) {
    CNavOffsetsConfig dialog(services());
    dialog.refresh();
    EXPECT_FALSE(dialog.pushPending());
    EXPECT_EQ(text(dialog, c::kAft), "  0.00");
    // Just the active copy is written, and the lambda raises no counter itself; the box still has
    // to follow, so what it shows comes from the active offsets.
    navigation.updateSettings([](NavSettings& s) { s.activeOffsets[kOffsetAft] = 30.48f; });
    dialog.refresh();
    EXPECT_EQ(text(dialog, c::kAft), " 30.48");
    EXPECT_EQ(dialog.texts[0], " 30.48");
    EXPECT_FALSE(dialog.pushPending());
}

TEST_F(OffsetsDialogsTest, LeverArmDialogsClampAndKeepTheirValueForText) {
    HeaveSensorOffsets heave(services());
    EXPECT_EQ(heave.commitBox(c::kHeaveAft, 600), "500.00");
    EXPECT_EQ(general.HeaveSensorAftOffset.load(), 500.0f);
    EXPECT_EQ(heave.commitBox(c::kHeaveAft, std::nullopt), "500.00") << "\"abc\" shows the previous value";
    EXPECT_EQ(heave.commitBox(c::kHeaveStarboard, -700), "-500.00");
    EXPECT_EQ(general.HeaveSensorStarboardOffset.load(), -500.0f);

    VKRSensorOffsets vkr(services());
    struct Case {
        int box;
        std::optional<double> typed;
        float stored;
        const char* shown;
    };
    // The box shows whole numbers but the stored value keeps its fraction: 12.6 shows as 13, and
    // the two non-numbers after it must leave 12.6. A dialog that read its own text back would
    // store 13 here.
    const Case cases[] = {
        {c::kArrayOffset, 150, 100.0f, " 100"},
        {c::kArrayOffset, -3, 0.0f, "   0"},
        {c::kArrayOffset, 12.6, 12.6f, "  13"},
        {c::kArrayOffset, std::nullopt, 12.6f, "  13"},
        {c::kArrayOffset, std::numeric_limits<double>::quiet_NaN(), 12.6f, "  13"},
        {c::kPressureSensorOffset, 42, 42.0f, "  42"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(vkr.commitBox(k.box, k.typed), k.shown) << k.box << " " << k.typed.value_or(-1);
        const float stored = k.box == c::kArrayOffset ? general.arrayOffset.load() : general.pressureSensorOffset.load();
        EXPECT_EQ(stored, k.stored) << k.box;
    }

    // A loaded configuration reaches an open dialog at its next refresh.
    general.arrayOffset = 7.0f;
    vkr.refresh();
    EXPECT_EQ(text(vkr, c::kArrayOffset), "   7");
}

TEST_F(OffsetsDialogsTest, EveryBoxHasItsToolTipAndLabel) {
    CNavOffsetsConfig dialog(services());
    EXPECT_EQ(dialog.toolTip(c::kAft), "Distance Aft from GPS [-500.00 - 500.00]");
    EXPECT_EQ(dialog.toolTip(c::kLatitude), "Difference from reported Latitude [-90.00 - 90.00]");
    const ui::FormLayout layout = navOffsetsLayout();
    // Asserted rather than expected, because the lines below index groups 0 to 2 and would read
    // past the end of a shorter list.
    ASSERT_EQ(layout.groups.size(), 3u);
    EXPECT_EQ(layout.groups[0].title, "Sensor Displacement");
    EXPECT_EQ(layout.groups[0].rows.size(), 4u);
    EXPECT_EQ(layout.groups[1].rows.size(), 2u);
    EXPECT_EQ(layout.groups[2].rows.size(), 4u);
}

}  // namespace
}  // namespace qv
