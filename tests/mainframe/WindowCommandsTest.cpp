// The frame's window and dialog commands offscreen: one handler per command, a command whose
// model has no window is disabled, the waterfall commands switch their floating frame, the
// transport commands press the Disk page where there is one, and pulse calibration switches
// the calibrating slots on the sonar as its window opens and closes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mainframe/CommandIds.h"
#include "tests/mainframe/FrameFixture.h"
#include "tests/pages/PageFakes.h"

namespace qv {
namespace {

class WindowCommandsTest : public test::FrameTest {};

TEST_F(WindowCommandsTest, ASecondHandlerForACommandIsRefused) {
    CMainFrame& f = make(4);
    EXPECT_THROW(f.commands().setHandler(cmd::kDisplayConfiguration, [] {}), std::logic_error);
    EXPECT_THROW(f.commands().setHandler(cmd::kRecord, [] {}), std::logic_error);
    // The first handler still answers.
    ASSERT_TRUE(f.triggerCommand(cmd::kDisplayConfiguration));
    EXPECT_TRUE(f.children().isOpen(ChildRow::ConfigDisplaySS));
}

TEST_F(WindowCommandsTest, ACommandWhoseModelHasNoWindowIsDisabled) {
    make(4);
    EXPECT_TRUE(frame->commands().isEnabled(cmd::kExternalDeviceControls));
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kMultiPulseCalibration));
    EXPECT_FALSE(frame->triggerCommand(cmd::kMultiPulseCalibration));
    // The serial ports follow "ExpandedSerialOptions" as it is now.
    make(2);
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kSerialPorts));
    general.ExpandedSerialOptions = 1;
    EXPECT_TRUE(frame->commands().isEnabled(cmd::kSerialPorts));
    ASSERT_TRUE(frame->triggerCommand(cmd::kSerialPorts));
    EXPECT_TRUE(frame->children().isOpen(ChildRow::ConfigSerialC));
}

TEST_F(WindowCommandsTest, WaterfallCommandsSwitchTheirFloatingFrame) {
    make(72);
    for (int id : {cmd::kLowFrequencyWaterfall, cmd::kHighFrequencyWaterfall, cmd::kVeryHighFrequencyWaterfall,
                   cmd::kMotionTolerantWaterfall, cmd::kSubBottomWaterfall})
        EXPECT_TRUE(frame->triggerCommand(id)) << id;
    const std::vector<std::pair<int, bool>> expected{{1, false}, {2, false}, {3, false}, {0, true}, {4, false}};
    EXPECT_EQ(displays.minimisedToggles, expected);
    // Without the displays window: nothing.
    make(72, false);
    EXPECT_TRUE(frame->triggerCommand(cmd::kLowFrequencyWaterfall));
    EXPECT_EQ(displays.minimisedToggles, expected);
}

TEST_F(WindowCommandsTest, TransportCommandsPressTheDiskPageWhereThereIsOne) {
    test::CountingTransport disk;
    test::CountingTransport* page = nullptr;
    statusSources = [&page](MainFrameServices& s) { s.diskPage = [&page]() -> DiskTransport* { return page; }; };
    make(29);
    const std::pair<int, const char*> presses[] = {
        {cmd::kPlayback, "play"},  {cmd::kPausePlayback, "pause"},    {cmd::kStopPlayback, "stop"},
        {cmd::kFastForward, "fast forward"}, {cmd::kRecord, "record"}, {cmd::kStopRecord, "stop record"},
        {cmd::kNewFile, "new file"},
    };
    // No Disk page yet: the commands do nothing.
    for (auto [id, name] : presses) EXPECT_TRUE(frame->triggerCommand(id)) << name;
    page = &disk;
    std::vector<std::string> expected;
    for (auto [id, name] : presses) {
        EXPECT_TRUE(frame->triggerCommand(id)) << name;
        expected.push_back(name);
    }
    EXPECT_EQ(disk.calls, expected);
}

// Type 26 calibrates its high frequency alone, type 47 its low one; closing only asks for a
// new automatic pulse choice.
TEST_F(WindowCommandsTest, PulseCalibrationSwitchesTheCalibratingSlots) {
    struct Case {
        int type;
        int offSlot;
        int onSlot;
    };
    for (const Case& c : {Case{26, 1, 2}, Case{47, 2, 1}}) {
        SCOPED_TRACE(c.type);
        make(c.type);
        setSlot(c.offSlot, 1, 1);
        setSlot(c.onSlot, 1, 0);
        const int stops = playbackStops;
        ASSERT_TRUE(frame->triggerCommand(cmd::kMultiPulseCalibration));
        EXPECT_TRUE(frame->children().isOpen(ChildRow::MultiPulseCalibration));
        EXPECT_EQ(sonar->getSubsystemConfig(c.offSlot).SonarOn, 0);
        EXPECT_EQ(sonar->getSubsystemConfig(c.onSlot).SonarOn, 1);
        EXPECT_EQ(sonar->getSubsystemConfig(1).PulseReselect, -1);
        EXPECT_EQ(sonar->getSubsystemConfig(2).PulseReselect, -1);
        EXPECT_EQ(playbackStops, stops + 1) << "switching a frequency on stops playback first";

        ASSERT_TRUE(frame->triggerCommand(cmd::kMultiPulseCalibration));
        EXPECT_FALSE(frame->children().isOpen(ChildRow::MultiPulseCalibration));
        EXPECT_EQ(sonar->getSubsystemConfig(c.offSlot).SonarOn, 0);
        EXPECT_EQ(sonar->getSubsystemConfig(c.onSlot).SonarOn, 1);
        EXPECT_EQ(sonar->getSubsystemConfig(1).PulseReselect, 1);
        EXPECT_EQ(sonar->getSubsystemConfig(2).PulseReselect, 1);
        EXPECT_EQ(playbackStops, stops + 1);
    }
}

}  // namespace
}  // namespace qv
