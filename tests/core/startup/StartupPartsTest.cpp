// The smaller pieces of start-up: the clock timer, the termination signals, the About box
// texts and the folder chooser's rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock/ProgramClock.h"

#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/startup/AboutBox.h"
#include "core/startup/ClockTimer.h"
#include "core/startup/FolderChoice.h"
#include "tests/support/TempDir.h"

namespace qv::startup {
namespace {

TEST(ClockTimer, SteersTheProgramClockOnlyWhileTheComputerClockIsTheReference) {
    ProgramClock clock;
    clock.resyncProgramClock();  // as start-up leaves it: on the computer clock
    TimeSyncSettings settings;
    TimeSync sync(clock, [&settings] { return settings.source(); });
    settings.setSource(1);
    clockTimerTick(settings, sync);
    EXPECT_EQ(sync.statistics().cpuOffsetMin, TimeSyncStatistics::kNoMin);
    settings.setSource(4);  // read on every tick: takes effect at the next one
    clockTimerTick(settings, sync);
    EXPECT_NE(sync.statistics().cpuOffsetMin, TimeSyncStatistics::kNoMin);
}

TEST(AboutBox, EditionNameAndVersion) {
    AboutBoxContent playback = aboutBoxContent(0);
    EXPECT_EQ(playback.caption, "About Quorvane");
    EXPECT_EQ(playback.text, "Quorvane Playback Version 43.0.1.103");
    EXPECT_EQ(playback.icon, 104);
    AboutBoxContent nerrin = aboutBoxContent(62);
    EXPECT_EQ(nerrin.caption, "About Quorvane Nerrin");
    EXPECT_EQ(nerrin.text, "Quorvane Nerrin Version 43.0.1.103");
    EXPECT_EQ(nerrin.icon, 447);
    EXPECT_EQ(aboutBoxContent(68, true).text, "Quorvane Dual Frequency SBP Version 43.0.1.103");
    EXPECT_EQ(aboutBoxContent(68, false).text, "Quorvane Kavrin SBP Version 43.0.1.103");
}

class FolderChoiceTest : public test::TempDirTest {};

TEST_F(FolderChoiceTest, InitialFolderOfAFileIsItsFolder) {
    std::string file = tmp.write("data/run.okd", "x");
    std::string folder = (tmp.path() / "data").string();
    EXPECT_EQ(FolderChoice::make(true, file, "*.okd").folderPath, folder);
    EXPECT_EQ(FolderChoice::make(true, folder, "*.okd").folderPath, folder);
    EXPECT_EQ(FolderChoice::make(true, "no-such-thing", "*.okd").folderPath, "");
    EXPECT_EQ(FolderChoice::make(true, "", "*.okd").folderPath, std::filesystem::current_path().string());
}

TEST_F(FolderChoiceTest, WordingFollowsTheModes) {
    struct Case {
        bool select;
        const char* filter;
        bool multiple;
        const char* title;
        const char* ok;
        const char* label;
    } cases[] = {
        {false, " | ||", false, "Open Folder", "Open", "Folder &name:"},
        {false, " | ||", true, "Open Folders", "Open", "Folder &name:"},
        {true, " | ||", false, "Select Folder", "Select", "Folder &name:"},
        {true, " | ||", true, "Select Folders", "Select", "Folder &name:"},
        {true, "Data (*.okd)|*.okd||", false, "Select File or Folder", "Select", "Item &name:"},
        {true, "Data (*.okd)|*.okd||", true, "Select Files or Folders", "Select", "Item &name:"},
    };
    for (const auto& c : cases) {
        FolderChoice choice = FolderChoice::make(c.select, tmp.path().string(), c.filter, c.multiple);
        EXPECT_EQ(choice.title(), c.title);
        EXPECT_EQ(choice.okText(), c.ok);
        EXPECT_EQ(choice.nameLabel(), c.label);
    }
}

TEST_F(FolderChoiceTest, BrowsingSetsTheChosenPath) {
    FolderChoice choice = FolderChoice::make(true, tmp.path().string(), " | ||");
    choice.folderChanged("/data/line7", "");
    EXPECT_EQ(choice.folderPath, "/data/line7");
    choice.folderChanged("/data", "line8");
    EXPECT_EQ(choice.folderPath, "/data/line8");
    choice.folderChanged(std::string(400, 'a'), "");
    EXPECT_EQ(choice.folderPath.size(), kMaxFolderPath);
}

}  // namespace
}  // namespace qv::startup
