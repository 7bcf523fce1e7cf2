// The signal pages fed through the real display document: which display kind lands on which
// meter, the narrowing of each page's setters, and the meter reset.

#include <gtest/gtest.h>

#include "display/document/CSubBottomData.h"
#include "pages/PageLayout.h"
#include "pages/SignalPage.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using S = SignalPage;

class SignalPagesTest : public ::testing::Test {
protected:
    void make(int type, bool subBottom) {
        document = std::make_unique<CSubBottomData>(bank.table, parts.setup(type, 0));
        const ControlPageContext context{.document = document.get()};
        const ControlPageId id = subBottom ? ControlPageId::ReceiveC : ControlPageId::Receive;
        if (subBottom)
            page = std::make_unique<ControlBarPageWidget>(
                std::make_unique<proppageReceiveC>(test::PageHarness::argsOf(id), context), receiveCLayout());
        else
            page = std::make_unique<ControlBarPageWidget>(
                std::make_unique<proppageReceive>(test::PageHarness::argsOf(id), context), receiveLayout());
        page->show();
    }
    void ping(int kind, int32_t level, float start, int32_t pulses, uint32_t mark = 0) {
        auto record = test::traceRecord(20, kind % 2, kind);
        record->header.maxSampleValue = static_cast<uint16_t>(level);
        record->startFrequency = start;
        record->endFrequency = start + 10;
        record->header.pulseInfoLow = static_cast<uint16_t>(pulses);
        record->markNumber = static_cast<int32_t>(mark);
        document->update(std::move(record));
    }
    QString text(int id) const { return qobject_cast<QLabel*>(page->control(id))->text(); }

    test::CallLog log;
    test::ViewBank bank{log};
    test::DocumentBasics parts;
    std::unique_ptr<CSubBottomData> document;
    std::unique_ptr<ControlBarPageWidget> page;
};

TEST_F(SignalPagesTest, EachDisplayKindLandsOnItsMeters) {
    parts.general.changeCount = 1;
    make(4, false);
    ping(2, 100, 90, 2);   // low port: level, frequencies and pulses of the low frequency
    ping(3, 200, 95, 3);   // low starboard: the level only
    ping(4, 300, 390, 4);  // high port
    ping(5, 400, 395, 1);
    page->refresh();
    EXPECT_EQ(text(S::LowPortLevel), "  100   ");
    EXPECT_EQ(text(S::LowStarboardLevel), "  200   ");
    EXPECT_EQ(text(S::HighPortLevel), "  300   ");
    EXPECT_EQ(text(S::HighStarboardLevel), "  400   ");
    EXPECT_EQ(text(S::LowStart), " 90.0 ");
    EXPECT_EQ(text(S::LowEnd), "100.0 ");
    EXPECT_EQ(text(S::HighStart), "390.0 ");
    EXPECT_EQ(text(S::LowPulses), "2");
    EXPECT_EQ(text(S::HighPulses), "4");

    // Values the meters cannot show change nothing.
    ControlBarPage& p = page->page();
    p.setSignalLevel(40000, 0);
    p.setSignalLevel(-1, 1);
    p.setSignalLevel(5, 4);
    p.setFrequencyRange(-1, 5, 0);
    p.setFrequencyRange(1, 5, 2);
    p.setPulseCount(5, 0);
    p.setPulseCount(1, 2);
    page->refresh();
    EXPECT_EQ(text(S::LowPortLevel), "  100   ");
    EXPECT_EQ(text(S::LowStarboardLevel), "  200   ");
    EXPECT_EQ(text(S::LowStart), " 90.0 ");
    EXPECT_EQ(text(S::LowPulses), "2");

    // The meter reset shows zeros everywhere.
    // The meter reset: a record of the first side marked to clear, of a kind that feeds nothing.
    ping(0, 100, 90, 2, CSubBottomData::kClearMetersMark);
    page->refresh();
    for (int id : {S::LowPortLevel, S::LowStarboardLevel, S::HighPortLevel, S::HighStarboardLevel})
        EXPECT_EQ(text(id), "    0   ") << id;
    EXPECT_EQ(text(S::HighEnd), "  0.0 ");
    EXPECT_EQ(text(S::LowPulses), "0");
}

TEST_F(SignalPagesTest, TheTopsidePageShowsTheSubBottomChannelToo) {
    parts.general.changeCount = 1;
    make(29, true);
    ping(0, 555, 2, 1);
    ping(2, 100, 90, 2);
    page->page().setFrequencyRange(-3, 7, 2);  // a negative start is ignored
    page->refresh();
    EXPECT_EQ(text(S::SubBottomLevel), "  555   ");
    EXPECT_EQ(text(S::SubBottomStart), "  2.0 ");
    EXPECT_EQ(text(S::SubBottomEnd), " 12.0 ");
    EXPECT_EQ(text(S::SubBottomPulses), "1");
    EXPECT_EQ(text(S::LowPortLevel), "  100   ");
}

TEST_F(SignalPagesTest, APageLeavesTheDocumentsRegisterWhenItGoes) {
    make(4, false);
    EXPECT_EQ(document->page(PageSlot::Receive), &page->page());
    page.reset();
    EXPECT_EQ(document->page(PageSlot::Receive), nullptr);
}

}  // namespace
}  // namespace qv
