// The Disk page's transport as the storage control sees it while that page has no class of
// its own, the link through which the program finds the Disk page, and the chart-printer
// switch of Turn Transmit On.

#include <gtest/gtest.h>

#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"
#include "display/store/DisplayStore.h"
#include "pages/PrinterSwitch.h"
#include "pages/StorageDiskTransport.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class DiskTransportTest : public test::TempDirTest {
protected:
    void SetUp() override { basics.app.setProfileName(tmp.file("Profile.ini")); }
    StorageControl control() { return storage.getStorageControl(); }

    test::ProgramBasics basics;
    BathyBinningSettings binning{basics.app};
    StorageIF storage{basics.app};
    StorageDiskTransport disk{storage, basics.app, binning};
};

TEST_F(DiskTransportTest, EachButtonWritesItsCommandIntoTheStorageControl) {
    // Play keeps the speed in force, or takes the player's default when there is none.
    const int32_t loadedSpeed = control().playbackSpeed;
    ASSERT_GT(loadedSpeed, 0);
    disk.OnPlay();
    EXPECT_EQ(control().playbackCommand, PlaybackPlay);
    EXPECT_EQ(control().playbackSpeed, loadedSpeed);
    EXPECT_TRUE(storage.isPlayback());
    storage.modifyControl([](StorageControl& c) { c.playbackSpeed = 0; });
    disk.OnPlay();
    EXPECT_EQ(control().playbackSpeed, StorageDiskTransport::kDefaultPlaybackSpeed);
    disk.OnPause();
    EXPECT_EQ(control().playbackCommand, PlaybackPause);
    disk.OnFastForward();  // resumes
    EXPECT_EQ(control().playbackCommand, PlaybackPlay);
    disk.OnStopPlayback();
    EXPECT_EQ(control().playbackCommand, PlaybackStop);
    EXPECT_EQ(control().playing, 0);
    EXPECT_FALSE(storage.isPlayback());
    disk.OnFastForward();  // nothing to resume
    EXPECT_EQ(control().playbackCommand, PlaybackStop);

    // A new file only while recording.
    disk.OnNewFile();
    EXPECT_EQ(control().newFileRequest, 0);
    disk.OnRecord();
    EXPECT_EQ(control().recordCommand, RecordCommandRecord);
    EXPECT_EQ(control().kindActive[KindOkd], 1);
    disk.OnNewFile();
    EXPECT_EQ(control().newFileRequest, 1);
    disk.OnStopRecord();
    EXPECT_EQ(control().recordCommand, RecordCommandStop);
}

TEST_F(DiskTransportTest, RecordingABathymetricTypeTakesTheKindOfItsBinning) {
    basics.app.bathyFrequency = 2;
    binning.binningMethod = 1;
    disk.OnRecord();
    EXPECT_EQ(control().kindActive[KindBinnedOkd], 1);
    EXPECT_EQ(control().kindActive[KindProcessedOkd], 0);
}

TEST(DiskPageLink, OnlyThePageAttachedLeaves) {
    DiskPageLink link;
    test::CountingTransport first, second;
    EXPECT_EQ(link.page(), nullptr);
    link.attach(&first);
    link.attach(&second);
    link.detach(&first);  // an old page going changes nothing
    EXPECT_EQ(link.page(), &second);
    link.detach(&second);
    EXPECT_EQ(link.page(), nullptr);
}

class PrinterChannel final : public ChartPrinterChannel {
public:
    int printerDisplayChannel() const override { return channel; }
    int channel = -1;
};

TEST(PrinterSwitch, ClearsThePrintedSideScanChannelsPrinterFlagOnly) {
    test::TempDir tmp;
    test::ProgramBasics basics(tmp.file("Profile.ini"));
    DisplayStore store(basics.app, basics.general);
    for (int ch = 0; ch < DisplayChannelSettings::kChannelCount; ++ch) {
        LockedChannel c = store.lockChannel(ch);
        c->printEnable = 1;
        c.markChanged();
    }
    auto counts = [&] {
        std::array<int32_t, DisplayChannelSettings::kChannelCount> out{};
        for (int ch = 0; ch < DisplayChannelSettings::kChannelCount; ++ch) out[static_cast<size_t>(ch)] = store.getChannel(ch).changeCount;
        return out;
    };

    PrinterSwitch noPrinter(store);
    auto before = counts();
    noPrinter.switchPrinterOff();  // no printer: nothing switched
    EXPECT_EQ(counts(), before);

    PrinterChannel printer;
    PrinterSwitch withPrinter(store, &printer);
    for (int channel : {-1, 2, 5}) {
        printer.channel = channel;
        withPrinter.switchPrinterOff();
        EXPECT_EQ(counts(), before) << channel;
    }
    printer.channel = 1;
    withPrinter.switchPrinterOff();
    EXPECT_EQ(store.getChannel(1).printEnable, 0);
    EXPECT_EQ(store.getChannel(0).printEnable, 1);
    EXPECT_NE(counts()[1], before[1]) << "marked changed";
    EXPECT_EQ(counts()[0], before[0]);
}

}  // namespace
}  // namespace qv
