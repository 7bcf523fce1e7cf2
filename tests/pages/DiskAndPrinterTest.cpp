// The link through which the program finds the Disk page, and the chart-printer switch of
// Turn Transmit On.

#include <gtest/gtest.h>

#include "display/store/DisplaySettings.h"
#include "pages/PrinterSwitch.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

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

// Turning transmission on stops the chart printer only where it prints display channel 0 or 1
// (the sub-bottom pulses): that channel's printer flag is cleared, every other channel prints on.
TEST(PrinterSwitch, ClearsThePrinterFlagOfAPrintedChannelZeroOrOneOnly) {
    test::TempDir tmp;
    test::ProgramBasics basics(tmp.file("Profile.ini"));
    DisplaySettings store(basics.app, basics.general);
    for (int ch = 0; ch < DisplayChannelSettings::kChannelCount; ++ch) {
        store.changeChannel(ch, [&](DisplayChannelSettings& c) {
            c.printEnable = 1;
        });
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

    before = counts();
    printer.channel = 0;
    withPrinter.switchPrinterOff();
    EXPECT_EQ(store.getChannel(0).printEnable, 0);
    EXPECT_NE(counts()[0], before[0]) << "marked changed";
    for (int ch = 2; ch < DisplayChannelSettings::kChannelCount; ++ch) {
        EXPECT_EQ(store.getChannel(ch).printEnable, 1) << ch;
        EXPECT_EQ(counts()[static_cast<size_t>(ch)], before[static_cast<size_t>(ch)]) << ch;
    }
}

}  // namespace
}  // namespace qv
