// The bathymetry displays: what each draws from its point lists, the seafloor palettes and
// legend, the results display's menu, gate editing with the mouse and counter strip, and the
// open and close rules the main frame applies to them.

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "bathymetry/ui/BathyPalettes.h"
#include "bathymetry/ui/BathymetricBinningDisplay.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "bathymetry/ui/BathymetricUncertaintyDisplay.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "common/engineresults/EngineStatusBodies.h"
#include "display/store/BathyDisplaySettings.h"
#include "tests/bathymetry/ui/DisplayFixture.h"
#include "ui/TextLabels.h"

namespace qv::test {
namespace {

constexpr QRgb kGreen = 0xFF10F410;

class BathyDisplays : public DisplayFixture {};

TEST_F(BathyDisplays, OpeningAndClosingSetTheOpenFieldsAndTheDisplayRuleEndsADoneWindow) {
    ChildWindows& windows = rows.windows();
    windows.toggle(ChildRow::BathyBinningDisplay);
    EXPECT_EQ(store.getBathyDisplay().binningOpen, 1);
    windows.toggle(ChildRow::BathyUncertaintyDisplay);
    EXPECT_EQ(store.getBathyDisplay().uncertaintyMode, 1);
    windows.toggle(ChildRow::BathyBinningDisplay);
    EXPECT_FALSE(windows.isOpen(ChildRow::BathyBinningDisplay));
    EXPECT_EQ(store.getBathyDisplay().binningOpen, 0);

    rows.open(ChildRow::SeafloorDisplay)->close();  // the operator closes it
    EXPECT_TRUE(windows.isOpen(ChildRow::SeafloorDisplay)) << "until the next pass";
    EXPECT_FALSE(windows.keepOpen(ChildRow::SeafloorDisplay));
    rows.periodicUpdate();
    EXPECT_FALSE(windows.isOpen(ChildRow::SeafloorDisplay));
    EXPECT_EQ(store.getBathyDisplay().seafloorOpen, 0);
}

TEST_F(BathyDisplays, TheBinningDisplayDrawsCrossesAxesAndGrid) {
    auto* d = openAt<BathymetricBinningDisplay>(ChildRow::BathyBinningDisplay, 400, 300);
    const BathyDisplaySettings settings = store.getBathyDisplay();
    EXPECT_EQ(settings.binningArea.right, 400);
    EXPECT_EQ(settings.binningArea.bottom, 300);
    EXPECT_FLOAT_EQ(settings.binningScales.acrossTrack, 0.1f) << "the processor scales anew";

    BathyPlotGeometry g = geometryOf(*d);
    g.axisX = 200;
    g.axisY = 40;
    g.scaleX = 2;
    g.scaleY = 2;
    const std::vector<ListPoint> points = {{100, 100}, {250, 200}, {300, 60}};
    queues.binningQueue()->post(0, 0, pointList(g, {{5, 5}}));  // older: freed unseen
    queues.binningQueue()->post(0, 0, pointList(g, points));
    d->paint();
    const QImage& image = d->backBuffer();
    ASSERT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(queueCount(queues.binningQueue()), 0u);
    for (const ListPoint& p : points) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) EXPECT_EQ(at(image, x + dx, y + dy), kGreen);
        EXPECT_NE(at(image, x + 1, y + 1), kGreen) << "a cross, not a square";
    }
    EXPECT_NE(at(image, 5, 5), kGreen);
    int axisDots = 0;
    for (int y = 60; y < 260; ++y) axisDots += at(image, 200, y) == 0xFF808080;
    EXPECT_GT(axisDots, 20) << "the dotted vertical axis";
    EXPECT_LT(axisDots, 180);

    // Axes outside the plot: the points alone.
    g.axisX = 500;
    queues.binningQueue()->post(0, 0, pointList(g, points));
    d->paint();
    int grey = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 400; ++x) grey += at(d->backBuffer(), x, y) != 0xFF000000 && at(d->backBuffer(), x, y) != kGreen;
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(at(d->backBuffer(), 100, 100), kGreen);

    // A count beyond the block is read only up to its end.
    queues.binningQueue()->post(0, 0, pointList(g, points, 1'000'000));
    d->paint();
    EXPECT_EQ(at(d->backBuffer(), 300, 60), kGreen);
}

TEST_F(BathyDisplays, WithoutDataAndBinningOffTheBinningDisplaySaysSoAndTheUncertaintyDisplayDrawsNothing) {
    auto* b = openAt<BathymetricBinningDisplay>(ChildRow::BathyBinningDisplay, 300, 200);
    auto* u = openAt<BathymetricUncertaintyDisplay>(ChildRow::BathyUncertaintyDisplay, 300, 200);
    binning.binningMethod = 0;
    b->paint();  // the resize's erase first
    u->paint();
    b->paint();
    u->paint();
    int lit = 0;
    for (int y = 100 - 12; y <= 100 + 3; ++y)
        for (int x = 20; x < 140; ++x) lit += at(b->backBuffer(), x, y) != 0xFF000000;
    EXPECT_GT(lit, 20) << "\"No Data to Display\" near x 20 at half height";
    int drawn = 0;
    for (int y = 0; y < u->backBuffer().height(); ++y)
        for (int x = 0; x < u->backBuffer().width(); ++x) drawn += at(u->backBuffer(), x, y) == kGreen;
    EXPECT_EQ(drawn, 0);
}

TEST_F(BathyDisplays, ThePalettesMeetTheirAnchors) {
    const auto rgb = [](uint32_t c) { return std::array<int, 3>{int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)}; };
    EXPECT_EQ(rgb(seafloorPalette(SeafloorPalette::Rainbow)[255]), (std::array<int, 3>{131, 0, 0}));
    EXPECT_EQ(rgb(seafloorPalette(SeafloorPalette::Rainbow)[0]), (std::array<int, 3>{0, 0, 128}));
    EXPECT_EQ(rgb(seafloorPalette(SeafloorPalette::Rainbow)[96]), (std::array<int, 3>{0, 255, 255}));
    EXPECT_EQ(rgb(seafloorPalette(SeafloorPalette::Grey)[0]), (std::array<int, 3>{35, 35, 35}));
    EXPECT_EQ(rgb(seafloorPalette(SeafloorPalette::Grey)[255]), (std::array<int, 3>{255, 255, 255}));
    const std::pair<int, std::array<int, 3>> spectrum[] = {
        {0, {21, 251, 249}},   {32, {51, 202, 254}},  {64, {41, 193, 200}},  {96, {119, 204, 90}},  {128, {186, 190, 16}},
        {160, {228, 162, 34}}, {192, {253, 121, 53}}, {224, {238, 75, 72}}, {255, {168, 38, 62}}};
    for (const auto& [entry, colour] : spectrum)
        EXPECT_EQ(rgb(seafloorPalette(SeafloorPalette::Spectrum)[static_cast<size_t>(entry)]), colour) << entry;
}

TEST_F(BathyDisplays, TheSeafloorKeepsItsRingAndLegend) {
    auto* d = openAt<SeafloorDisplay>(ChildRow::SeafloorDisplay, 400, 168);
    BathyPlotGeometry g = geometryOf(*d);
    g.axisY = 10;
    g.scaleY = 2;
    const int64_t live = PointList::liveCount();
    // The queue holds four at a time: fed in steps, as the ticks would.
    for (int i = 0; i < 1005; i += 4) {
        for (int k = 0; k < 4 && i + k < 1005; ++k) queues.seafloorQueue()->post(0, 0, pointList(g, {{200, 150}}));
        d->paint();
    }
    EXPECT_EQ(d->storedProfiles(), 1000);
    EXPECT_EQ(PointList::liveCount() - live, 1000) << "profiles pushed out of the ring are freed";

    const auto legend = d->legend(400, 168);
    ASSERT_EQ(legend.size(), 12u);
    EXPECT_EQ(legend.front().text, "<=   -5.0 Meters");
    EXPECT_EQ(legend[1].text, "     -0.4");
    EXPECT_EQ(legend.back().text, ">=   50.0 Meters");
    EXPECT_EQ(legend.front().entry, 255);
    EXPECT_EQ(legend.back().entry, 0);

    for (int i = 0; i < 9; ++i) d->command(SeafloorDisplay::kIncreaseExaggeration);
    EXPECT_FLOAT_EQ(d->exaggeration(), 8.0f);
    EXPECT_NE(d->legend(400, 168).front().text.find("Vertical Exaggeration: 8"), std::string::npos);
    d->command(SeafloorDisplay::kGrey);
    EXPECT_EQ(d->palette(), SeafloorPalette::Grey);
    d->resize(d->size() + QSize(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(d->storedProfiles(), 0) << "a resize empties the surface";
    EXPECT_EQ(PointList::liveCount(), live);
}

// At the default client size (400 x 300) and every scale the processor can give, no two labels
// of the metre grid meet: near the axis "-10 M" and "10 M" would, so that step goes unlabelled
// while the outer ones stay.
TEST_F(BathyDisplays, TheGridLabelsOfTheBinningAndResultsDisplaysNeverMeet) {
    auto* binningDisplay = openAt<BathymetricBinningDisplay>(ChildRow::BathyBinningDisplay, 400, 300);
    auto* results = openAt<BathymetricInterferometryDisplay>(ChildRow::BathyInterferometryDisplay, 400, 300);
    for (BathyDisplayBase* d : std::initializer_list<BathyDisplayBase*>{binningDisplay, results}) {
        for (float scale : {0.3f, 0.8f, 1.0f, 1.5f, 2.0f, 3.0f, 6.0f}) {
            BathyPlotGeometry g = geometryOf(*d);
            g.axisX = 200;
            g.axisY = 40;
            g.scaleX = scale;
            g.scaleY = scale;
            DisplayDataQueues::PointQueue* q = d == results ? queues.interferometryQueue() : queues.binningQueue();
            q->post(0, 0, pointList(g, {{100, 100}}));
            d->paint();
            const std::vector<QRect>& boxes = d->labelBoxes();
            EXPECT_GE(boxes.size(), 2u) << d->windowTitle().toStdString() << " at " << scale << " pixels a metre";
            EXPECT_FALSE(ui::anyBoxesMeet(boxes)) << d->windowTitle().toStdString() << " at " << scale;
        }
    }
}

// Drawn over a surface that runs under it, each legend text keeps the background behind it, and
// no two legend texts meet at the default size.
TEST_F(BathyDisplays, TheSeafloorLegendStaysReadableOverTheSurface) {
    auto* d = openAt<SeafloorDisplay>(ChildRow::SeafloorDisplay, 400, 300);
    BathyPlotGeometry g = geometryOf(*d);
    g.axisY = 10;
    g.scaleY = 2;
    std::vector<ListPoint> surface;  // a seabed under the whole legend column
    for (int x = 2; x < 390; ++x)
        for (int y = 4; y < 290; y += 2) surface.push_back({static_cast<float>(x), static_cast<float>(y)});
    queues.seafloorQueue()->post(0, 0, pointList(g, surface));
    d->paint();
    const QImage& image = d->backBuffer();
    const std::vector<QRect>& boxes = d->labelBoxes();
    ASSERT_GE(boxes.size(), 10u);
    EXPECT_FALSE(ui::anyBoxesMeet(boxes));
    for (const QRect& box : boxes) {
        // Grey text on black stays grey; a surface colour would show as a coloured pixel.
        int coloured = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb c = at(image, x, y);
                coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
            }
        EXPECT_EQ(coloured, 0) << "the surface shows through the text at y " << box.top();
    }
}

// Swaths wider than the window, each older one a column further left, reach the legend column at
// the left edge: the column (its bars and texts, out to the widest text) stays as the legend
// alone draws it, and the surface is still drawn right of it.
TEST_F(BathyDisplays, TheSeafloorSurfaceStaysOutOfTheLegendColumn) {
    auto* d = openAt<SeafloorDisplay>(ChildRow::SeafloorDisplay, 400, 300);
    BathyPlotGeometry g = geometryOf(*d);
    g.axisY = 10;
    g.scaleY = 2;
    // The legend over nothing but one point at the plot's right edge.
    queues.seafloorQueue()->post(0, 0, pointList(g, {{390, 280}}));
    d->paint();
    const QImage legendAlone = d->backBuffer().copy();
    int column = 0;  // the legend column: from the left edge out to the widest text
    for (const QRect& box : d->labelBoxes()) column = std::max(column, box.right() + 1);
    ASSERT_GT(column, 100) << "the legend's texts";

    std::vector<ListPoint> swath;  // past both edges of the window
    for (int x = -40; x < 460; ++x) swath.push_back({static_cast<float>(x), 280});
    for (int i = 0; i < 120; i += 4) {  // the queue holds four at a time: fed in steps
        for (int k = 0; k < 4; ++k) queues.seafloorQueue()->post(0, 0, pointList(g, swath));
        d->paint();
    }
    const QImage& image = d->backBuffer();
    int surfaceInColumn = 0, surfaceBeside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < column; ++x) surfaceInColumn += at(image, x, y) != at(legendAlone, x, y);
        for (int x = column; x < image.width(); ++x) surfaceBeside += at(image, x, y) != BathyDisplayBase::kBlack;
    }
    EXPECT_EQ(surfaceInColumn, 0) << "pixels of the legend column changed by the surface";
    EXPECT_GT(surfaceBeside, 120 * 150) << "each profile drawn across the plot";
}

class ResultsDisplay : public DisplayFixture {
protected:
    void SetUp() override {
        d = openAt<BathymetricInterferometryDisplay>(ChildRow::BathyInterferometryDisplay, 400, 300);
        g = geometryOf(*d);
        g.axisX = 200;
        g.axisY = 30;
        g.scaleX = 2;
        g.scaleY = 2;
        g.swathPort = 160;
        g.swathStbd = 240;
        g.portAngleX = 50;
        g.portAngleY = 180;
        g.stbdAngleX = 350;
        g.stbdAngleY = 180;
        draw();
    }
    void draw() {
        queues.interferometryQueue()->post(0, 0, pointList(g, {{100, 100, 0}, {110, 100, 0x08}, {120, 100, 0x40}}));
        d->paint();
    }
    uint8_t flags() { return store.getBathyDisplay().DisplayFilterFlags; }

    BathymetricInterferometryDisplay* d = nullptr;
    BathyPlotGeometry g;
};

TEST_F(ResultsDisplay, OneFilterViewAtATime) {
    d->command(BathymetricInterferometryDisplay::kSnrFilter);
    EXPECT_EQ(flags(), 0x10);
    d->command(BathymetricInterferometryDisplay::kGatedPoints);
    d->command(BathymetricInterferometryDisplay::kQualityFilter);
    EXPECT_EQ(flags(), 0x48) << "the quality bit alone, the gated view kept";
    EXPECT_TRUE(d->action(BathymetricInterferometryDisplay::kQualityFilter)->isChecked());
    EXPECT_FALSE(d->action(BathymetricInterferometryDisplay::kSnrFilter)->isChecked());
    d->command(BathymetricInterferometryDisplay::kQualityFilter);
    EXPECT_EQ(flags(), 0x40);
    EXPECT_FALSE(d->action(BathymetricInterferometryDisplay::kQualityFilter)->isChecked());

    // What each filter view shows: the quality-filtered point in yellow, the gated one in
    // magenta, the unfiltered one in green.
    d->command(BathymetricInterferometryDisplay::kQualityFilter);
    draw();
    EXPECT_EQ(at(d->backBuffer(), 100, 100), kGreen);
    EXPECT_EQ(at(d->backBuffer(), 110, 100), BathymetricInterferometryDisplay::kFiltered);
    EXPECT_EQ(at(d->backBuffer(), 120, 100), BathymetricInterferometryDisplay::kGate);
}

TEST_F(ResultsDisplay, FilterViewsTheProcessingCannotShowAreGreyed) {
    d->command(BathymetricInterferometryDisplay::kOutlierFilter);
    EXPECT_EQ(flags(), 0x01);
    binning.binningMethod = 2;
    d->paint();
    QAction* outlier = d->action(BathymetricInterferometryDisplay::kOutlierFilter);
    EXPECT_FALSE(outlier->isEnabled());
    EXPECT_FALSE(outlier->isChecked());
    EXPECT_EQ(flags(), 0) << "a chosen outlier view goes";
    binning.binningMethod = 1;
    binning.WaterColumnFilter = 0;
    d->paint();
    EXPECT_TRUE(outlier->isEnabled());
    EXPECT_FALSE(d->action(BathymetricInterferometryDisplay::kWaterColumnFilter)->isEnabled());
}

TEST_F(ResultsDisplay, TheMouseMovesTheGatesWithinTheirLimits) {
    QWidget* canvas = d->canvas();
    const int32_t changes = binning.changeCount.load();
    // Near the port swath gate: a swath drag.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(162, 250));
    EXPECT_EQ(d->dragMode(), BathymetricInterferometryDisplay::kPortSwath);
    QTest::mouseMove(canvas, QPoint(5, 250));
    EXPECT_FLOAT_EQ(binning.swathLimitPort.load(), 75.0f) << "half the 150 m swath at most";
    QTest::mouseMove(canvas, QPoint(199, 250));
    EXPECT_FLOAT_EQ(binning.swathLimitPort.load(), 2.5f);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(199, 250));
    EXPECT_EQ(d->dragMode(), BathymetricInterferometryDisplay::kNone);
    EXPECT_GT(binning.changeCount.load(), changes + 1);

    // On the starboard angle line: an angle drag, between 15 and 100 degrees.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(275, 106));
    EXPECT_EQ(d->dragMode(), BathymetricInterferometryDisplay::kStbdAngle);
    QTest::mouseMove(canvas, QPoint(260, 0));
    EXPECT_FLOAT_EQ(binning.angleLimitStbd.load(), 100.0f);
    QTest::mouseMove(canvas, QPoint(201, 290));
    EXPECT_FLOAT_EQ(binning.angleLimitStbd.load(), 15.0f);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(201, 290));

    // After a resize nothing is edited until a record for the new size is drawn.
    d->resize(d->size() + QSize(20, 0));
    QApplication::processEvents();
    const float before = binning.swathLimitStbd.load();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_FLOAT_EQ(binning.swathLimitStbd.load(), before);
    g.plot.right += 20;
    draw();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_FLOAT_EQ(binning.swathLimitStbd.load(), 50.0f);
}

TEST_F(ResultsDisplay, TheCounterStripShowsWhatFitsModuloABillion) {
    EngineStatus status;
    status.processedPings = 1'000'000'123;
    status.detectedAltitudes = 77;
    status.portAngleSets = 5;
    status.starboardAngleSets = 6;
    records.takeEngineStatus(std::span<const uint8_t, kEngineStatusBodySize>(reinterpret_cast<const uint8_t*>(&status),
                                                                             kEngineStatusBodySize));
    auto texts = d->counterTexts();
    ASSERT_EQ(texts.size(), 2u) << "at width 400 the first two pairs";
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"Processed Pings:", "123"}));
    EXPECT_EQ(texts[1].second, "77");
    d->resize(d->size() + QSize(200, 0));
    QApplication::processEvents();
    texts = d->counterTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].second, "5 / 6");
    rows.windows().toggle(ChildRow::BathyInterferometryDisplay);  // closed by its command
    records.takeEngineStatus(std::span<const uint8_t, kEngineStatusBodySize>(reinterpret_cast<const uint8_t*>(&status),
                                                                             kEngineStatusBodySize));
    EXPECT_EQ(records.engineStatus().updates, 1u) << "kept only while the display is open";
}

}  // namespace
}  // namespace qv::test
