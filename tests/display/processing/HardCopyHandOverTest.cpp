/*
 * Runs pings through a display channel processor and checks which lines it hands to the printer
 * and capture queues, and what it switches off when a queue refuses one. The fixture puts fake
 * queues and controls into the services before a processor is made, so each test sets the fakes
 * and channel settings first, then sends pings and reads what the fakes recorded. Time comes from
 * the millisecondsToday of the ping headers, so no test waits for a real clock. The tear-down
 * compares the live record count with the one taken at set-up, which catches a copy that was not
 * freed.
 */
#include <gtest/gtest.h>

#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

using test::makeSide;
using test::pingMessage;
using test::Side;

// A printer or capture queue that keeps what it accepts and refuses (freeing the item, as
// the real queues do) once `accept` runs out.
struct Sink : HardCopySink {
    // Calls and waits count refused lines too, while items holds only accepted ones. With accept =
    // 1 the first line is kept and the second refused; -1 is never counted down, so it does not
    // run out.
    int queueLine(std::unique_ptr<HardCopyLineRecord> item, bool wait) override {
        ++calls;
        waits.push_back(wait);
        if (accept == 0) return kRefused;  // item freed here with both copies
        if (accept > 0) --accept;
        items.push_back(std::move(item));
        return kQueued;
    }
    int accept = -1;  // -1: always
    int calls = 0;
    std::vector<bool> waits;
    std::vector<std::unique_ptr<HardCopyLineRecord>> items;
};

// disablePrinting only counts and leaves the settings alone, so a printEnable that drops to 0 in a
// test was cleared by the processor.
struct Printer : PrinterControl {
    int32_t modelIndex() override { return index; }
    int32_t linesPerPing() override { return lines; }
    void disablePrinting() override { ++disabled; }
    int32_t index = 10;
    int32_t lines = 1;
    int disabled = 0;
};

// Gives the same copy count for each channel, and deactivate only notes the channel number without
// touching captureEnable.
struct Capture : CaptureControl {
    int32_t replicationCount(int) override { return copies; }
    void deactivate(int channel) override { deactivated.push_back(channel); }
    int32_t copies = 1;
    std::vector<int> deactivated;
};

class HardCopyHandOverTest : public test::ProcessingFixture {
protected:
    void SetUp() override {
        ProcessingFixture::SetUp();
        services.printer = &printerQueue;
        services.printerControl = &printer;
        services.capture = &captureQueue;
        services.captureControl = &capture;
        configure(1, [](DisplayChannelSettings& s) {
            s.subsystemCode = 0;
            s.sonarChannel = 1;
        });
        configure(2, [](DisplayChannelSettings& s) {
            s.pairFlag = 1;
            s.subsystemCode = 20;
            s.sonarChannel = 0;
        });
    }
    void TearDown() override {
        // The kept items own record copies, and records() empties the display queue and frees what
        // it returns. Both must happen before the live count is compared, or records still held
        // here would look like leaks.
        printerQueue.items.clear();
        captureQueue.items.clear();
        records();
        EXPECT_EQ(DisplayMessage::liveCount(), baseRecords) << "every record copy was freed";
        ProcessingFixture::TearDown();
    }
    // One single-channel ping of channel 1 at the given time of day.
    void single(DisplayChannelProcessor& p, uint32_t msOfDay, uint16_t mark = 0,
                int32_t source = MessageSourceSonarData) {
        Side s = makeSide(std::vector<int16_t>(100, 300), 40000);
        s.header.millisecondsToday = msOfDay;
        s.header.markNumber = mark;
        p.processSingleChannel(pingMessage(0, 1), s.header, s.bytes, source);
    }

    Sink printerQueue, captureQueue;
    Printer printer;
    Capture capture;
};

TEST_F(HardCopyHandOverTest, PrintIntervalOfTheModelAndMarkedPingsAtOnce) {
    // Model 10 prints every 750 ms; pings every 250 ms print every third; a mark at once.
    configure(1, [](DisplayChannelSettings& s) { s.printEnable = 1; });
    auto p = makeProcessor(1);
    for (uint32_t i = 0; i < 7; ++i) single(*p, 1000 + 250 * i);
    EXPECT_EQ(printerQueue.items.size(), 3u);  // at 1000, 1750, 2500
    // Only 250 ms after the line at 2500, so without the mark this ping would not print.
    single(*p, 2750, 5);
    EXPECT_EQ(printerQueue.items.size(), 4u);
    for (const auto& item : printerQueue.items) {
        EXPECT_EQ(item->Kind, HardCopyLineRecord::kSingleChannel);
        ASSERT_TRUE(item->First);
        EXPECT_FALSE(item->Second);
    }
    for (bool w : printerQueue.waits) EXPECT_FALSE(w) << "live lines never wait";
}

TEST_F(HardCopyHandOverTest, FiveLiveRefusalsInARowSwitchThePrinterOff) {
    configure(1, [](DisplayChannelSettings& s) { s.printEnable = 1; });
    // Pings 100 ms apart are then all due for a line, so each one meets a refusal: four leave
    // printing on, the fifth at 1400 ends it.
    printer.index = 12;  // 50 ms
    printerQueue.accept = 0;
    auto p = makeProcessor(1);
    for (uint32_t i = 0; i < 4; ++i) single(*p, 1000 + 100 * i);
    EXPECT_EQ(printer.disabled, 0);
    EXPECT_EQ(store.getChannel(1).printEnable, 1);
    single(*p, 1400);
    EXPECT_EQ(printer.disabled, 1);
    EXPECT_EQ(store.getChannel(1).printEnable, 0) << "switched off for the channel";
    single(*p, 1500);
    EXPECT_EQ(printerQueue.calls, 5) << "no more lines once off";
}

TEST_F(HardCopyHandOverTest, OnePlaybackRefusalSwitchesOnlyTheCopyOff) {
    configure(1, [](DisplayChannelSettings& s) { s.printEnable = 1; });
    printerQueue.accept = 0;
    auto p = makeProcessor(1);
    single(*p, 1000, 0, MessageSourcePlayback);
    EXPECT_EQ(printer.disabled, 1);
    ASSERT_EQ(printerQueue.waits.size(), 1u);
    EXPECT_TRUE(printerQueue.waits[0]) << "playback lines may wait";
    // The processor's own settings change while the stored channel keeps printing enabled, unlike
    // after live refusals, where the store changes.
    EXPECT_EQ(p->settings().printEnable, 0);
    EXPECT_EQ(store.getChannel(1).printEnable, 1);
}

TEST_F(HardCopyHandOverTest, CaptureRefusalSwitchesCaptureOffForTheChannel) {
    configure(1, [](DisplayChannelSettings& s) { s.captureEnable = 1; });
    capture.copies = 3;
    // Of the three copies the first is taken, the second refused and the third never offered,
    // which makes two calls.
    captureQueue.accept = 1;
    auto p = makeProcessor(1);
    single(*p, 1000);
    EXPECT_EQ(captureQueue.calls, 2) << "stops at the first refusal";
    EXPECT_EQ(capture.deactivated, std::vector<int>{1});
    single(*p, 2000);
    EXPECT_EQ(captureQueue.calls, 2);
}

TEST_F(HardCopyHandOverTest, PairItemsCarryCopiesOfBothSides) {
    configure(2, [](DisplayChannelSettings& s) {
        s.printEnable = 1;
        s.captureEnable = 1;
    });
    printer.lines = 3;
    capture.copies = 2;
    auto p = makeProcessor(2);
    // Only the port header gets a time, so the print interval is measured on that side. The second
    // ping is 2250 ms after the first, and 2250 / 750 = 3 lines; capture ignores the time and
    // takes 2 copies of each ping.
    for (uint32_t t : {1000u, 3250u}) {  // the second ping comes three intervals later
        Side port = makeSide(std::vector<int16_t>(200, 300), 40000);
        Side stbd = makeSide(std::vector<int16_t>(200, 300), 40000);
        port.header.millisecondsToday = t;
        p->processSideScanChannel(pingMessage(20, 0), port.view(), stbd.view(), MessageSourceSonarData);
    }
    // One line for the first ping (elapsed 1000 ms / 750 = 1), three for the second.
    EXPECT_EQ(printerQueue.items.size(), 4u);
    EXPECT_EQ(captureQueue.items.size(), 4u);
    for (const auto* q : {&printerQueue, &captureQueue}) {
        for (const auto& item : q->items) {
            EXPECT_EQ(item->Kind, HardCopyLineRecord::kSideScanPair);
            ASSERT_TRUE(item->First && item->Second);
            EXPECT_EQ(item->First->side, 0);
            EXPECT_EQ(item->Second->side, 1);
            EXPECT_EQ(item->First->sampleCount, 200);
        }
    }
    // The display queue gets its own records besides the hard copies: two sides for each of two
    // pings.
    EXPECT_EQ(records().size(), 4u);
}

TEST_F(HardCopyHandOverTest, MarkedPairPrintsAtLeastOneLineBeforeTheInterval) {
    configure(2, [](DisplayChannelSettings& s) { s.printEnable = 1; });
    printer.lines = 3;
    auto p = makeProcessor(2);
    // At 1100 only 100 ms have passed, which is no full 750 ms interval, so the mark alone brings
    // the line. The unmarked ping at 1200 adds none.
    for (auto [t, mark] : {std::pair<uint32_t, uint16_t>{1000, 0}, {1100, 9}, {1200, 0}}) {
        Side port = makeSide(std::vector<int16_t>(200, 300), 40000);
        Side stbd = makeSide(std::vector<int16_t>(200, 300), 40000);
        port.header.millisecondsToday = t;
        port.header.markNumber = mark;
        p->processSideScanChannel(pingMessage(20, 0), port.view(), stbd.view(), MessageSourceSonarData);
    }
    EXPECT_EQ(printerQueue.items.size(), 2u) << "the first ping and the marked one";
    records();
}

}  // namespace
}  // namespace qv
