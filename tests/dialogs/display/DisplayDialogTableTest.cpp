// The "&Display" factory over every system type, and the classes' rows against the main
// frame's child-window rows.
#include <gtest/gtest.h>

#include <map>

#include "core/app/SystemTypeTable.h"
#include "dialogs/display/DisplayDialogTable.h"

namespace qv {
namespace {

// Checks the display dialog table from three sides: which class a system type opens, whether each
// class agrees with its child-window row, and whether its controls have tool tips. The first test
// compares the lookup with a hand-written list, so a changed type assignment has to be changed
// here too. The other two walk displayDialogSpecs() itself and follow each spec to its row, its
// tips and its groups. No dialog is built; the tests read table data alone.
TEST(DisplayDialogTable, EverySystemTypeOpensItsClassOrNothing) {
    const std::map<std::string_view, std::vector<int>> expected = {
        {"configDisplaySS", {0, 4, 13, 14, 15, 20, 22, 26, 28, 29, 32, 37, 38, 39, 40, 47, 67}},
        {"configDisplayZVL", {1, 12, 30}},
        {"configDisplaySB", {5, 48, 49, 64, 65, 68}},
        {"configDisplayVYR", {18}},
        {"configDisplayTesmir", {27, 33}},
        {"configDisplayUlvainA", {41, 42, 43, 44, 45, 46, 54, 55, 56}},
        {"configDisplayUlvain", {50, 51, 52, 53}},
        {"configDisplayWendrik3", {57, 58, 59, 69, 70, 71, 72, 73, 74}},
        {"configDisplayNerrin", {62}},
        {"configDisplayNemtor3", {66}},
        {"configDisplayGantor", {75}},
    };
    // Turned round so that the loop below can ask by type; a type listed under two classes would
    // keep just the one written last.
    std::map<int, std::string_view> byType;
    for (const auto& [name, types] : expected)
        for (int type : types) byType[type] = name;
    // Starts at -1 and includes kSystemTypeCount itself, so the lookup is also asked at both ends
    // of the range; -1 is in no list and must give null.
    for (int type = -1; type <= kSystemTypeCount; ++type) {
        const DisplayDialogSpec* spec = displayDialogForSystemType(SystemType{type});
        const auto want = byType.find(type);
        if (want == byType.end()) {
            EXPECT_EQ(spec, nullptr) << "type " << type;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences spec.
            ASSERT_NE(spec, nullptr) << "type " << type;
            EXPECT_EQ(spec->className, want->second) << "type " << type;
        }
    }
}

TEST(DisplayDialogTable, ClassesMatchTheirChildWindowRows) {
    // One spec for each of the eleven class names in the first test; an empty table would
    // otherwise pass the loop unnoticed.
    ASSERT_EQ(displayDialogSpecs().size(), 11u);
    for (const DisplayDialogSpec& spec : displayDialogSpecs()) {
        const ChildRowSpec& row = childRowSpec(displayDialogRow(spec.kind));
        EXPECT_EQ(row.className, spec.className);
        EXPECT_EQ(row.dialogId, spec.dialogId) << spec.className;
        EXPECT_EQ(row.caption, kDisplayDialogCaption);
    }
}

// Every control id of a class has its tool tip, and no id appears twice in one class.
TEST(DisplayDialogTable, EveryControlHasOneToolTip) {
    for (const DisplayDialogSpec& spec : displayDialogSpecs()) {
        std::map<int, int> seen;
        for (const ui::ToolTipText& tip : displayDialogToolTips(spec)) {
            // A new id starts at 0, so a count of 2 means two tips share the id.
            ++seen[tip.id];
            EXPECT_LE(tip.text.size(), ui::kToolTipMaxChars);
        }
        for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << spec.className << " id " << id;
        for (const DisplayGroupSpec& g : spec.groups) {
            // An id of 0 stands for a control the group does not have, and is skipped.
            for (int id : {g.slantRange, g.speedCorrect, g.autoNormalize, g.autoTvg, g.subsample})
                if (id) { EXPECT_EQ(seen.count(id), 1u) << spec.className << " id " << id; }
        }
    }
    const auto tipOf = [](DisplayDialog kind, int id) {
        return ui::toolTipFor(displayDialogToolTips(*displayDialogSpec(kind)), id).value_or("");
    };
    // The same id can carry another text in another class: 1091 ends at 30 knots in Wendrik3 and
    // at 50 in VYR, and 1093 is a depth in VYR but an altitude switch in SS.
    EXPECT_EQ(tipOf(DisplayDialog::VYR, 255),
              "Water Sound Velocity in feet per second [4594 - 5577]");
    EXPECT_EQ(tipOf(DisplayDialog::SS, 256),
              "Water Sound Velocity in meters per second [1400 - 1700]");
    EXPECT_EQ(tipOf(DisplayDialog::Wendrik3, 1091), "Speed in knots [0 - 30]");
    EXPECT_EQ(tipOf(DisplayDialog::Tesmir, 1092), "Speed in knots [0 - 20]");
    EXPECT_EQ(tipOf(DisplayDialog::VYR, 1091), "Speed in knots [0 - 50]");
    EXPECT_EQ(tipOf(DisplayDialog::VYR, 1093), "Depth in feet [0 - 20000]");
    EXPECT_EQ(tipOf(DisplayDialog::SS, 1093), "Use Manually Set Altitude");
    EXPECT_EQ(tipOf(DisplayDialog::SB, 259),
              "Last Mark Number, Next Mark will be one greater [0 - 1048499]");
    EXPECT_EQ(tipOf(DisplayDialog::SB, 1140), "Display Pressure");
    EXPECT_EQ(tipOf(DisplayDialog::ZVL, 1146), "No Depth/Pressure Display");
    EXPECT_EQ(tipOf(DisplayDialog::Tesmir, 1782), "Display Waterfall in Ground Range");
    // An id without a text gives this placeholder with its number, not an empty tip.
    EXPECT_EQ(tipOf(DisplayDialog::Nerrin, 1097), "missing toolTip: 1097");
}

}  // namespace
}  // namespace qv
