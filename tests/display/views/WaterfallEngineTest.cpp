// The waterfall's drawing, ring, speed correction and interaction, on a plain pixel buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/views/DisplayState.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallInteraction.h"
#include "tests/display/views/WaterfallRecords.h"

namespace qv {
namespace {

using test::makeRecord;
using test::RecordSpec;

constexpr int kBand = WaterfallEngine::kBandHeight;
constexpr uint32_t kBackground = WaterfallPalette::kBackground;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { resize(300, 100); }

    void resize(int w, int h) {
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        engine.setCanvas({pixels.data(), w, h, w});
        engine.configure(0, 1, 2);
    }
    uint32_t at(int x, int y) const {
        const WaterfallCanvas& c = engine.canvas();
        return c.row(y)[x];
    }
    uint32_t grey(int v) const { return engine.palette().image[static_cast<size_t>(v)]; }
    void add(const RecordSpec& spec) {
        auto r = makeRecord(spec);
        engine.addTrace(*r, doc);
    }
    // Rows just under the band that hold the trace of a record (not break or mark lines).
    int rowsOfPing(uint32_t ping) const {
        int rows = 0;
        for (int r = 0; r < WaterfallEngine::kRowMapSize; ++r) {
            const WaterfallLine* l = engine.ringLine(engine.rowLine(r));
            if (l && l->pingNumber() == ping) ++rows;
        }
        return rows;
    }

    std::vector<uint32_t> pixels;
    WaterfallEngine engine;
    WaterfallInteraction interaction{engine};
    DisplayState doc;
};

TEST_F(EngineTest, PortLineFillsFromTheRightEdge) {
    engine.state().zoom = 1;
    add({.samples = 500, .side = 0, .ping = 1});
    for (int x = 0; x < 300; ++x) EXPECT_EQ(at(x, kBand), grey((299 - x) & 0xFF)) << x;
    add({.samples = 200, .side = 0, .ping = 2});
    // 199 pixels carry samples 0..198; the last sample starts no pixel.
    for (int p = 0; p < 199; ++p) EXPECT_EQ(at(299 - p, kBand), grey(p)) << p;
    for (int x = 0; x < 101; ++x) EXPECT_EQ(at(x, kBand), kBackground) << x;
}

TEST_F(EngineTest, ZoomGroupsSamplesByPixelMode) {
    auto pattern = [](int32_t i) { return static_cast<uint8_t>((i % 4) * 10 + i / 4); };
    engine.state().zoom = 4;
    engine.state().pixelDisplay = 2;
    add({.samples = 400, .ping = 1, .value = pattern});
    EXPECT_EQ(at(0, kBand), grey(30));  // largest of 0, 10, 20, 30
    EXPECT_EQ(at(5, kBand), grey(35));
    engine.state().pixelDisplay = 0;
    add({.samples = 400, .ping = 2, .value = pattern});
    EXPECT_EQ(at(0, kBand), grey(20));  // the third sample of the four
    EXPECT_EQ(at(5, kBand), grey(25));
    engine.state().pixelDisplay = 3;
    add({.samples = 400, .ping = 3, .value = pattern});
    EXPECT_EQ(at(5, kBand), grey(5));
    engine.state().pixelDisplay = 1;
    add({.samples = 400, .ping = 4, .value = pattern});
    EXPECT_EQ(at(5, kBand), grey(20));    // (5 + 15 + 25 + 35) / 4
    EXPECT_EQ(at(99, kBand), grey(114));  // the last whole group
    EXPECT_EQ(at(100, kBand), kBackground);
}

TEST_F(EngineTest, MagnifiedSamplesRepeat) {
    engine.state().zoom = 300;
    add({.samples = 50, .ping = 1});
    EXPECT_EQ(at(0, kBand), grey(0));
    EXPECT_EQ(at(2, kBand), grey(0));
    EXPECT_EQ(at(3, kBand), grey(1));
    EXPECT_EQ(at(149, kBand), grey(49));
    EXPECT_EQ(at(150, kBand), kBackground);
}

TEST_F(EngineTest, NewLinesScrollOlderOnesDown) {
    for (uint32_t ping = 1; ping <= 3; ++ping) {
        add({.ping = ping, .value = [ping](int32_t) { return static_cast<uint8_t>(ping * 50); }});
    }
    EXPECT_EQ(at(10, kBand), grey(150));
    EXPECT_EQ(at(10, kBand + 1), grey(100));
    EXPECT_EQ(at(10, kBand + 2), grey(50));
    EXPECT_EQ(engine.rowLine(0), 2);
    EXPECT_EQ(engine.rowLine(2), 0);
    EXPECT_EQ(engine.rowLine(3), -1);
}

TEST_F(EngineTest, RepeatedPingIsNotDrawn) {
    add({.ping = 7, .value = [](int32_t) { return uint8_t{40}; }});
    add({.ping = 7, .value = [](int32_t) { return uint8_t{90}; }});
    EXPECT_EQ(at(10, kBand), grey(40));
    EXPECT_EQ(at(10, kBand + 1), 0u);
    EXPECT_EQ(rowsOfPing(7), 1);
    EXPECT_EQ(engine.newestLine()->samples[10], 40);
}

// The count of lines drawn goes on past the history the ring keeps; a repeated ping is no line.
TEST_F(EngineTest, LinesTakenCountTheWholeRunNotTheHistory) {
    constexpr uint32_t kPings = WaterfallEngine::kRingSize + 7;
    for (uint32_t ping = 1; ping <= kPings; ++ping) add({.samples = 16, .ping = ping});
    add({.samples = 16, .ping = kPings});
    EXPECT_EQ(engine.traceCount(), WaterfallEngine::kRingSize);
    EXPECT_EQ(engine.tracesTaken(), static_cast<int64_t>(kPings));
}

TEST_F(EngineTest, BreaksOnSideChangeAndOlderPing) {
    const uint32_t green = WaterfallEngine::kBreakColour;
    add({.ping = 5});
    add({.ping = 3});  // older ping than the newest line: break
    EXPECT_EQ(at(0, kBand + 1), green);
    EXPECT_EQ(at(299, kBand + 1), green);
    add({.ping = 4, .markNumber = 0xFFFFF});
    EXPECT_EQ(at(150, kBand + 1), green);
}

TEST_F(EngineTest, SpeedWordZeroTakesOneRowPerLine) {
    engine.state().speedCorrect = true;
    for (uint32_t ping = 1; ping <= 5; ++ping)
        add({.ping = ping, .timeMs = 1000 + 100 * ping, .speedTenths = 0});
    for (uint32_t ping = 1; ping <= 5; ++ping) EXPECT_EQ(rowsOfPing(ping), 1) << ping;
}

// 2 knots, 100 ms apart, 0.05 m per sample at zoom 1: 0.10288 m / 0.05 m = 2.06 rows.
TEST_F(EngineTest, SpeedCorrectionRowsPerLine) {
    engine.state().speedCorrect = true;
    engine.state().zoom = 1;
    constexpr uint32_t kInterval = 66667;  // ns: 0.05 m per sample at 1500 m/s
    for (uint32_t ping = 1; ping <= 20; ++ping) {
        add({.ping = ping,
             .timeMs = 5000 + 100 * ping,
             .speedTenths = 20,
             .intervalNs = kInterval});
    }
    EXPECT_EQ(rowsOfPing(1), 1);  // no previous time
    for (uint32_t ping = 2; ping <= 18; ++ping) EXPECT_EQ(rowsOfPing(ping), 2) << ping;
    EXPECT_EQ(rowsOfPing(19), 3);  // the carried fractions (17.4 x 0.058) make one more row
}

// Slow towing: several lines share one row; the row shows their largest values.
TEST_F(EngineTest, SlowTowingGroupsLines) {
    engine.state().speedCorrect = true;
    engine.state().zoom = 100;  // 0.03 m per pixel; 0.1 kn over 100 ms is 0.005 m
    for (uint32_t ping = 1; ping <= 8; ++ping) {
        add({.ping = ping, .timeMs = 1000 + 100 * ping, .speedTenths = 1, .value = [ping](int32_t) {
                 return static_cast<uint8_t>(ping * 10);
             }});
    }
    // Ping 1 takes one row; 2..7 gather 6 x 0.17 = 1.03 rows and show as one, with ping 7's.
    EXPECT_EQ(at(10, kBand + 1), grey(10));
    EXPECT_EQ(at(10, kBand), grey(70));
    EXPECT_EQ(engine.rowLine(0), 1);  // the group's first ring index
}

TEST_F(EngineTest, GapOfMoreThanFourSecondsDrawsABreak) {
    engine.state().speedCorrect = true;
    add({.ping = 1, .timeMs = 1000, .speedTenths = 30});
    add({.ping = 2, .timeMs = 1100, .speedTenths = 30});
    const int before = rowsOfPing(2);
    add({.ping = 3, .timeMs = 9000, .speedTenths = 30});
    EXPECT_EQ(rowsOfPing(3), 2);  // one row and its break line
    EXPECT_EQ(at(100, kBand + 1), WaterfallEngine::kBreakColour);
    EXPECT_NE(at(100, kBand), WaterfallEngine::kBreakColour);
    EXPECT_EQ(rowsOfPing(2), before);
}

TEST_F(EngineTest, SampleCountMustSettleBeforeARefit) {
    resize(400, 100);
    for (uint32_t ping = 1; ping <= 6; ++ping) add({.samples = 800, .ping = ping});
    EXPECT_EQ(engine.lastSampleCount(), 0);
    EXPECT_EQ(engine.state().zoom, 100);
    add({.samples = 800, .ping = 7});
    EXPECT_EQ(engine.lastSampleCount(), 800);
    EXPECT_EQ(engine.state().zoom, 2);
    for (uint32_t ping = 8; ping <= 13; ++ping) add({.samples = 100, .ping = ping});
    EXPECT_EQ(engine.lastSampleCount(), 800);
    add({.samples = 800, .ping = 14});
    for (uint32_t ping = 15; ping <= 20; ++ping) add({.samples = 100, .ping = ping});
    EXPECT_EQ(engine.lastSampleCount(), 800);
}

TEST_F(EngineTest, RedrawFromTheRingMatchesLiveDrawing) {
    // The seventh line settles the sample count and refits (one row per line); rows per
    // line set after it hold for every line the image still shows.
    for (uint32_t ping = 1; ping <= 7; ++ping) add({.ping = ping});
    engine.state().rowsPerLine = 2;
    for (uint32_t ping = 8; ping <= 60; ++ping) {
        // Ping 50 comes out of order (a break); ping 55 carries an event mark.
        const uint32_t p = ping == 50 ? 20 : ping;
        add({.ping = p, .markNumber = ping == 55 ? 3 : 0, .value = [p](int32_t i) {
                 return static_cast<uint8_t>(i + p * 3);
             }});
    }
    const std::vector<uint32_t> live = pixels;
    std::vector<int> liveRows;
    liveRows.reserve(83);
    for (int r = 0; r < 83; ++r) liveRows.push_back(engine.rowLine(r));
    std::fill(pixels.begin(), pixels.end(), 0u);
    engine.redrawLines();
    EXPECT_EQ(pixels, live);
    for (int r = 0; r < 83; ++r)
        EXPECT_EQ(engine.rowLine(r), liveRows[static_cast<size_t>(r)]) << r;
}

TEST_F(EngineTest, PaletteChangeRedrawsHistory) {
    for (uint32_t ping = 1; ping <= 5; ++ping) add({.ping = ping});
    WaterfallPalette red;
    red.applyText("255 255 0 0\n");
    engine.setPalette(red);
    engine.redrawLines();
    EXPECT_EQ(at(255 % 200 + 0, kBand + 4), red.image[55]);
    EXPECT_EQ(redOf(at(199, kBand + 4)), 199);
    EXPECT_EQ(greenOf(at(199, kBand + 4)), 0);
}

TEST_F(EngineTest, BottomMarkerAndRangeGrid) {
    doc.bottomIndicator = 1;
    doc.bottomIndicatorOffset = 2;
    engine.state().rangeGrid = true;
    engine.state().gridInterval = 3;  // 3 m = 100 samples of 0.03 m
    add({.samples = 280, .ping = 1, .bottomSample = 50, .value = [](int32_t) {
             return uint8_t{0};
         }});
    EXPECT_EQ(at(48, kBand), WaterfallEngine::kBreakColour);  // not tracked: green
    EXPECT_EQ(at(100, kBand), WaterfallPalette::kMarkColour);
    EXPECT_EQ(at(200, kBand), WaterfallPalette::kMarkColour);
    EXPECT_EQ(at(150, kBand), grey(0));
}

// The rows under the band are kept as a ring whose origin moves as lines come: line after
// line, over several turns of the ring, the image shown is the one moving the whole image
// down by the new rows gives (breaks, distance marks and one to three rows a line).
TEST_F(EngineTest, RingScrollingShowsWhatMovingTheWholeImageShows) {
    const int W = engine.canvas().width, H = engine.canvas().height;
    engine.fillBackground();
    engine.state().distanceMarks = true;
    engine.state().distanceInterval = 5;  // metres: about every fifth line at 4 knots
    engine.state().rangeGrid = true;
    auto shown = [&] {
        std::vector<uint32_t> image(static_cast<size_t>(W) * static_cast<size_t>(H));
        for (int y = 0; y < H; ++y) std::copy_n(engine.canvas().row(y), W, image.begin() + y * W);
        return image;
    };
    std::vector<uint32_t> expected = shown();
    int scrolled = 0;
    bool wrapped = false;
    for (uint32_t ping = 1; ping <= 200; ++ping) {
        engine.state().rowsPerLine = 1 + static_cast<int>(ping % 3);
        const int entered = engine.rowWriteIndex();
        const int origin = engine.canvas().origin;
        // Every 37th ping comes out of order: a break line above it.
        const uint32_t p = ping % 37 == 0 ? ping - 5 : ping;
        add({.ping = p, .timeMs = 1000 + ping * 500, .speedTenths = 40, .value = [p](int32_t i) {
                 return static_cast<uint8_t>(i * 3 + p);
             }});
        const int k = (engine.rowWriteIndex() - entered + WaterfallEngine::kRowMapSize) %
                      WaterfallEngine::kRowMapSize;
        ASSERT_GT(k, 0) << ping;
        scrolled += k;
        wrapped |= engine.canvas().origin > origin;
        // The old image moved down k rows; the k new rows under the band are the line's own.
        const std::vector<uint32_t> now = shown();
        for (int y = H - 1; y >= kBand + k; --y)
            std::copy_n(expected.begin() + (y - k) * W, W, expected.begin() + y * W);
        std::copy_n(now.begin() + kBand * W, k * W, expected.begin() + kBand * W);
        ASSERT_EQ(now, expected) << "ping " << ping;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GT(scrolled, 4 * engine.canvas().ringRows());
}

TEST_F(EngineTest, EventMarkAnnotatesTheNadirEnd) {
    std::vector<std::pair<std::string, int>> texts;
    engine.setTextSink(
        [&](std::string_view t, int x, int) { texts.emplace_back(std::string(t), x); });
    auto rec = makeRecord({.ping = 1, .markNumber = 12});
    rec->header.setAnnotationText("WRECK");
    engine.addTrace(*rec, doc);
    EXPECT_EQ(at(0, kBand), grey(255));
    EXPECT_EQ(at(29, kBand), grey(255));
    EXPECT_EQ(at(30, kBand), grey(30));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].first, "WRECK");
    add({.ping = 2, .markNumber = 12});  // the same mark is annotated once
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(at(0, kBand), grey(0));
    // On a trace shorter than the marked stretch the mark still shows in the image palette.
    add({.samples = 10, .ping = 3, .markNumber = 13});
    EXPECT_EQ(at(29, kBand), grey(255));
    EXPECT_EQ(at(30, kBand), kBackground);
}

TEST_F(EngineTest, NonPositiveZoomFromTheDocumentDrawsAsOneSamplePerPixel) {
    for (int zoom : {0, -3}) {
        engine.state().zoom = zoom;
        add({.samples = 100, .ping = static_cast<uint32_t>(10 - zoom)});
        EXPECT_EQ(at(50, kBand), grey(50)) << zoom;
        EXPECT_EQ(at(99, kBand), kBackground) << zoom;
    }
}

TEST_F(EngineTest, DragSetsZoomAndScroll) {
    resize(500, 100);
    interaction.setDocumentKnown(true);
    engine.state().zoom = 1;
    add({.samples = 2000, .ping = 1, .startSample = 300});
    interaction.startDrag(150, 30);
    interaction.dragZoom(250, 30);
    EXPECT_EQ(engine.state().zoom, 500);
    EXPECT_EQ(engine.state().scrollOffset, 150);  // the span's first sample of the trace
    EXPECT_TRUE(interaction.pending().zoom);
    EXPECT_TRUE(interaction.pending().viewChanged);
    EXPECT_EQ(interaction.dragStart().x, -1);
    // Rows: a drag over a quarter of the height gives d = 4 rows per line.
    interaction.startDrag(100, 20);
    interaction.dragZoom(100, 45);
    EXPECT_EQ(engine.state().rowsPerLine, 4);
    engine.state().speedCorrect = true;
    interaction.startDrag(100, 20);
    interaction.dragZoom(100, 45);
    EXPECT_EQ(engine.state().rowsPerLine, 1);
}

TEST_F(EngineTest, DragOnAPortViewMeasuresFromTheRightEdge) {
    resize(500, 100);
    engine.configure(0, 0, 2);
    interaction.setDocumentKnown(true);
    engine.state().zoom = 2;
    add({.samples = 4000, .side = 0, .ping = 1});
    interaction.startDrag(400, 0);  // 100 px from the nadir
    interaction.dragZoom(300, 0);   // 200 px
    EXPECT_EQ(engine.state().scrollOffset, 200);
    EXPECT_EQ(engine.state().zoom, 200);  // 500 px over 200 samples: 250 %
    EXPECT_EQ(engine.state().rowsPerLine, 1);
}

TEST_F(EngineTest, DragNeedsADocumentALineAndAStart) {
    interaction.startDrag(10, 30);
    interaction.dragZoom(100, 30);  // no document yet
    interaction.setDocumentKnown(true);
    interaction.dragZoom(100, 30);  // no line
    EXPECT_EQ(engine.state().zoom, 100);
    EXPECT_FALSE(interaction.pending().zoom);
}

TEST_F(EngineTest, FitWithoutALineIsZoom100) {
    engine.state().zoom = 7;
    interaction.fitToWindow();
    EXPECT_EQ(engine.state().zoom, 100);
    resize(300, 100);
    add({.samples = 900, .ping = 1});
    interaction.fitToWindow();
    EXPECT_EQ(engine.state().zoom, 3);
    EXPECT_EQ(engine.state().scrollOffset, 0);
    EXPECT_NEAR(engine.state().groundScale, 900 * 0.03 / 300, 1e-9);
}

TEST_F(EngineTest, CursorReadout) {
    for (uint32_t ping = 1; ping <= 3; ++ping) add({.ping = 100 + ping});
    interaction.mouseAt(0, 5);  // in the band
    interaction.updateCursorReadout(doc);
    EXPECT_EQ(doc.cursorPingNumber, -1);
    interaction.mouseAt(0, kBand + 1);
    interaction.updateCursorReadout(doc);
    EXPECT_EQ(doc.cursorPingNumber, 102);
    interaction.mouseAt(0, kBand + 10);  // a row no line reached
    interaction.updateCursorReadout(doc);
    EXPECT_EQ(doc.cursorPingNumber, -1);
    doc.cursorPingNumber = 5;
    interaction.mouseAt(0, kBand + WaterfallEngine::kRowMapSize);  // beyond the row map
    interaction.updateCursorReadout(doc);
    EXPECT_EQ(doc.cursorPingNumber, -1);
}

TEST_F(EngineTest, ScrollBarAndScrollingStarboardAndPort) {
    resize(200, 50);
    engine.state().zoom = 2;
    for (uint32_t ping = 1; ping <= 7; ++ping) add({.samples = 1000, .ping = ping});
    engine.state().zoom = 2;
    engine.state().scrollOffset = 0;
    ScrollBarGeometry g = interaction.scrollBar();
    EXPECT_EQ(g.maximum, 500);
    EXPECT_EQ(g.page, 200);
    EXPECT_EQ(g.position, 0);
    EXPECT_EQ(interaction.scroll(ScrollCode::PageDown, 0), 200);
    EXPECT_EQ(engine.state().scrollOffset, 400);
    EXPECT_EQ(interaction.scroll(ScrollCode::PageDown, 0), 301);  // never beyond the range
    engine.configure(0, 0, 2);
    engine.state().scrollOffset = 0;
    g = interaction.scrollBar();
    EXPECT_EQ(g.position, 301);  // port: the nadir is at the right end
    interaction.scroll(ScrollCode::LineUp, 0);
    EXPECT_EQ(engine.state().scrollOffset, 1000 - (199 + 251) * 2);
}

TEST_F(EngineTest, LinkedPartnerFollowsAtItsNextSync) {
    std::vector<uint32_t> other(size_t{300} * 100);
    WaterfallEngine port;
    WaterfallInteraction portInteraction(port);
    port.setCanvas({other.data(), 300, 100, 300});
    port.configure(0, 0, 2);
    bool band = false;
    interaction.syncSettings(doc, band);
    portInteraction.syncSettings(doc, band);
    add({.samples = 900, .ping = 1});
    interaction.fitToWindow();
    EXPECT_TRUE(interaction.syncSettings(doc, band));
    EXPECT_EQ(doc.channels[0].zoom[0], 3);
    EXPECT_EQ(doc.channels[0].zoom[1], 3);
    EXPECT_EQ(port.state().zoom, 100);
    EXPECT_TRUE(portInteraction.syncSettings(doc, band));
    EXPECT_EQ(port.state().zoom, 3);
    EXPECT_FALSE(portInteraction.syncSettings(doc, band));
    // Unlinked: the partner keeps its own zoom.
    doc.channels[0].linked = 0;
    engine.state().zoom = 5;
    interaction.pending().zoom = true;
    interaction.syncSettings(doc, band);
    portInteraction.syncSettings(doc, band);
    EXPECT_EQ(port.state().zoom, 3);
}

TEST_F(EngineTest, GroundRangeLineSkipsTheWaterColumn) {
    engine.state().groundDisplay = true;
    engine.state().groundScale = 0.03;
    engine.state().pixelDisplay = 0;
    // Altitude 100 samples of 0.03 m; pixel p lies at ground range (p + 1) x 0.03 m.
    add({.samples = 250, .ping = 1, .bottomSample = 100});
    const auto sampleAt = [](int p) {
        const double g = (p + 1) * 0.03, h = 3.0;
        return static_cast<int>(std::trunc(std::sqrt(g * g + h * h) / 0.03 + 0.9));
    };
    EXPECT_EQ(at(0, kBand), grey(sampleAt(0)));
    EXPECT_EQ(at(100, kBand), grey(sampleAt(100)));
    const int lastInside = 227;  // sqrt(228^2 + 100^2) = 249.0
    EXPECT_LT(sampleAt(lastInside), 250);
    EXPECT_GE(sampleAt(lastInside + 1), 250);
    EXPECT_EQ(at(lastInside + 1, kBand), kBackground);
}

}  // namespace
}  // namespace qv
