// The sub-bottom waterfall's arithmetic and engine: column rows at a zoom, the scale step and
// where labels have room, the refit rule, columns entering at the right edge, drag zoom.

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "display/views/SubBottomEngine.h"
#include "display/views/SubBottomInteraction.h"
#include "display/views/SubBottomLayout.h"
#include "display/views/WaveformCurve.h"
#include "tests/display/views/SubBottomRecords.h"

namespace qv {
namespace {

using test::Canvas;
using test::feedTrace;
using test::TraceSpec;

TEST(SubBottomLayout, ZoomGroupsTakeTheLargestAndMagnificationRepeats) {
    const std::vector<uint8_t> v{1, 9, 3, 4, 5, 6, 8, 7, 2, 2};
    std::vector<uint8_t> out(6, 99);
    ColumnRows r = fillColumnRows(v.data(), 10, 0, 4, 6, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{9, 8, 2, 0, 0, 0}));  // the last group stops at the end
    EXPECT_EQ(r.firstData, 0);
    EXPECT_EQ(r.lastData, 2);
    r = fillColumnRows(v.data(), 10, 0, 200, 6, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 9, 9, 3, 3}));
    // Row 0 two samples before the trace: those rows stay 0.
    out.resize(4);
    r = fillColumnRows(v.data(), 10, -2, 100, 4, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 1, 9}));
    EXPECT_EQ(r.firstData, 2);
    r = fillColumnRows(v.data(), 10, -1, 200, 4, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 1, 1}));
    r = fillColumnRows(v.data(), 10, -8, 4, 4, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 9, 8}));
}

TEST(SubBottomLayout, ScaleStepIsOneFiveOrTenTimesAPowerOfTen) {
    struct Case {
        double visible;
        int labels;
        int64_t tenths;
    };
    for (const Case c : {Case{50, 10, 50}, Case{10, 10, 10}, Case{12, 10, 50}, Case{30, 10, 50},
                         Case{70, 10, 100}, Case{0.5, 10, 1}, Case{3, 1, 50}, Case{500, 5, 1000},
                         Case{50, 0, 1}}) {
        EXPECT_EQ(scaleStepTenths(c.visible, c.labels), c.tenths) << c.visible << " " << c.labels;
    }
}

TEST(SubBottomLayout, ScaleLabelsKeepClearOfTopAndBottom) {
    // 200 rows of 0.25 units: 50 units, text 10 high gives 10 labels and a step of 5 units.
    const std::vector<ScaleLabel> ticks = scaleLabels(0, 0.25, 200, 10);
    ASSERT_FALSE(ticks.empty());
    for (const ScaleLabel& t : ticks) {
        EXPECT_GT(t.y, 15);
        EXPECT_LT(t.y, 180);
        EXPECT_EQ(t.tenths % 50, 0);
    }
    EXPECT_EQ(ticks.front().tenths, 50);  // row 20
    EXPECT_EQ(ticks.back().tenths, 400);  // row 160; 45 (row 180) has no room
}

TEST(SubBottomLayout, RefitOnlyAfterSevenTracesInARow) {
    RefitCounter r;
    EXPECT_FALSE(r.step(500, false));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(r.step(500, false));
    EXPECT_TRUE(r.step(500, false)) << "the seventh";
    EXPECT_EQ(r.fitted(), 500);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(r.step(800, false));
    EXPECT_FALSE(r.step(500, false)) << "back to the fitted count: the run starts again";
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(r.step(800, false));
    EXPECT_TRUE(r.step(800, false));
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(r.step(300, true)) << "never during multi-ping";
    EXPECT_EQ(r.fitted(), 800);
}

TEST(SubBottomLayout, DragZoomCodes) {
    EXPECT_EQ(dragZoomCode(400, 100, 100), 400);
    EXPECT_EQ(dragZoomCode(400, 200, 50), 800);  // 1600 % is capped
    EXPECT_EQ(dragZoomCode(400, 4, 200), 2);     // 50 %: two samples a pixel
    EXPECT_EQ(dragZoomCode(400, 10, 400), 10);
}

class SubBottomEngineTest : public ::testing::Test {
protected:
    SubBottomEngineTest() : canvas(engine, 161, 101) { interaction.setDocumentKnown(true); }
    SubBottomEngine engine;  // image 100 columns x 100 rows, strip from x 101
    SubBottomInteraction interaction{engine};
    Canvas canvas;
    DisplayState doc;
};

TEST_F(SubBottomEngineTest, NewColumnsEnterAtTheRightEdge) {
    ASSERT_EQ(engine.imageWidth(), 100);
    ASSERT_EQ(engine.imageRows(), 100);
    for (uint32_t k = 0; k < 3; ++k) {
        TraceSpec s;
        s.ping = k + 1;
        s.value = [k](int32_t) { return static_cast<uint8_t>(10 * (k + 1)); };
        feedTrace(engine, doc, s);
    }
    const auto& image = engine.palette().image;
    EXPECT_EQ(canvas.at(99, 50), image[30]) << "newest next to the strip";
    EXPECT_EQ(canvas.at(98, 50), image[20]);
    EXPECT_EQ(canvas.at(97, 50), image[10]);
    EXPECT_EQ(canvas.at(96, 50), 0u) << "not yet reached";
    EXPECT_EQ(engine.columnRecord(0), 2);
    EXPECT_EQ(engine.columnRecord(2), 0);
    EXPECT_EQ(engine.columnAt(99), 0);
    EXPECT_EQ(engine.columnAt(100), -1);
    // The default image palette is the inverted grey ramp.
    EXPECT_EQ(image[0], rgb(255, 255, 255));
    EXPECT_EQ(image[255], rgb(0, 0, 0));

    // A redraw puts them back at the same columns.
    engine.fillBackground();
    engine.redrawColumns();
    EXPECT_EQ(canvas.at(99, 50), image[30]);
    EXPECT_EQ(canvas.at(97, 50), image[10]);
    EXPECT_EQ(canvas.at(96, 50), WaterfallPalette::kBackground);
    EXPECT_EQ(engine.columnRecord(0), 2);
    EXPECT_EQ(engine.columnRecord(2), 0);
}

TEST_F(SubBottomEngineTest, BreakColumnsAndColumnsPerTrace) {
    TraceSpec s;
    feedTrace(engine, doc, s);
    s.ping = 0;  // an older ping number: a break
    engine.state().columnsPerTrace = 2;
    feedTrace(engine, doc, s);
    // From the right: the break's green end, two data columns, the yellow break.
    EXPECT_EQ(canvas.at(99, 5), SubBottomEngine::kBreakEndColour);
    EXPECT_EQ(canvas.at(98, 5), engine.palette().image[5]);
    EXPECT_EQ(canvas.at(97, 5), engine.palette().image[5]);
    EXPECT_EQ(canvas.at(96, 5), SubBottomEngine::kMarkColour);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(engine.columnRecord(c), 1) << c;
    EXPECT_EQ(engine.columnRecord(4), 0);
}

// The data columns are kept as a ring whose origin moves as traces come: trace after trace,
// over several turns of the ring, the image shown is the one moving the whole image left by
// the new columns gives (breaks, time marks and one to three columns a trace); the scale
// strip's columns never move.
TEST_F(SubBottomEngineTest, RingScrollingShowsWhatMovingTheWholeImageShows) {
    const int W = canvas.width, H = canvas.height, n = engine.imageWidth();
    engine.fillBackground();
    // Something in the strip's columns to see that they stay.
    for (int y = 0; y < H; ++y)
        for (int x = n; x < W; ++x) canvas.pixels[static_cast<size_t>(y * W + x)] = rgb(x, y, 7);
    engine.state().marks = true;
    engine.state().units = 1;  // a time mark every 5 s
    engine.state().markInterval = 5;
    engine.state().rangeLines = true;
    auto shown = [&] {
        std::vector<uint32_t> image(static_cast<size_t>(W) * static_cast<size_t>(H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) image[static_cast<size_t>(y * W + x)] = canvas.at(x, y);
        return image;
    };
    std::vector<uint32_t> expected = shown();
    int scrolled = 0;
    bool wrapped = false;
    for (uint32_t ping = 1; ping <= 250; ++ping) {
        engine.state().columnsPerTrace = 1 + static_cast<int>(ping % 3);
        const int entered = engine.mapWriteIndex();
        const int origin = engine.canvas().origin;
        // Every 37th ping comes out of order: a break on each side of it.
        const uint32_t p = ping % 37 == 0 ? ping - 5 : ping;
        auto record = test::makeTrace({.ping = p, .value = [p](int32_t i) { return static_cast<uint8_t>(i * 3 + p); }});
        record->header.millisecondsToday = 1000 + ping * 700;
        engine.addTrace(*record, doc);
        const int k = (engine.mapWriteIndex() - entered + SubBottomEngine::kMapSize) % SubBottomEngine::kMapSize;
        ASSERT_GT(k, 0) << ping;
        scrolled += k;
        wrapped |= engine.canvas().origin < origin;
        // The old image moved left k columns; the k new columns at the right are the trace's.
        const std::vector<uint32_t> now = shown();
        for (int y = 0; y < H; ++y) {
            const auto at = expected.begin() + y * W;
            std::copy(at + k, at + n, at);
            std::copy_n(now.begin() + y * W + (n - k), k, at + (n - k));
        }
        ASSERT_EQ(now, expected) << "ping " << ping;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GT(scrolled, 4 * engine.canvas().ringLength());
}

TEST_F(SubBottomEngineTest, RefitAfterSevenTracesOfANewCount) {
    TraceSpec s;
    s.samples = 50;
    for (uint32_t k = 0; k < 7; ++k) {
        s.ping = k + 1;
        feedTrace(engine, doc, s);
    }
    EXPECT_EQ(engine.fittedSampleCount(), 50);
    EXPECT_EQ(engine.state().zoom, 200);  // 100 rows for 50 samples
    s.samples = 200;
    for (uint32_t k = 0; k < 6; ++k) {
        s.ping = 10 + k;
        feedTrace(engine, doc, s);
    }
    EXPECT_EQ(engine.state().zoom, 200) << "six traces: not yet";
    s.ping = 20;
    feedTrace(engine, doc, s);
    EXPECT_EQ(engine.state().zoom, 2);
    // While the multi-ping algorithm runs, a new count never refits.
    doc.multiPingAlgorithm = 1;
    s.samples = 100;
    for (uint32_t k = 0; k < 10; ++k) {
        s.ping = 30 + k;
        feedTrace(engine, doc, s);
    }
    EXPECT_EQ(engine.state().zoom, 2);
}

TEST_F(SubBottomEngineTest, TinyDragsDoNotZoom) {
    TraceSpec s;
    s.samples = 400;
    feedTrace(engine, doc, s);
    engine.state().zoom = 4;
    engine.state().scrollOffset = 0;
    interaction.startDrag(50, 20);
    interaction.dragZoom(70, 23);  // 3 rows, 20 columns
    EXPECT_EQ(engine.state().zoom, 4);
    EXPECT_EQ(engine.state().scrollOffset, 0);
    EXPECT_EQ(engine.state().columnsPerTrace, 1);
    interaction.startDrag(40, 20);
    interaction.dragZoom(90, 70);  // 50 rows, 50 columns
    EXPECT_EQ(engine.state().zoom, 2);  // 100 x 100 / (4 x 50) = 50 %
    EXPECT_EQ(engine.state().scrollOffset, 80) << "row 20 at 4 samples a row";
    EXPECT_EQ(engine.state().columnsPerTrace, 2);
    EXPECT_TRUE(interaction.pending().zoom && interaction.pending().alongTrack);
    // The settings go to the document's set of the view.
    bool scale = false;
    interaction.syncSettings(doc, scale);
    EXPECT_EQ(doc.subBottom[0].zoom, 2);
    EXPECT_EQ(doc.subBottom[0].scaleExtra, 80);
    EXPECT_EQ(doc.subBottom[0].scale, 2);
    EXPECT_TRUE(scale);
}

TEST_F(SubBottomEngineTest, ScrollBarInPixelsOfTheZoom) {
    TraceSpec s;
    s.samples = 400;
    feedTrace(engine, doc, s);
    engine.state().zoom = 2;  // 400 samples are 200 rows, 100 of them visible
    ScrollBarGeometry g = interaction.scrollBar();
    EXPECT_EQ(g.page, 100);
    EXPECT_EQ(g.maximum, 200);
    EXPECT_EQ(g.position, 0);
    EXPECT_EQ(interaction.scroll(ScrollCode::LineDown, 0), 25);
    EXPECT_EQ(engine.state().scrollOffset, 50);
    EXPECT_TRUE(interaction.pending().scroll);
    EXPECT_EQ(interaction.scroll(ScrollCode::PageDown, 0), 101) << "no further than the end";
    EXPECT_EQ(engine.state().scrollOffset, 202);
    EXPECT_EQ(interaction.scroll(ScrollCode::ThumbTrack, 10), 10);
    EXPECT_EQ(engine.state().scrollOffset, 20);
}

TEST_F(SubBottomEngineTest, BottomMarkerAndRangeLines) {
    doc.bottomIndicator = 1;
    doc.subBottom[0].horizontalGridOn = 1;
    doc.subBottom[0].horizontalGrid = 1;  // every metre: 33.3 samples
    bool scale = false;
    interaction.syncSettings(doc, scale);
    TraceSpec s;
    s.bottomSample = 40;
    s.value = [](int32_t) { return uint8_t{0}; };
    feedTrace(engine, doc, s);
    EXPECT_EQ(canvas.at(99, 40), SubBottomEngine::kBottomColour);
    EXPECT_EQ(canvas.at(99, 33), SubBottomEngine::kMarkColour);
    EXPECT_EQ(canvas.at(99, 66), SubBottomEngine::kMarkColour);
    EXPECT_EQ(canvas.at(99, 50), engine.palette().image[0]);
}

TEST_F(SubBottomEngineTest, TimeMarksInMilliseconds) {
    doc.subBottom[0].verticalGridOn = 1;
    doc.subBottom[0].verticalGrid = 25;
    doc.subBottom[0].units = 1;  // milliseconds: a mark every 25 s
    bool scale = false;
    interaction.syncSettings(doc, scale);
    auto trace = [&](uint32_t ping, uint32_t timeMs) {
        auto record = test::makeTrace([&] {
            TraceSpec s;
            s.ping = ping;
            return s;
        }());
        record->header.millisecondsToday = timeMs;
        engine.addTrace(*record, doc);
    };
    trace(1, 1000);      // 1 s after time 0: none
    EXPECT_NE(canvas.at(99, 50), SubBottomEngine::kMarkColour);
    trace(20, 20000);    // 20 s after time 0: none
    EXPECT_NE(canvas.at(98, 50), SubBottomEngine::kMarkColour);
    trace(30, 26500);    // 25.5 s after the last mark, 29 pings on: a mark column, then data
    EXPECT_EQ(canvas.at(98, 50), SubBottomEngine::kMarkColour);
    EXPECT_NE(canvas.at(99, 50), SubBottomEngine::kMarkColour);
    trace(32, 60000);    // time enough, but only 2 pings on
    EXPECT_NE(canvas.at(98, 50), SubBottomEngine::kMarkColour);
}

TEST_F(SubBottomEngineTest, HeaveIndicatorBelowTheBottomMarker) {
    doc.bottomIndicator = 1;
    doc.heaveIndicator = 1;
    doc.heaveIndicatorOffset = 2;
    TraceSpec s;
    s.bottomSample = 40;
    s.value = [](int32_t) { return uint8_t{0}; };
    auto record = test::makeTrace(s);
    record->heaveShift = 10;
    record->altitudeSource = 2;
    doc.bottomIndicatorColour = 1;
    engine.addTrace(*record, doc);
    EXPECT_EQ(canvas.at(99, 40), SubBottomEngine::kTrackedBottom);
    EXPECT_EQ(canvas.at(99, 48), SubBottomEngine::kHeaveColour);  // 40 + 10 - 2
}

// Marker offsets at the ends of their type (a settings file no operator wrote) and a heave of
// thousands of rows put the markers' rows far outside the image, and outside any int: nothing
// is drawn there, the rows inside the image get their markers.
TEST_F(SubBottomEngineTest, MarkersFarOutsideTheImageDrawNothing) {
    constexpr int32_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t bottomOffset;
        int32_t heaveOffset;
        int32_t heaveShift;
        int bottomRow;  // -1: none in the image
        int heaveRow;
    } cases[] = {
        {0, 2, 10, 40, 48},
        {0, kLow, 10, 40, -1},
        {0, kHigh, 10, 40, -1},
        {kLow, 0, 10, -1, -1},   // the bottom far below: the heave below it too
        {kHigh, 2, 10, -1, 18},  // the bottom far above: the heave from row 10
        {0, 0, kHigh, 40, -1},
        {0, 0, kLow, 40, -1},
        {-500, 500, 0, -1, 40},  // the bottom 500 rows down, the heave 500 up from it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bottomOffset) + " / " + std::to_string(c.heaveOffset) + " / " +
                     std::to_string(c.heaveShift));
        doc.bottomIndicator = 1;
        doc.heaveIndicator = 1;
        doc.bottomIndicatorOffset = c.bottomOffset;
        doc.heaveIndicatorOffset = c.heaveOffset;
        TraceSpec s;
        s.bottomSample = 40;
        s.value = [](int32_t) { return uint8_t{0}; };
        auto record = test::makeTrace(s);
        record->heaveShift = c.heaveShift;
        engine.addTrace(*record, doc);
        for (int y = 0; y < engine.imageRows(); ++y) {
            const uint32_t colour = canvas.at(99, y);
            EXPECT_EQ(colour == SubBottomEngine::kBottomColour, y == c.bottomRow) << "row " << y;
            EXPECT_EQ(colour == SubBottomEngine::kHeaveColour, y == c.heaveRow) << "row " << y;
        }
    }
}

// The bottom sample counts from the first sample of the ping, like the trace's start offset:
// the marker lies on the row of the echo at that sample, the row the sub-bottom waveform
// draws its bottom line on, whatever the start offset and scroll; it stays while the bottom
// lies inside the trace and is left out beyond its end.
TEST_F(SubBottomEngineTest, BottomMarkerOnTheRowOfItsEchoWhateverTheStartOffset) {
    doc.bottomIndicator = 1;
    struct Case {
        uint32_t start;
        int scroll;
        int32_t bottom;  // from the first sample of the ping
        int row;         // -1: no marker
    };
    const Case cases[] = {
        {0, 0, 40, 40},     {20, 0, 60, 60},   {20, 20, 60, 40},
        {100, 100, 150, 50}, {100, 60, 150, 90}, {20, 0, 125, -1},
    };
    uint32_t ping = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", scroll " << c.scroll
                                        << ", bottom " << c.bottom);
        engine.state().scrollOffset = c.scroll;
        TraceSpec s;
        s.ping = ping++;
        s.startSample = c.start;
        s.bottomSample = c.bottom;
        const int echo = c.bottom - static_cast<int>(c.start);
        s.value = [echo](int32_t i) { return static_cast<uint8_t>(std::abs(i - echo) <= 1 ? 200 : 0); };
        feedTrace(engine, doc, s);
        std::vector<int> markers;
        for (int y = 0; y < engine.imageRows(); ++y)
            if (canvas.at(99, y) == SubBottomEngine::kBottomColour) markers.push_back(y);
        if (c.row < 0) {
            EXPECT_TRUE(markers.empty());
            continue;
        }
        EXPECT_EQ(markers, std::vector<int>{c.row});
        EXPECT_EQ(canvas.at(99, c.row - 1), engine.palette().image[200]) << "the echo above";
        EXPECT_EQ(canvas.at(99, c.row + 1), engine.palette().image[200]) << "the echo below";
        EXPECT_EQ(subBottomBottomRow(c.bottom, 0, c.scroll, 100, engine.imageRows()), c.row);
    }
}

// With absolute depth display the rows start at the surface: the depth in samples comes from
// the header's sound speed, as in the sub-bottom waveform, so both put a sample on one row;
// the cursor readout takes the same depth off.
TEST_F(SubBottomEngineTest, AbsoluteDepthUsesTheHeadersSoundSpeedLikeTheWaveform) {
    doc.bottomIndicator = 1;
    doc.subBottom[0].absoluteDepthDisplay = 1;
    bool scale = false;
    interaction.syncSettings(doc, scale);
    ASSERT_TRUE(engine.state().absoluteDepth);
    engine.state().scrollOffset = 100;
    TraceSpec s;
    s.bottomSample = 50;
    s.value = [](int32_t i) { return static_cast<uint8_t>(std::abs(i - 50) <= 1 ? 200 : 0); };
    auto record = test::makeTrace(s);
    record->header.depth = 3000;          // 3 m
    record->header.soundSpeed = 1400.0f;  // 107.1 samples of 40 us; 100 at 1500 m/s
    engine.addTrace(*record, doc);

    const int32_t depth = depthOffsetSamples(3000, 40000, 1400.0);
    ASSERT_EQ(depth, 107);
    const auto row = subBottomBottomRow(50, depth, 100, 100, engine.imageRows());
    ASSERT_EQ(row, 57);
    EXPECT_EQ(engine.firstSample(*engine.newest()), 100 - depth);
    EXPECT_EQ(canvas.at(99, 57), SubBottomEngine::kBottomColour);
    EXPECT_EQ(canvas.at(99, 56), engine.palette().image[200]);
    EXPECT_EQ(canvas.at(99, 58), engine.palette().image[200]);

    // The cursor on the echo reads its range below the towfish: sample 50, 1.5 m.
    interaction.mouseAt(99, 57);
    interaction.updateCursorReadout(doc);
    EXPECT_NEAR(doc.cursorDepth, 50 * 1500.0 * 40e-6 / 2.0, 1e-6);
}

}  // namespace
}  // namespace qv
