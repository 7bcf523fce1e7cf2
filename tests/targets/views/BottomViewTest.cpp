#include <gtest/gtest.h>

#include "targets/geometry/PingFields.h"
#include "targets/views/BottomViewImage.h"
#include "tests/targets/support/SyntheticTarget.h"

namespace qv::glimmark {
namespace {

using test::makeTarget;
using test::PingSpec;
using test::TargetSpec;

constexpr int W = 200;
constexpr int BH = 40;

// Pings numbered first.. with bottom sample b; sample k of ping n is (k + n) & 0xFF.
std::unique_ptr<target> bottomTarget(int count, int32_t first, int32_t centre, int samples, int32_t b,
                                     bool port = false, int32_t centreSample = 0) {
    PingSpec like;
    like.samples = samples;
    like.bottom = b;
    like.port = port;
    std::vector<PingSpec> pings = test::pingRun(count, first, 0, 100, like);
    for (PingSpec& p : pings) {
        const int32_t n = p.number;
        p.value = [n](int k) {
            return static_cast<uint8_t>((static_cast<uint32_t>(k) + static_cast<uint32_t>(n)) & 0xFF);
        };
    }
    TargetSpec s;
    s.centrePing = centre;
    s.centreSample = centreSample;
    return makeTarget(s, pings);
}

BottomViewImage bottomOf(const target& t) {
    BottomViewImage v;
    v.raster.reset(W, BH);
    buildBottomView(v, t);
    return v;
}

TEST(BottomView, PingsWithinTwentyOfTheCentreMarkedOutsideTheSeven) {
    auto t = bottomTarget(61, 70, 100, 300, 50);
    const BottomViewImage v = bottomOf(*t);
    EXPECT_EQ(v.bottomViewFirstPing, 11);  // ping 81
    EXPECT_EQ(v.bottomViewOffset, 0);
    // Ping 81 sits at row 40 (just below the view), ping 82 at 39, ... ping 119 at row 2.
    for (int32_t p = 82; p <= 119; ++p) {
        SCOPED_TRACE(p);
        const int y = BH - (p - 81);
        EXPECT_EQ(v.raster.overlay(0, y), ViewRaster::kShowData);
        EXPECT_EQ(v.raster.value(0, y), std::max((0 + p) & 0xFF, (1 + p) & 0xFF));
        EXPECT_EQ(v.raster.value(149, y), std::max((298 + p) & 0xFF, (299 + p) & 0xFF));
        EXPECT_EQ(v.raster.overlay(150, y), ViewRaster::kFace) << "300 samples fill 150 pixels";
        const bool marked = p < 97 || p > 103;
        EXPECT_EQ(v.raster.overlay(25, y) == ViewRaster::kMark, marked);
    }
    for (int y : {0, 1}) EXPECT_EQ(v.raster.overlay(0, y), ViewRaster::kFace);
}

// The centre ping comes from a peer's start message or a target file: one at the top of the
// ping numbers still draws the twenty pings below it; one at the bottom draws none of the
// pings above.
TEST(BottomView, ACentreAtEitherEndOfThePingNumbersDrawsWithoutOverflow) {
    constexpr int32_t kTop = 2147483647;
    auto top = bottomTarget(41, kTop - 40, kTop, 300, 50);
    const BottomViewImage v = bottomOf(*top);
    EXPECT_EQ(v.bottomViewFirstPing, 21) << "ping top - 19, the first within twenty";
    // Twenty pings: the first just below the view, the others on rows 39 up to 21.
    for (int y = 21; y < BH; ++y) EXPECT_NE(v.raster.overlay(0, y), ViewRaster::kFace) << y;
    EXPECT_EQ(v.raster.overlay(0, 20), ViewRaster::kFace);

    auto bottom = bottomTarget(41, 0, -2147483647 - 1, 300, 50);
    EXPECT_EQ(bottomOf(*bottom).bottomViewFirstPing, -1);
}

TEST(BottomView, LongPingsStartEightHundredSamplesBeforeTheBottom) {
    struct Case {
        const char* what;
        int samples;
        int32_t centreSample;
        int32_t b;
        int32_t offset;
    };
    const Case cases[] = {
        {"2W samples, far target", 400, W, 900, 100},
        {"fewer than 2W samples", 399, W, 900, 0},
        {"near target", 2000, W - 1, 900, 0},
        {"bottom nearer than 800", 2000, 500, 799, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = bottomTarget(5, 1, 3, c.samples, c.b, false, c.centreSample);
        // addPing keeps bottoms inside the samples; set the bottom that this case needs.
        for (int s = 0; s < 5; ++s) t->ping(s)->data.reserved232 = c.b;
        const BottomViewImage v = bottomOf(*t);
        EXPECT_EQ(v.bottomViewOffset, c.offset);
        const int o = c.offset;
        EXPECT_EQ(v.raster.value(0, BH - 1), std::max((o + 2) & 0xFF, (o + 3) & 0xFF));  // ping 2
    }
}

TEST(BottomView, PortRowsOfSideScanTargetsAreMirrored) {
    auto t = bottomTarget(11, 1, 6, 300, 60, true);
    const BottomViewImage v = bottomOf(*t);
    const int y = BH - 1;  // ping 2
    EXPECT_EQ(v.raster.value(W - 1, y), std::max(2, 3));
    EXPECT_EQ(v.raster.overlay(W - 1 - 149, y), ViewRaster::kShowData);
    EXPECT_EQ(v.raster.overlay(W - 1 - 150, y), ViewRaster::kFace);
    EXPECT_EQ(v.raster.overlay(W - 1 - 30, y), ViewRaster::kMark);  // ping 2 is outside 3..9
}

TEST(BottomView, ConfirmedBottomMovesTheMarksAndTheRowsReadNoFurtherThanTheSamples) {
    auto t = bottomTarget(11, 1, 6, 420, 60, false, W);
    t->record.bottomConfirmed = 1;
    t->record.bottomSample = 1210;  // offset 410: five pairs of samples are left, then nothing
    const BottomViewImage v = bottomOf(*t);
    EXPECT_EQ(v.bottomViewOffset, 410);
    EXPECT_EQ(v.raster.overlay(0, BH - 1), ViewRaster::kShowData);
    EXPECT_EQ(v.raster.overlay(4, BH - 1), ViewRaster::kShowData);
    EXPECT_EQ(v.raster.overlay(5, BH - 1), ViewRaster::kFace);
}

}  // namespace
}  // namespace qv::glimmark
