// A ping's sound speed as a sonar or a damaged recording may carry it (no number, the
// infinities, absurd magnitudes, 0, just outside 1400..1700 m/s) reaches the real waterfall
// views through the display document: it is not taken, the general one stands, and everything
// the views make of it stays a number of its range: the ground-range scroll bar, a drag zoom
// and a scroll, the target export's sound speed and sample, the sub-bottom view's depth offset.
// Under the sanitizers a conversion out of range aborts the test.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/messages/PingValues.h"
#include "core/settings/GeneralSettings.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"
#include "display/targetexport/WaterfallTargetExport.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/CWaterFallView.h"
#include "display/views/SubBottomLayout.h"
#include "tests/display/document/DocumentBasics.h"
#include "tests/display/targetexport/TargetTestSupport.h"

namespace qv {
namespace {

constexpr int kBand = WaterfallEngine::kBandHeight;
constexpr float kGeneralSoundSpeed = 1490.0f;
constexpr int kSystemType = 29;  // sub-bottom on view 0, subsystem 20 on view channel 0

// A ping of subsystem 20 (starboard) or of the sub-bottom, 3 m deep, with the sound speed.
std::unique_ptr<DisplayMessage> ping(int subsystem, uint32_t k, float soundSpeed) {
    test::RecordSpec spec;
    spec.samples = 400;
    spec.side = subsystem == 0 ? 0 : 1;
    spec.ping = 1000 + k;
    spec.timeMs = k * 100;
    spec.bottomSample = 50;
    auto record = test::makeRecord(spec);
    record->subsystemCode = subsystem;
    record->displayChannel = subsystem == 0 ? 0 : 2;
    record->displayKind = subsystem == 0 ? 0 : 3;
    record->header.setFullSampleCount(400);
    record->header.depth = 3000;
    record->header.soundSpeed = soundSpeed;
    record->header.validityFlags |= ValidSoundSpeed;
    return record;
}

TEST(PingSoundSpeed, OutsideTheUsableRangeItIsNotTakenAndNothingMadeOfItLeavesItsRange) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        float soundSpeed;
        bool taken;
    } cases[] = {
        {"no number", std::numeric_limits<float>::quiet_NaN(), false},
        {"+inf", kInf, false},
        {"-inf", -kInf, false},
        {"1e30", 1e30f, false},
        {"-1e30", -1e30f, false},
        {"0", 0.0f, false},
        {"just below", 1399.5f, false},
        {"just above", 1700.5f, false},
        {"a sound speed", 1450.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayViewTable table;
        // Arrangement 0: the fourth waterfall is view channel 0's starboard side.
        std::vector<std::unique_ptr<CWaterFallView>> sideScan;
        for (int i = 0; i < 4; ++i) {
            sideScan.push_back(std::make_unique<CWaterFallView>(&table.sideScanWaterfalls(), 0));
            sideScan.back()->setSystemType(SystemType{kSystemType});
            sideScan.back()->resize(300, 200 + kBand);
            sideScan.back()->show();
        }
        CWaterFallView& waterfall = *sideScan[3];
        auto subBottomView = std::make_unique<CSBWaterFallView>();
        CSBWaterFallView& subBottom = *subBottomView;
        subBottom.setSystemType(SystemType{kSystemType});
        ASSERT_TRUE(table.place(ViewKind::SubBottomWaterfall, 0, &subBottom));
        subBottom.resize(200, 150);
        subBottom.show();

        test::DocumentBasics parts;
        parts.general.changeCount = 1;
        parts.general.WaterSoundSpeed = kGeneralSoundSpeed;
        CSubBottomData doc(table, parts.setup(kSystemType, 0));
        doc.state().channels[0].slantRange = 1;                // ground range
        doc.state().subBottom[0].absoluteDepthDisplay = 1;     // the depth offset in samples
        doc.update(nullptr);
        for (uint32_t k = 0; k < 60; ++k) {
            doc.update(ping(20, k, c.soundSpeed));
            doc.update(ping(0, k, c.soundSpeed));
        }
        const float expected = c.taken ? c.soundSpeed : kGeneralSoundSpeed;
        EXPECT_EQ(doc.state().waterSoundSpeed, expected);
        ASSERT_TRUE(waterfall.engine().newestLine());
        EXPECT_EQ(waterfall.engine().state().soundSpeed, expected);

        // The ground-range scroll bar, and a scroll and a drag zoom on it.
        auto barInRange = [&] {
            const ScrollBarGeometry g = waterfall.interaction().scrollBar();
            EXPECT_GE(g.maximum, g.page);
            EXPECT_GE(g.position, 0);
            EXPECT_LE(g.position, g.maximum);
        };
        barInRange();
        waterfall.interaction().scroll(ScrollCode::PageDown, 0);
        EXPECT_GE(waterfall.engine().state().groundOffset, 0);
        barInRange();
        waterfall.interaction().startDrag(40, kBand + 20);
        waterfall.interaction().dragZoom(260, kBand + 60);
        EXPECT_GE(waterfall.engine().state().groundOffset, 0);
        EXPECT_TRUE(std::isfinite(waterfall.engine().state().groundScale));
        barInRange();

        // The target the operator takes from it carries the sound speed in force and a sample
        // of the clicked line.
        test::RecordingSink sink;
        sendWaterfallTarget(waterfall.engine(), 150, kBand + 20, sink.services());
        ASSERT_FALSE(sink.sent.empty());
        const std::vector<uint8_t> body(sink.sent.front()->body().begin(), sink.sent.front()->body().end());
        EXPECT_EQ(test::bodyValue<int32_t>(body, 16), static_cast<int32_t>(expected));
        const int32_t sample = test::bodyValue<int32_t>(body, 8);
        EXPECT_GE(sample, 0);
        EXPECT_LE(sample, 400);

        // The sub-bottom view's depth offset: 3 m at the ping's own speed when usable, at
        // 1500 m/s otherwise (40 us samples); the view scrolls by it.
        const SubBottomColumn* newest = subBottom.engine().newest();
        ASSERT_NE(newest, nullptr);
        const int64_t depth = depthInSamples(3000, 40000, c.soundSpeed);
        EXPECT_EQ(depth, c.taken ? 103 : 100);
        const int64_t scroll = subBottom.engine().state().scrollOffset;
        EXPECT_GE(scroll, 0);
        EXPECT_EQ(scroll - newest->startSample - subBottom.engine().firstSample(*newest), depth);
        // The views go before their document, as the displays window's do.
        sideScan.clear();
        subBottomView.reset();
    }
}

}  // namespace
}  // namespace qv
