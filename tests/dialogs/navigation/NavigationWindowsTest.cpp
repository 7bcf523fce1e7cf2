// The motion tolerance dialog, the cable counter readout and the navigation sources window
// without their windows.
#include <gtest/gtest.h>

#include "dialogs/navigation/NavigationWindows.h"
#include "tests/dialogs/navigation/NavigationDialogFixture.h"

namespace qv {
namespace {

// Runs three navigation windows as plain models: settings are changed directly or through a
// control, refresh() is called by hand, and the controls are read back. The tolerance dialog works
// in both directions, the cable readout just follows the general settings, and the sources window
// is built without any services. Changes made behind a window's back show after its next refresh.
class NavigationWindowsTest : public test::NavigationDialogFixture {};

TEST_F(NavigationWindowsTest, MotionToleranceRadiosStoreTheirModesAndFollowALoadedOne) {
    general.MotionTolerantProcessing = 0;
    ConfigMotionTolerance dialog(services());
    dialog.refresh();
    // Radio position and stored mode are different numbers: position 2 belongs to mode 0, and
    // position 1 to mode 2.
    EXPECT_EQ(dialog.radioIndex, 2);
    EXPECT_EQ(dialog.find(motionctl::kDiscard)->value, 1) << "\"Discard Motion Tolerant Data\" is checked";
    EXPECT_EQ(dialog.find(motionctl::kKeepBoth)->value, 0);

    struct Case {
        int radio;
        int mode;
    };
    // The order starts away from the checked "Discard" and moves to another mode each time, so
    // every click is a real change.
    for (const Case k : {Case{motionctl::kKeepBoth, 1}, Case{motionctl::kReplace, 2}, Case{motionctl::kDiscard, 0}}) {
        const int32_t changes = general.changeCount.load();
        // The new state is entered before the click, so the dialog already holds it when the click
        // is handled.
        dialog.enterState(k.radio, 1);
        dialog.click(k.radio);
        EXPECT_EQ(general.MotionTolerantProcessing.load(), k.mode) << k.radio;
        EXPECT_GT(general.changeCount.load(), changes) << "marked changed";
        dialog.refresh();
    }

    // A configuration loaded with mode 2 selects "Replace ..." within one refresh.
    general.MotionTolerantProcessing = 2;
    dialog.refresh();
    EXPECT_EQ(dialog.radioIndex, 1);
    EXPECT_EQ(dialog.find(motionctl::kReplace)->value, 1);
    EXPECT_EQ(dialog.find(motionctl::kDiscard)->value, 0);
}

TEST_F(NavigationWindowsTest, CableCounterShowsBothValuesAndFollowsEveryChange) {
    CableCounter1 readout(services());
    general.currentCableOut = 0.0f;
    general.secondCableValue = 0.0f;
    readout.refresh();
    EXPECT_EQ(readout.find(cablectl::kLength)->text, "0.00") << "the first refresh prints even zeros";
    EXPECT_EQ(readout.find(cablectl::kSpeed)->text, "0.00");

    general.currentCableOut = 123.456f;
    readout.refresh();
    // Two decimals, rounded: 123.456 reads 123.46.
    EXPECT_EQ(readout.find(cablectl::kLength)->text, "123.46");
    general.secondCableValue = -1.5f;
    readout.refresh();
    EXPECT_EQ(readout.find(cablectl::kSpeed)->text, "-1.50");
    // A change of the second value alone leaves the length as it was.
    EXPECT_EQ(readout.find(cablectl::kLength)->text, "123.46");
    // After a refresh nothing may be left waiting to be shown.
    EXPECT_FALSE(readout.pushPending());
}

TEST_F(NavigationWindowsTest, NavigationSourcesAreEmptyAndTheHeavePairIsDisabled) {
    NavigationSourceConfiguration dialog;
    // The heave list starts enabled; the first refresh is what disables it.
    EXPECT_TRUE(dialog.find(sourcesctl::kHeaveSource)->enabled);
    dialog.refresh();
    // Relies on the list ids being consecutive from first to last; a gap would stop the test at
    // the null check.
    for (int id = sourcesctl::kFirstList; id <= sourcesctl::kLastList; ++id) {
        ASSERT_NE(dialog.find(id), nullptr) << id;
        EXPECT_TRUE(dialog.find(id)->items.empty()) << id;
        EXPECT_EQ(dialog.find(id)->enabled, id != sourcesctl::kHeaveSource && id != sourcesctl::kHeaveChannel) << id;
    }
    EXPECT_EQ(dialog.toolTip(1097), "Choose Source for Position");
    EXPECT_EQ(dialog.toolTip(1098), "Choose Channel for Position");
    // The id after the last known tip gives the placeholder text with its number.
    EXPECT_EQ(dialog.toolTip(1099), "missing toolTip: 1099");
    EXPECT_EQ(navigationSourcesLayout().groups.at(0).rows.size(), 13u);
}

}  // namespace
}  // namespace qv
