// The A-scan and reflection windows, offscreen: what a grab() of each shows after synthetic
// records, for the zoom rules, the marker lines, the row alignment with the sub-bottom
// waterfall, the reflection scale and the replay after a resize.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/app/COkarn2App.h"
#include "display/frames/PaneLayoutState.h"
#include "display/store/DisplayMessage.h"
#include "display/views/CReflectionView.h"
#include "display/views/DisplayState.h"
#include "display/views/CSBWaveFormView.h"
#include "display/views/CWaveFormView.h"
#include "display/views/WaveformCurve.h"
#include "tests/support/TempDir.h"
#include "ui/TextLabels.h"

namespace qv {
namespace {

constexpr QRgb kGrey = 0xFFDFDFDF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFE70129;    // tracked bottom
constexpr QRgb kGreen = 0xFF40EF40;  // marked bottom

// grab() paints the widget into a pixmap, so this works without a visible window. Converting to
// one fixed format lets whole images be compared with == and pixels be read alike in all tests.
QImage grabbed(QWidget& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Forces the alpha byte to 0xFF, because the colour constants carry it and the comparisons are on
// all 32 bits.
QRgb at(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

// The default, null area stands for the whole image. QRect's right() and bottom() are inclusive,
// hence the <= in both loops: QRect(0, 102, 200, 2) covers rows 102 and 103, 400 pixels. The area
// has to lie inside the image.
int countColour(const QImage& image, QRgb colour, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += at(image, x, y) == colour;
    return n;
}

// Columns in which `colour` runs from the top row down to `lastRow`.
std::vector<int> verticalLines(const QImage& image, QRgb colour, int lastRow) {
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x) {
        bool full = true;
        // Stops at the first pixel of another colour, so a dotted line is not reported as a full
        // one. lastRow itself is included and must be a row of the image.
        for (int y = 0; y <= lastRow && full; ++y) full = at(image, x, y) == colour;
        if (full) xs.push_back(x);
    }
    return xs;
}

// What a test can set in a record. The defaults give a flat trace of 200 samples at level 100 with
// no bottom and no valid attitude; pitch and roll are in degrees and are converted in record().
struct Fields {
    int32_t samples = 200;
    int32_t side = 1;
    bool values = true;  // with its gain-step display values
    std::function<uint8_t(int32_t)> value = [](int32_t) { return uint8_t{100}; };
    // 0 draws no marker line, since a position has to lie beyond the scroll offset to be shown.
    int32_t bottomSample = 0;
    uint8_t altitudeSource = 0;
    uint32_t startSample = 0;
    int32_t depthMm = 0;
    uint32_t intervalNs = 40000;
    float soundSpeed = 0;
    float reflectionDb = 0;
    double pitch = 0;
    double roll = 0;
    bool attitudeValid = false;
};

std::unique_ptr<DisplayMessage> record(const Fields& s) {
    auto r = std::make_unique<DisplayMessage>(s.samples);
    r->side = s.side;
    r->displayChannel = 2;
    r->subsystemCode = 20;
    // A negative count would turn into a huge one when cast to unsigned, so it is cut to 0 first.
    r->header.setFullSampleCount(static_cast<uint32_t>(std::max(s.samples, 0)));
    r->header.startDepth = s.startSample;
    r->header.depth = s.depthMm;
    r->header.sampleInterval = s.intervalNs;
    r->header.soundSpeed = s.soundSpeed;
    // A plain cast would drop the fraction of a header unit; rounding keeps the stored angle
    // within half a unit of the one asked for.
    r->header.pitch = static_cast<int16_t>(std::lround(s.pitch / kDegreesPerAttitudeUnit));
    r->header.roll = static_cast<int16_t>(std::lround(s.roll / kDegreesPerAttitudeUnit));
    r->header.validityFlags = s.attitudeValid ? ValidAttitude : 0;
    r->bottomSample = s.bottomSample;
    r->altitudeSource = s.altitudeSource;
    r->reflectionLevel = s.reflectionDb;
    for (int32_t i = 0; i < s.samples; ++i) r->byteTrace[static_cast<size_t>(i)] = s.value(i);
    // Dropped only after the loop, which writes through it. The header count stays, so the record
    // announces samples whose values it does not hold.
    if (!s.values) r->byteTrace.reset();
    return r;
}

// The record is destroyed on return, so a view that redraws later, for instance after a zoom
// change, has to work from what it kept in showTrace().
template <class View>
void feed(View& view, DisplayState& doc, const Fields& fields) {
    auto r = record(fields);
    view.showTrace(*r, doc);
    view.blit(false);
}

// A failed ASSERT leaves only this helper: the test is marked as failed, but the lines after the
// call still run.
void save(QWidget& w, const char* name) {
    const auto path = test::testOutputDir() / name;
    ASSERT_TRUE(grabbed(w).save(QString::fromStdString(path.string())));
}

// ---------------------------------------------------------------- side-scan waveform

class SideScanWaveform : public ::testing::Test {
protected:
    static constexpr int W = 200;
    static constexpr int H = 104;  // baseline 100, 100/255 pixels per level
    // Level 0 is drawn on this row and level 255 on row 0, so marker lines are checked over the B
    // + 1 rows from 0 to B.
    static constexpr int B = H - 4;

    // sizes: where the view reports its pane size (none: nowhere).
    std::unique_ptr<CWaveFormView> makeView(int side, PaneSizeSink* sizes = nullptr) {
        ViewEnvironment environment;
        environment.paneSizes = sizes;
        auto v = std::make_unique<CWaveFormView>(&table, 0, nullptr, environment);
        // Channel 0 is the one whose zoom and scroll offset setZoom() writes; a view configured
        // for another channel would not see them.
        v->configure(0, side, 2);
        v->resize(W, H);
        v->show();
        return v;
    }
    // Changes only the document. The view takes the values over in applySettings() or with the
    // next trace, and a call without a scroll argument sets the offset back to 0.
    void setZoom(int zoom, int side = 1, int scroll = 0) {
        doc.channels[0].zoom[static_cast<size_t>(side)] = zoom;
        doc.channels[0].scrollOffset[static_cast<size_t>(side)] = scroll;
    }
    // Uses the same level functions as the views' own logic, so these tests check which sample
    // stands in which column and not the rounding of the scale.
    static int y(uint8_t v) { return waveformLevelY(v, H, waveformLevelScale(H)); }

    // A fixture member, so it outlives the views created inside a test body, which hold its
    // address.
    WaveformSlots table;
    DisplayState doc;
};

TEST_F(SideScanWaveform, WithoutATraceOnlyTheGreyAreaAndTheWhiteStrip) {
    auto view = makeView(1);
    view->applySettings(doc);
    const QImage img = grabbed(*view);
    // Rows 0 to 101 are grey over the full width, and the strip is rows 102 and 103.
    EXPECT_EQ(countColour(img, kGrey, QRect(0, 0, W, H - 2)), W * (H - 2));
    EXPECT_EQ(countColour(img, kWhite, QRect(0, H - 2, W, 2)), W * 2);
    EXPECT_EQ(view->slot(), 2);  // the waterfalls' order: arrangement 0 starts at slot 2
}

TEST_F(SideScanWaveform, ZoomFourShowsTheLargestOfEachGroupOfFour) {
    auto view = makeView(1);
    setZoom(4);
    // One sample of each group of four is 200 (at a place that moves), the rest 20: only the
    // largest of each group gives a flat curve at level 200.
    Fields s;
    s.samples = 400;
    // The high sample is at index 0, 5, 10 and 15 in the first four groups, then at 16 again. A
    // fixed place in the group would meet it in only one group of four, and the mean would be (200
    // + 3 x 20) / 4 = 65, so neither could give the flat curve.
    s.value = [](int32_t i) { return uint8_t(i % 4 == (i / 4) % 4 ? 200 : 20); };
    feed(*view, doc, s);
    const QImage img = grabbed(*view);
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(at(img, x, y(200)), kBlack) << x;
        // The curve must not dip either: a column that also reached level 20 would show more than
        // the largest value.
        ASSERT_NE(at(img, x, y(20)), kBlack) << x;
    }
    // 400 samples fill 100 columns; the rest stays grey.
    EXPECT_EQ(countColour(img, kBlack, QRect(101, 0, W - 101, H)), 0);
}

TEST_F(SideScanWaveform, ZoomTwoHundredGivesEachSampleTwoPixels) {
    auto view = makeView(1);
    setZoom(200);
    Fields s;
    s.value = [](int32_t i) { return uint8_t(i % 2 ? 200 : 50); };
    feed(*view, doc, s);
    const QImage img = grabbed(*view);
    // At two pixels per sample the 200 columns hold the first 100 samples; sample i fills columns
    // 2i and 2i + 1.
    for (int i = 0; i < W / 2; ++i) {
        const uint8_t v = i % 2 ? 200 : 50;
        ASSERT_EQ(at(img, 2 * i, y(v)), kBlack) << i;
        ASSERT_EQ(at(img, 2 * i + 1, y(v)), kBlack) << i;
    }
    // At one pixel per sample the second column of each pair would show the next sample.
    setZoom(100);
    view->applySettings(doc);  // a new zoom redraws at once
    const QImage one = grabbed(*view);
    EXPECT_NE(at(one, 1, y(50)), kBlack);
}

TEST_F(SideScanWaveform, PortViewsRunFromTheRightEdge) {
    auto view = makeView(0);
    Fields s;
    s.side = 0;
    s.samples = 50;
    s.value = [](int32_t) { return uint8_t{150}; };
    feed(*view, doc, s);
    const QImage img = grabbed(*view);
    // Sample 0 stands in column 199 and the 50 samples run leftwards to column 150, so columns 0
    // to 149 hold no curve.
    EXPECT_EQ(at(img, W - 1, y(150)), kBlack);
    EXPECT_EQ(at(img, W - 49, y(150)), kBlack);
    EXPECT_EQ(countColour(img, kBlack, QRect(0, 0, W - 50, H)), 0);
}

TEST_F(SideScanWaveform, BottomAndTrackingLinesInTheirColoursWithinTheVisibleSpan) {
    auto view = makeView(1);
    struct Case {
        const char* name;
        int32_t bottom;
        uint8_t source;
        uint8_t indicator;
        int scroll;
        int zoom;
        QRgb colour;
        std::vector<int> columns;
    };
    // The column is (60 + 1) at zoom 100 and (40 + 1) x 2 = 82 at zoom 200. A tracked bottom
    // (source 2) shows even with the indicator at 0, a marked one needs the indicator. At zoom 100
    // the view spans 200 samples and at zoom 200 only 100, so position 100 is already outside
    // there.
    const Case cases[] = {
        {"tracked", 60, 2, 0, 0, 100, kRed, {61}},
        {"tracked, zoom 200", 40, 2, 1, 0, 200, kRed, {82}},
        {"marked", 60, 0, 1, 0, 100, kGreen, {61}},
        {"no indicator", 60, 0, 0, 0, 100, kGreen, {}},
        {"at the scroll offset", 60, 2, 1, 60, 100, kRed, {}},
        {"beyond the span", 260, 2, 1, 0, 100, kRed, {}},
        {"beyond the span at zoom 200", 100, 2, 1, 0, 200, kRed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.bottomIndicator = c.indicator;
        setZoom(c.zoom, 1, c.scroll);
        view->applySettings(doc);
        Fields s;
        // With 400 samples the bottom at 260 is inside the trace, so it is the visible span that
        // keeps its line away and not the length of the trace.
        s.samples = 400;
        // Level 0 lays the curve on row B. The line is expected to be unbroken down to that row,
        // so it has to be drawn over the curve.
        s.value = [](int32_t) { return uint8_t{0}; };
        s.bottomSample = c.bottom;
        s.altitudeSource = c.source;
        feed(*view, doc, s);
        const QImage img = grabbed(*view);
        EXPECT_EQ(verticalLines(img, c.colour, B), c.columns);
        EXPECT_EQ(countColour(img, c.colour, QRect(0, B + 1, W, H - B - 1)), 0);  // stops at B
    }
}

TEST_F(SideScanWaveform, FurtherPositionsAreDottedBesideATrackedBottom) {
    auto view = makeView(1);
    // Like the bottom, these positions are drawn one column further on, in 31 and 91.
    view->setFurtherPositions(30, 90);
    Fields s;
    s.value = [](int32_t) { return uint8_t{0}; };
    s.bottomSample = 60;
    s.altitudeSource = 2;
    feed(*view, doc, s);
    const QImage img = grabbed(*view);
    EXPECT_EQ(verticalLines(img, kRed, B), std::vector<int>{61});
    for (int x : {31, 91}) {
        // Between 26 and 99 red pixels in 101 rows: enough to prove a line is there, too few for a
        // solid one.
        const int red = countColour(img, kRed, QRect(x, 0, 1, B + 1));
        EXPECT_GT(red, B / 4) << x;
        EXPECT_LT(red, B) << x;  // dotted
    }
}

TEST_F(SideScanWaveform, ScrollOffsetWaitsForTheNextTraceZoomRedrawsAtOnce) {
    auto view = makeView(1);
    Fields s;
    // Only the first ten samples are high, so the level in column 0 tells whether the curve starts
    // at sample 0 or at sample 10.
    s.value = [](int32_t i) { return uint8_t(i < 10 ? 250 : 10); };
    feed(*view, doc, s);
    const QImage before = grabbed(*view);
    EXPECT_EQ(at(before, 0, y(250)), kBlack);
    setZoom(100, 1, 10);
    view->applySettings(doc);
    view->blit(false);
    // The whole picture has to stay as it was: a new scroll offset alone must not redraw the trace
    // already shown.
    EXPECT_EQ(grabbed(*view), before);
    feed(*view, doc, s);
    EXPECT_NE(at(grabbed(*view), 0, y(250)), kBlack);  // starts at sample 10 now
    setZoom(200, 1, 10);
    // No trace is fed after this change. The redraw uses the one the view holds, and at two pixels
    // per sample column 1 still belongs to sample 10.
    view->applySettings(doc);
    EXPECT_TRUE(view->isDirty());
    EXPECT_EQ(at(grabbed(*view), 1, y(10)), kBlack);
}

TEST_F(SideScanWaveform, ATraceWithoutValuesKeepsThemButTakesItsCount) {
    auto view = makeView(1);
    Fields s;
    s.samples = 50;
    s.value = [](int32_t) { return uint8_t{150}; };
    feed(*view, doc, s);
    EXPECT_GT(countColour(grabbed(*view), kBlack), 40);

    Fields empty;
    // The count of 0 empties the curve at once, although the view still holds the 50 earlier
    // values.
    empty.samples = 0;
    feed(*view, doc, empty);
    EXPECT_EQ(view->sampleCount(), 0);
    EXPECT_EQ(countColour(grabbed(*view), kBlack), 0);

    // A longer count without values of its own never reads past the 50 values held.
    Fields longer;
    longer.samples = 180;
    longer.values = false;
    feed(*view, doc, longer);
    const QImage img = grabbed(*view);
    // Sample 49 is back, which shows that the empty trace in between did not discard the held
    // values. The curve then ends with them and not at the announced 180.
    EXPECT_EQ(at(img, 49, y(150)), kBlack);
    EXPECT_EQ(countColour(img, kBlack, QRect(51, 0, W - 51, H)), 0);
}

TEST_F(SideScanWaveform, RecordsItsPaneSizeUnlessPanesAreBeingLaidOut) {
    // Declared before the view, which reports its size here and so must not outlive it.
    PaneLayoutState panes;
    auto view = makeView(1, &panes);
    view->resize(150, 60);
    EXPECT_EQ(panes.waveformPane(1).width, 150);
    EXPECT_EQ(panes.waveformPane(1).height, 60);
    panes.startResizing();
    view->resize(170, 70);
    // The size 170 x 70 came between start and end, so the recorded pane stays 150 x 60, while the
    // view's own back buffer follows the resize regardless.
    panes.endResizing();
    EXPECT_EQ(panes.waveformPane(1).width, 150);
    EXPECT_EQ(view->backBuffer().size(), QSize(170, 70));
}

TEST_F(SideScanWaveform, Screenshot) {
    auto view = makeView(1);
    doc.bottomIndicator = 1;
    view->setFurtherPositions(70, 110);
    Fields s;
    s.samples = 400;
    s.value = [](int32_t i) {
        const double water = i < 90 ? 8 + 6 * std::sin(i * 0.7) : 0;
        const double seabed = i >= 90 ? 60 + 140 * std::exp(-(i - 90) / 25.0) + 25 * std::sin(i) : 0;
        return static_cast<uint8_t>(std::clamp(water + seabed, 0.0, 255.0));
    };
    s.bottomSample = 90;
    s.altitudeSource = 2;
    setZoom(2);
    view->applySettings(doc);
    feed(*view, doc, s);
    save(*view, "waveform_side_scan.png");
    // At zoom 2 the bottom at sample 90 falls in column (90 + 1) / 2 = 45. The further positions
    // are dotted, so they do not appear in the list.
    EXPECT_EQ(verticalLines(grabbed(*view), kRed, B), std::vector<int>{45});
}

// ---------------------------------------------------------------- sub-bottom waveform

class SubBottomWaveform : public ::testing::Test {
protected:
    // At this width the x of a black pixel is the sample value itself, which rowValue() and the
    // expectations below rely on.
    static constexpr int W = 257;  // 1 pixel per value
    static constexpr int H = 300;
    static constexpr int R = 40;  // reflection view height
    static constexpr int kTop = R + CSBWaveFormView::kFirstRowBelowReference;

    // The reflection view is sized before the waveform view is laid out, because its height sets
    // the band above the trace. Both are configured for channel 0, the entry of doc.subBottom that
    // the tests change.
    void SetUp() override {
        reflection = std::make_unique<CReflectionView>(&reflections, &waveforms);
        reflection->resize(300, R);
        view = std::make_unique<CSBWaveFormView>(&waveforms, &reflections);
        view->configure(0);
        reflection->configure(0);
        view->resize(W, H);
        doc.subBottom[0].absoluteDepthDisplay = 0;
    }
    // Unlike setZoom() above, this also applies the document to the view.
    void settings(int zoom, int scroll, int absolute = 0) {
        doc.subBottom[0].zoom = zoom;
        doc.subBottom[0].scaleExtra = scroll;
        doc.subBottom[0].absoluteDepthDisplay = absolute;
        view->applySettings(doc);
    }
    // Value of the trace row i as drawn: the x of the black pixel on that row (-1 if none).
    static int rowValue(const QImage& img, int row) {
        // Takes the leftmost black pixel. Where the line runs sideways from one value to the next,
        // that is the smaller end, so the result is a sample's value only on rows inside a run of
        // equal samples.
        for (int x = 0; x < img.width(); ++x)
            if (at(img, x, kTop + row) == kBlack) return x;
        return -1;
    }

    // Members are destroyed in reverse order, so both tables, declared first, outlive the views
    // that point to them.
    ReflectionSlots reflections;
    SubBottomWaveformSlots waveforms;
    std::unique_ptr<CReflectionView> reflection;
    std::unique_ptr<CSBWaveFormView> view;
    DisplayState doc;
};

TEST_F(SubBottomWaveform, BandAboveAndRowsContinueThoseOfTheWaterfall) {
    // Steps of ten equal samples, so each row's value stands as a vertical run of the line.
    Fields s;
    s.value = [](int32_t i) { return uint8_t(20 + (i / 10) * 10); };
    feed(*view, doc, s);
    const QImage img = grabbed(*view);
    EXPECT_EQ(countColour(img, kWhite, QRect(0, 0, W, R + 4)), W * (R + 4));
    EXPECT_EQ(countColour(img, kBlack, QRect(0, R + 5, W, 1)), W);
    // The rows lie inside the steps and not on their edges. Row 95 shows sample 95, in the tenth
    // step: 20 + 9 x 10 = 110.
    for (int row : {1, 15, 95, 150, 198}) EXPECT_EQ(rowValue(img, row), 20 + (row / 10) * 10) << row;
    // 300 - 40 - 8 = 252 rows, fewer than the rows below the reflection view because of the gap
    // and the reference line between them.
    EXPECT_EQ(view->traceRows(), H - R - 8);
    // The trace of 200 samples ends at row 199.
    EXPECT_EQ(countColour(img, kBlack, QRect(0, kTop + 200, W, H - kTop - 200)), 0);
}

TEST_F(SubBottomWaveform, ZoomRulesAndTheScrollAndDepthOffsets) {
    Fields s;
    s.samples = 600;
    s.startSample = 20;
    // The sound travels 6 m there and back, which takes 4 ms, or 100 intervals of 40 us.
    s.depthMm = 3000;  // 100 samples at 40 us and 1500 m/s
    s.soundSpeed = 1500;
    // One sample of each five is 200, the others a slow ramp well below it.
    s.value = [](int32_t i) { return uint8_t(i % 5 == 2 ? 200 : (i / 5) % 100); };
    struct Case {
        int zoom, scroll, absolute;
        std::function<int(int row)> expected;  // value of a trace row, -1 none
    };
    // The first sample drawn is the scroll offset less the start sample of 20, and less another
    // 100 with absolute depth. Scroll 30 starts at sample 10; scroll 0 gives -20, so 20 rows stay
    // empty; scroll 100 with absolute depth gives 100 - 20 - 100 = -20 again; scroll 620 gives
    // 600, just past the last sample.
    const Case cases[] = {
        {5, 20, 0, [](int row) { return row < 115 ? 200 : -1; }},  // the largest of each five
        {300, 20, 0, [&](int row) { return int(s.value(row / 3)); }},  // three rows a sample
        {100, 30, 0, [&](int row) { return int(s.value(row + 10)); }},
        {100, 0, 0, [&](int row) { return row < 20 ? -1 : int(s.value(row - 20)); }},
        {100, 100, 1, [&](int row) { return row < 20 ? -1 : int(s.value(row - 20)); }},
        {100, 620, 0, [](int) { return -1; }},  // beyond the last sample: band only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll);
        settings(c.zoom, c.scroll, c.absolute);
        feed(*view, doc, s);
        const QImage img = grabbed(*view);
        // A step of 7 shares no factor with 3, so at zoom 300 the rows checked include the first,
        // second and third row of a sample.
        for (int row = 1; row < view->traceRows(); row += 7) {
            const int want = c.expected(row);
            if (want < 0) {
                // An empty row must have no black pixel in its whole width; a filled one is
                // checked at the expected value only, since the line may cross further columns
                // there.
                EXPECT_EQ(countColour(img, kBlack, QRect(0, kTop + row, W, 1)), 0) << row;
            } else {
                EXPECT_EQ(at(img, want, kTop + row), kBlack) << row;
            }
        }
    }
}

TEST_F(SubBottomWaveform, ARecordWithoutATraceKeepsThePreviousOne) {
    Fields s;
    s.value = [](int32_t) { return uint8_t{120}; };
    feed(*view, doc, s);
    Fields bare;
    bare.samples = 300;
    bare.values = false;
    feed(*view, doc, bare);
    // Differs from the side-scan view, which takes the new count: here the count of 300 is ignored
    // together with the missing values.
    EXPECT_EQ(view->sampleCount(), 200);
    const QImage img = grabbed(*view);
    EXPECT_EQ(rowValue(img, 100), 120);
    EXPECT_EQ(rowValue(img, 250), -1);

    // A header count above what the record holds is cut to the record's values.
    auto r = record(s);
    // The record claims 5000 samples but holds 200, and the view must not read past them.
    r->header.setFullSampleCount(5000);
    view->showTrace(*r, doc);
    EXPECT_EQ(view->sampleCount(), 200);
}

TEST_F(SubBottomWaveform, BottomLineInsideTheTraceRowsInTheTrackingColour) {
    struct Case {
        int32_t bottom;
        uint8_t source;
        uint8_t indicator;
        QRgb colour;
        int row;  // -1 none
    };
    const int rows = H - R - 8;
    // Here the indicator is needed for a tracked bottom too, unlike in the side-scan view. The
    // last two cases are the edge of the 252 rows: 251 is drawn, 252 is not. The trace has only
    // 200 samples, so the line is limited by the rows of the view and not by the length of the
    // trace.
    const Case cases[] = {
        {80, 2, 1, kRed, 80},     {80, 0, 1, kGreen, 80},     {80, 2, 0, kRed, -1},
        {0, 2, 1, kRed, -1},      {rows - 1, 2, 1, kRed, rows - 1}, {rows, 2, 1, kRed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        doc.bottomIndicator = c.indicator;
        Fields s;
        s.value = [](int32_t) { return uint8_t{0}; };
        s.bottomSample = c.bottom;
        s.altitudeSource = c.source;
        feed(*view, doc, s);
        const QImage img = grabbed(*view);
        if (c.row < 0) {
            // Searches the whole picture, so a line drawn in a wrong row is found as well.
            EXPECT_EQ(countColour(img, c.colour), 0);
        } else {
            EXPECT_EQ(countColour(img, c.colour, QRect(0, kTop + c.row, W, 1)), W);
        }
    }
}

TEST_F(SubBottomWaveform, TheBandFollowsTheReflectionViewsHeight) {
    doc.subBottom[0].absoluteDepthDisplay = 0;
    reflection->applySettings(doc);  // the reflection view knows the document
    Fields s;
    feed(*view, doc, s);
    // Nothing is fed or applied to the waveform view after this, so the resize itself has to move
    // its band, reference line and first trace row down by 20.
    reflection->resize(300, 60);
    const QImage img = grabbed(*view);
    EXPECT_EQ(countColour(img, kWhite, QRect(0, 0, W, 64)), W * 64);
    EXPECT_EQ(countColour(img, kBlack, QRect(0, 65, W, 1)), W);
    EXPECT_EQ(view->firstTraceRow(), 67);
}

TEST_F(SubBottomWaveform, Screenshot) {
    QWidget frame;
    frame.resize(400, 320);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QHBoxLayout(&frame);
    pane->setContentsMargins(0, 0, 0, 0);
    reflection->setParent(nullptr);
    view->setParent(nullptr);
    pane->addLayout(column, 3);
    column->addWidget(reflection.get(), 1);
    // Stretch 1 against 7 leaves the reflection view about an eighth of the frame's 320 rows,
    // close to the height the other tests use.
    column->addStretch(7);
    pane->addWidget(view.get(), 1);
    // The frame owns both views now; they leave their slots when it is destroyed.
    CSBWaveFormView* waveform = view.release();
    // The frame is destroyed at the end of the test body, before the fixture's members. Pointers
    // still owning the views would then delete them a second time.
    reflection.release();
    frame.show();
    doc.bottomIndicator = 1;
    doc.subBottom[0].zoom = 2;
    waveform->applySettings(doc);
    Fields s;
    s.samples = 600;
    s.value = [](int32_t i) {
        double v = 5 + 4 * std::sin(i * 1.3);
        if (i >= 180) v = 230 * std::exp(-(i - 180) / 12.0) + 30;
        if (i >= 300 && i < 320) v += 90;  // a layer below the seabed
        // In the water the sum can be negative, about -5.9 at sample 5, and such a value has no
        // defined conversion to uint8_t; the clamp makes it 0.
        return static_cast<uint8_t>(std::clamp(v + 12 * std::sin(i * 0.9), 0.0, 255.0));
    };
    s.bottomSample = 180;
    s.altitudeSource = 2;
    feed(*waveform, doc, s);
    save(frame, "waveform_sub_bottom.png");
    EXPECT_GT(countColour(grabbed(*waveform), kRed), 0);
}

// ---------------------------------------------------------------- reflection view

class Reflection : public ::testing::Test {
protected:
    static constexpr int W = 300;
    // From -1 dB on row 1 to -40 dB on row 118 there are 39 dB over 117 rows.
    static constexpr int H = 120;  // 3 pixels per dB

    void SetUp() override { fresh(); }
    void fresh() {
        // The old view goes first and so leaves its slot. Assigning directly would build the new
        // view while the old one still held its place in the table.
        view.reset();
        view = std::make_unique<CReflectionView>(&table, nullptr);
        view->resize(W, H);
        view->show();
    }
    // The default bottom lies past the 10 samples, and the level is plotted all the same; a bottom
    // of 0 would leave it out.
    void ping(float db, double pitch = 0, double roll = 0, bool valid = false,
              int32_t bottom = 100) {
        Fields s;
        s.samples = 10;
        s.reflectionDb = db;
        s.pitch = pitch;
        s.roll = roll;
        s.attitudeValid = valid;
        s.bottomSample = bottom;
        feed(*view, doc, s);
    }
    // The newest ping stands here. The layout is read on each call, so the column is also right
    // after a resize.
    int lastColumn() const { return view->layout().plotRight - 1; }

    ReflectionSlots table;
    std::unique_ptr<CReflectionView> view;
    DisplayState doc;
};

TEST_F(Reflection, DbScaleFromTheTopToTheBottomGridRow) {
    struct Case {
        float db;
        int row;  // -1 not plotted
    };
    const Case cases[] = {{-1.0f, 1}, {-40.0f, H - 2}, {-0.5f, -1}, {-41.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        // Earlier pings stay in the plot, so the counts below hold only for a view with a single
        // ping.
        fresh();
        ping(c.db);
        const QImage img = grabbed(*view);
        const QRect plot(view->layout().plotLeft, 0,
                         view->layout().plotRight - view->layout().plotLeft, H);
        if (c.row < 0) {
            EXPECT_EQ(countColour(img, CReflectionView::kReflectionColour), 0);
        } else {
            // A block two columns wide and three rows high around the row.
            EXPECT_EQ(countColour(img, CReflectionView::kReflectionColour), 6);
            EXPECT_EQ(at(img, lastColumn(), c.row), CReflectionView::kReflectionColour);
            EXPECT_EQ(at(img, lastColumn() - 1, c.row - 1), CReflectionView::kReflectionColour);
            // The same count inside the plot shows that no part of the block spills into the
            // scales. Rows 1 and 118 leave one row to the edge, so blocks on rows 0 to 2 and 117
            // to 119 fit whole.
            EXPECT_EQ(countColour(img, CReflectionView::kReflectionColour, plot), 6);
        }
    }
}

TEST_F(Reflection, PitchAndRollNeedTheirValidityBit) {
    ping(-10, 5.0, -5.0, true);
    QImage img = grabbed(*view);
    // Positive angles go down: +5 degrees is the bottom grid row and -5 the top one.
    EXPECT_EQ(at(img, lastColumn(), H - 2), CReflectionView::kPitchColour);
    EXPECT_EQ(at(img, lastColumn(), 1), CReflectionView::kRollColour);
    fresh();
    ping(-10, 2.0, -2.0, false);
    img = grabbed(*view);
    EXPECT_EQ(countColour(img, CReflectionView::kPitchColour), 0);
    EXPECT_EQ(countColour(img, CReflectionView::kRollColour), 0);
    // The view is not renewed here, as the ping before drew no attitude. Pitch is beyond the 5
    // degree scale and is dropped alone; the 6 roll pixels are this ping's block.
    ping(-10, 5.1, 1.0, true);
    img = grabbed(*view);
    EXPECT_EQ(countColour(img, CReflectionView::kPitchColour), 0);
    EXPECT_EQ(countColour(img, CReflectionView::kRollColour), 6);
}

TEST_F(Reflection, NewColumnsScrollLeft) {
    ping(-1);
    ping(-40);
    const QImage img = grabbed(*view);
    // The first block has moved from the last two columns one to the left, which frees the last
    // column at row 1.
    EXPECT_EQ(at(img, lastColumn() - 1, 1), CReflectionView::kReflectionColour);
    EXPECT_EQ(at(img, lastColumn(), H - 2), CReflectionView::kReflectionColour);
    EXPECT_EQ(at(img, lastColumn(), 1), kBlack);  // the top grid dot of the new column
}

TEST_F(Reflection, AfterAResizeOnlyReflectionsAreReplayed) {
    // Levels run from -5 dB, the oldest, to -24 dB, the newest, so each ping can be told by its
    // row.
    for (int i = 0; i < 20; ++i) ping(-5.0f - i, 3.0, -3.0, true);
    QImage img = grabbed(*view);
    EXPECT_GT(countColour(img, CReflectionView::kPitchColour), 0);
    EXPECT_GT(countColour(img, CReflectionView::kRollColour), 0);
    view->resize(W + 40, H);
    img = grabbed(*view);
    EXPECT_EQ(countColour(img, CReflectionView::kPitchColour), 0);
    EXPECT_EQ(countColour(img, CReflectionView::kRollColour), 0);
    // The newest reflection in the last column, the oldest 19 columns left of it.
    const ReflectionLayout& l = view->layout();
    EXPECT_EQ(at(img, lastColumn(), *l.reflectionRow(-24.0f)), CReflectionView::kReflectionColour);
    EXPECT_EQ(at(img, lastColumn() - 19, *l.reflectionRow(-5.0f)),
              CReflectionView::kReflectionColour);
    // The oldest block covers the columns 20 and 19 left of the last one. The area checked ends
    // just before it, so replaying anything older than the 20 pings would show up here.
    EXPECT_EQ(countColour(img, CReflectionView::kReflectionColour,
                          QRect(l.plotLeft, 0, lastColumn() - 20 - l.plotLeft, H)),
              0);
    // Pitch and roll resume with the next ping.
    ping(-5, 3.0, -3.0, true);
    EXPECT_GT(countColour(grabbed(*view), CReflectionView::kPitchColour), 0);
}

TEST_F(Reflection, ANarrowViewHasNoPlotAndNoScales) {
    view->resize(90, H);
    ping(-10, 1, 1, true);
    const QImage img = grabbed(*view);
    // 90 pixels are too narrow even for the scales, so the whole window stays in the background
    // grey.
    EXPECT_EQ(countColour(img, kGrey), 90 * H);
}

// The strip is a tenth of the sub-bottom frame's height, so often lower than two label rows:
// the top pair ("   -1 dB", "-5°") always shows, the others only where they meet nothing.
TEST_F(Reflection, ScaleLabelsNeverMeetAtAnyHeight) {
    struct Case {
        int height;
        size_t labels;  // drawn
    };
    // The labels come in pairs: one pair up to 28 rows, a second from 40, and all three at 120.
    for (const Case c : {Case{20, 2}, Case{28, 2}, Case{40, 4}, Case{60, 4}, Case{H, 6}}) {
        view->resize(W, c.height);
        // Handles the events the resize has queued before the label boxes are read.
        QApplication::processEvents();
        const std::vector<QRect>& boxes = view->labelBoxes();
        EXPECT_EQ(boxes.size(), c.labels) << c.height << " high";
        EXPECT_FALSE(ui::anyBoxesMeet(boxes)) << c.height << " high";
    }
}

TEST_F(Reflection, Screenshot) {
    for (int i = 0; i < 400; ++i) {
        const float db = -18.0f + 9.0f * std::sin(i * 0.05f) + 3.0f * std::sin(i * 0.7f);
        // The level swings between -30 and -6 dB, inside the scale. One ping in 50 has 0 dB, which
        // is above the top of the scale and leaves a gap. With 400 pings and a window 300 pixels
        // wide, the oldest have scrolled out of the picture.
        ping(i % 50 == 7 ? 0.0f : db, 2.5 * std::sin(i * 0.03), 3.5 * std::sin(i * 0.08 + 1), i > 60);
    }
    view->blit(true);
    save(*view, "reflection_view.png");
    EXPECT_GT(countColour(grabbed(*view), CReflectionView::kReflectionColour), 100);
}

}  // namespace
}  // namespace qv
