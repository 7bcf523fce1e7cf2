// The waterfall window, offscreen: what a grab() of it shows after synthetic traces, the
// annotation band, mouse zoom, the linked partner and the cursor readout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>

#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "display/views/CWaterFallView.h"
#include "display/views/DisplayState.h"
#include "display/views/WaterfallSlots.h"
#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "tests/display/views/WaterfallRecords.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using test::makeRecord;
using test::RecordSpec;

constexpr int kBand = WaterfallEngine::kBandHeight;

uint32_t pixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

class ViewTest : public ::testing::Test {
protected:
    // A view of channel 0 on the given side, shown at the given size.
    std::unique_ptr<CWaterFallView> makeView(int side, int w, int h) {
        auto view = std::make_unique<CWaterFallView>(&viewTable, 0);
        view->setSystemType(0);  // the classic family: blue band on channel 0
        view->configure(0, side, 2);
        view->resize(w, h);
        view->show();
        return view;
    }
    void feed(CWaterFallView& view, const RecordSpec& spec) {
        auto record = makeRecord(spec);
        view.showTrace(*record, doc);
        view.blit(false);
    }
    static QImage grabbed(CWaterFallView& view) {
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    WaterfallSlots viewTable;
    DisplayState doc;
};

// Palette files live in ".\palettes\" under the working folder.
class PaletteFolder {
public:
    explicit PaletteFolder(const std::string& name, const std::string& text)
        : old_(std::filesystem::current_path()) {
        std::filesystem::create_directories(dir_.path() / "palettes");
        std::ofstream(dir_.path() / "palettes" / name) << text;
        std::filesystem::current_path(dir_.path());
    }
    ~PaletteFolder() { std::filesystem::current_path(old_); }

private:
    test::TempDir dir_;
    std::filesystem::path old_;
};

TEST_F(ViewTest, TenTracesShowThePaletteColoursFromTheNadir) {
    PaletteFolder folder("ocean.pal", "0 0 0 255\n255 255 255 0\n");
    for (int side : {1, 0}) {
        auto view = makeView(side, 300, 120);
        view->setPalette("ocean.pal");
        for (uint32_t ping = 1; ping <= 10; ++ping)
            feed(*view, {.samples = 200, .side = side, .ping = ping});
        EXPECT_FALSE(view->isDirty());
        const QImage image = grabbed(*view);
        for (int p = 0; p < 300; ++p) {
            const int x = side == 1 ? p : 299 - p;
            const uint32_t expected = p < 200 ? rgb(p, p, 255 - p) : WaterfallPalette::kBackground;
            ASSERT_EQ(pixelAt(image, x, kBand), expected) << "side " << side << " pixel " << p;
        }
        // Ten lines, one row each, and the tiled pattern below them.
        const int x20 = side == 1 ? 20 : 279;
        EXPECT_EQ(pixelAt(image, x20, kBand + 9), rgb(20, 20, 235));
        EXPECT_NE(pixelAt(image, x20, kBand + 10), rgb(20, 20, 235));
    }
}

TEST_F(ViewTest, APaletteNamedByAWholePathIsReadFromThere) {
    // The survey/team edition's palette lies in the active survey's folder, not in ".\palettes".
    test::TempDir drives;
    platform::setDriveRoot(drives.path().string());
    std::filesystem::create_directories(drives.path() / "C" / "Survey");
    std::ofstream(drives.path() / "C" / "Survey" / "red.okl") << "0 0 0 0\n255 255 0 0\n";
    auto view = makeView(1, 300, 120);
    view->setPalette("C:\\Survey\\red.okl");
    feed(*view, {.samples = 200, .side = 1, .ping = 1});
    platform::setDriveRoot("");
    EXPECT_EQ(pixelAt(grabbed(*view), 100, kBand), rgb(100, 0, 0));
}

TEST_F(ViewTest, SpeedCorrectionGapAndRepeatedPing) {
    auto view = makeView(1, 300, 120);
    doc.channels[0].speedCorrect = 1;
    doc.channels[0].zoom = {1, 1};
    view->applySettings(doc);
    constexpr uint32_t kInterval = 66667;  // 0.05 m per sample
    auto flat = [](uint8_t v) { return [v](int32_t) { return v; }; };
    feed(*view, {.samples = 250,
                 .ping = 1,
                 .timeMs = 1000,
                 .speedTenths = 20,
                 .intervalNs = kInterval,
                 .value = flat(10)});
    feed(*view, {.samples = 250,
                 .ping = 2,
                 .timeMs = 1100,
                 .speedTenths = 20,
                 .intervalNs = kInterval,
                 .value = flat(60)});
    QImage image = grabbed(*view);
    EXPECT_EQ(pixelAt(image, 50, kBand), rgb(60, 60, 60));  // 2 knots, 100 ms: two rows
    EXPECT_EQ(pixelAt(image, 50, kBand + 1), rgb(60, 60, 60));
    EXPECT_EQ(pixelAt(image, 50, kBand + 2), rgb(10, 10, 10));
    feed(*view, {.samples = 250,
                 .ping = 2,
                 .timeMs = 1200,
                 .speedTenths = 20,
                 .intervalNs = kInterval,
                 .value = flat(200)});
    image = grabbed(*view);
    EXPECT_EQ(pixelAt(image, 50, kBand), rgb(60, 60, 60));  // the repeated ping is not drawn
    feed(*view, {.samples = 250,
                 .ping = 3,
                 .timeMs = 9000,
                 .speedTenths = 20,
                 .intervalNs = kInterval,
                 .value = flat(120)});
    image = grabbed(*view);
    EXPECT_EQ(pixelAt(image, 50, kBand), rgb(120, 120, 120));  // a gap: one row, then the break
    EXPECT_EQ(pixelAt(image, 50, kBand + 1), WaterfallEngine::kBreakColour);
    EXPECT_EQ(pixelAt(image, 299, kBand + 1), WaterfallEngine::kBreakColour);
    EXPECT_EQ(pixelAt(image, 50, kBand + 2), rgb(60, 60, 60));
}

// The document hands one record to several views: each keeps a copy of what it draws, and the
// record keeps its display values.
TEST_F(ViewTest, TheShownRecordStaysTheCallers) {
    auto first = makeView(1, 300, 60);
    auto second = makeView(1, 300, 60);
    auto record = makeRecord({.samples = 200, .ping = 5, .value = [](int32_t) { return uint8_t{90}; }});
    first->showTrace(*record, doc);
    ASSERT_NE(record->trace, nullptr);
    EXPECT_EQ(record->trace[10], 90);
    record->trace[10] = 200;  // a change after the hand-over reaches no view
    second->showTrace(*record, doc);
    EXPECT_EQ(first->engine().newestLine()->samples[10], 90);
    EXPECT_EQ(second->engine().newestLine()->samples[10], 200);
    EXPECT_EQ(pixelAt(grabbed(*first), 10, kBand), rgb(90, 90, 90));
}

// The engine keeps the rows under the band as a ring; the window shows them in order. Over
// several turns of the ring, each new line moves what the window showed down by its rows, and
// an event text comes out whole wherever it falls, across the ring's seam too.
TEST_F(ViewTest, ShownImageScrollsWholeAcrossTheRingsSeam) {
    auto view = makeView(0, 300, 120);
    const WaterfallCanvas& canvas = view->engine().canvas();
    // White in the rows under the band at the port side's nadir (the right): the text's box,
    // and what the box leaves of the white nadir stretch of the mark line before (the lines'
    // own values are never white).
    auto textWhite = [](const QImage& image) {
        int white = 0;
        for (int y = kBand; y < kBand + 16; ++y)
            for (int x = 300 - 300 / 10; x < 300; ++x) white += pixelAt(image, x, y) == rgb(255, 255, 255);
        return white;
    };
    std::map<int32_t, int> whiteOfMark;
    int marks = 0, acrossSeam = 0;
    QImage before = grabbed(*view);
    for (uint32_t ping = 1; ping <= 260; ++ping) {
        const int entered = view->engine().rowWriteIndex();
        // Every ninth ping carries event mark 7 or 8 (a mark differing from the last is written).
        const bool marked = ping % 9 == 0;
        const int32_t mark = marked ? 7 + static_cast<int32_t>(ping / 9 % 2) : 0;
        feed(*view, {.samples = 200, .side = 0, .ping = ping, .markNumber = mark, .value = [ping](int32_t i) {
                         return static_cast<uint8_t>((i + ping) % 200);
                     }});
        const int k = (view->engine().rowWriteIndex() - entered + WaterfallEngine::kRowMapSize) %
                      WaterfallEngine::kRowMapSize;
        const QImage after = grabbed(*view);
        ASSERT_GT(k, 0) << ping;
        // The text of an event mark is painted over the rows just under the band.
        for (int y = kBand + (marked ? 16 : k); y < after.height(); ++y)
            ASSERT_EQ(std::memcmp(after.constScanLine(y), before.constScanLine(y - k),
                                  static_cast<size_t>(after.bytesPerLine())),
                      0)
                << "ping " << ping << " row " << y;
        if (marked) {
            ++marks;
            acrossSeam += canvas.ringTop + canvas.origin + 16 > canvas.height;
            const int white = textWhite(after);
            EXPECT_GT(white, 20) << ping;
            // The first mark has no mark line before it.
            if (ping > 9) {
                const auto [first, inserted] = whiteOfMark.emplace(mark, white);
                EXPECT_EQ(white, first->second) << "ping " << ping << " origin " << canvas.origin;
            }
        }
        before = after;
    }
    EXPECT_EQ(marks, 28);
    EXPECT_GT(acrossSeam, 0);
}

// Columns of the band crossed from top to bottom by one colour other than the band's: ticks.
std::vector<int> tickColumns(const QImage& image, uint32_t bandColour) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        const uint32_t c = pixelAt(image, x, 0);
        if (c == bandColour) continue;
        bool full = true;
        for (int y = 1; y < kBand - 1 && full; ++y) full = pixelAt(image, x, y) == c;
        if (full) columns.push_back(x);
    }
    return columns;
}

TEST_F(ViewTest, BandTicksStayClearOfThePortNadir) {
    auto port = makeView(0, 650, 100);
    auto starboard = makeView(1, 650, 100);
    for (uint32_t ping = 1; ping <= 8; ++ping) {
        feed(*port, {.samples = 2000, .side = 0, .ping = ping});
        feed(*starboard, {.samples = 2000, .side = 1, .ping = ping});
    }
    const uint32_t blue = rgb(18, 64, 255);  // channel 0 of the classic family
    const std::vector<int> portTicks = tickColumns(grabbed(*port), blue);
    const std::vector<int> starboardTicks = tickColumns(grabbed(*starboard), blue);
    ASSERT_GE(portTicks.size(), 3u);
    ASSERT_GE(starboardTicks.size(), 3u);
    for (int x : portTicks) EXPECT_LT(x, 650 - 50) << x;
    for (int x : starboardTicks) EXPECT_LE(x, 650 - 50) << x;
    EXPECT_LT(starboardTicks.front(), 100);  // starboard starts near its nadir (left)
}

TEST_F(ViewTest, DragZoomDoubleClickFitAndThePartner) {
    auto starboard = makeView(1, 500, 200);
    auto port = makeView(0, 500, 200);
    for (uint32_t ping = 1; ping <= 8; ++ping) {
        feed(*starboard, {.samples = 2000, .side = 1, .ping = ping});
        feed(*port, {.samples = 2000, .side = 0, .ping = ping});
    }
    starboard->applySettings(doc);
    port->applySettings(doc);
    ASSERT_EQ(starboard->engine().state().zoom, 4);  // fitted: 2000 samples on 500 pixels
    ASSERT_EQ(port->engine().state().zoom, 4);

    // 100 pixels at 4 samples per pixel: 400 samples over 500 pixels, 125 %.
    QTest::mousePress(starboard.get(), Qt::LeftButton, {}, QPoint(150, 60));
    QTest::mouseRelease(starboard.get(), Qt::LeftButton, {}, QPoint(250, 60));
    EXPECT_EQ(starboard->engine().state().zoom, 100);
    EXPECT_EQ(starboard->engine().state().scrollOffset, 600);
    EXPECT_EQ(port->engine().state().zoom, 4);
    starboard->applySettings(doc);
    port->applySettings(doc);  // the partner follows at its next update
    EXPECT_EQ(port->engine().state().zoom, 100);
    EXPECT_EQ(port->engine().state().scrollOffset, 600);

    QTest::mouseDClick(port.get(), Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_EQ(port->engine().state().zoom, 4);
    EXPECT_EQ(port->engine().state().scrollOffset, 0);
    port->applySettings(doc);
    starboard->applySettings(doc);
    EXPECT_EQ(starboard->engine().state().zoom, 4);
    EXPECT_EQ(starboard->engine().state().scrollOffset, 0);
}

// A zoom change from the pages redraws the history from the ring once the settings have been
// quiet for 500 ms; a palette change redraws it at once.
TEST_F(ViewTest, SettingChangesRedrawTheHistory) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    PaletteFolder folder("red.pal", "255 255 0 0\n");
    auto view = makeView(1, 300, 100);
    for (uint32_t ping = 1; ping <= 8; ++ping) feed(*view, {.samples = 200, .ping = ping});
    clock.advance(1000);
    view->applySettings(doc);  // settles the fit of the seventh line
    ASSERT_EQ(pixelAt(grabbed(*view), 150, kBand + 5), rgb(150, 150, 150));

    doc.channels[0].zoom = {2, 2};
    doc.lastChangeTime = clock.monotonicMs();
    view->applySettings(doc);
    EXPECT_EQ(pixelAt(grabbed(*view), 50, kBand + 5), rgb(50, 50, 50));  // not yet
    clock.advance(501);
    view->applySettings(doc);
    view->blit(false);
    QImage image = grabbed(*view);
    EXPECT_EQ(pixelAt(image, 50, kBand + 5), rgb(101, 101, 101));  // largest of samples 100, 101
    EXPECT_EQ(pixelAt(image, 150, kBand + 5), WaterfallPalette::kBackground);

    view->setPalette("red.pal");
    image = grabbed(*view);
    EXPECT_EQ(pixelAt(image, 50, kBand + 5), rgb(101, 0, 0));
    EXPECT_EQ(pixelAt(image, 50, kBand + 7), rgb(101, 0, 0));
}

TEST_F(ViewTest, DoubleClickWithoutALineIsZoom100) {
    auto view = makeView(1, 300, 100);
    view->applySettings(doc);  // the fit of the first layout reaches the document
    doc.channels[0].zoom = {7, 7};
    view->applySettings(doc);
    ASSERT_EQ(view->engine().state().zoom, 7);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(view->engine().state().zoom, 100);
}

TEST_F(ViewTest, CursorReadout) {
    auto view = makeView(1, 300, 100);
    for (uint32_t ping = 1; ping <= 4; ++ping) feed(*view, {.ping = 40 + ping});
    auto move = [&](int x, int y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    move(100, kBand + 1);
    EXPECT_EQ(doc.cursorPingNumber, 43);
    EXPECT_EQ(doc.sideScanViewUnderCursor, view.get());
    move(100, 5);  // above the band's lower edge
    EXPECT_EQ(doc.cursorPingNumber, -1);
    move(100, kBand + 2);
    doc.cursorPingNumber = 0;
    view->updateCursorReadout();
    EXPECT_EQ(doc.cursorPingNumber, 42);
    move(100, kBand + 50);  // a row no line reached
    EXPECT_EQ(doc.cursorPingNumber, -1);
}

TEST_F(ViewTest, ViewsClaimTheirSlotsAndReleaseThem) {
    {
        auto a = makeView(0, 50, 50);
        auto b = makeView(1, 50, 50);
        EXPECT_EQ(a->slot(), 2);
        EXPECT_EQ(b->slot(), 3);
        EXPECT_EQ(viewTable.at(1, 0), a.get());
    }
    EXPECT_EQ(viewTable.at(2), nullptr);
}

// A synthetic side-scan scene: a seabed at about 9 m altitude with sand ripples, a few
// targets with acoustic shadows behind them, drawn as one port and one starboard waterfall.
TEST_F(ViewTest, ScreenshotOfASyntheticScene) {
    PaletteFolder folder("bronze.pal", "0 0 0 0\n90 70 40 10\n180 200 150 80\n255 255 240 200\n");
    QWidget frame;
    auto* layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* port = new CWaterFallView(&viewTable, 0, &frame);
    auto* starboard = new CWaterFallView(&viewTable, 0, &frame);
    for (CWaterFallView* v : {port, starboard}) v->setSystemType(0);
    port->configure(0, 0, 2);
    starboard->configure(0, 1, 2);
    layout->addWidget(port);
    layout->addWidget(starboard);
    frame.resize(2 * 400 + 2, 420);
    frame.show();
    for (CWaterFallView* v : {port, starboard}) v->setPalette("bronze.pal");

    constexpr int kSamples = 1200;  // 36 m at 0.03 m per sample
    constexpr double m = 0.03;
    struct Target {
        double ping, range, size;
    };
    const Target targets[2][3] = {{{90, 18, 1.2}, {250, 27, 2.0}, {330, 12, 0.8}},
                                  {{60, 22, 1.5}, {180, 14, 0.9}, {300, 30, 2.5}}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> speckle(0.55, 1.45);
    for (uint32_t ping = 1; ping <= 420; ++ping) {
        const double altitude = 9.0 + 1.2 * std::sin(ping / 60.0);
        for (int side : {0, 1}) {
            auto record = makeRecord({.samples = kSamples,
                                      .side = side,
                                      .ping = ping,
                                      .timeMs = 100 * ping,
                                      .markNumber = ping == 200 ? 5 : 0});
            if (ping == 200 && side == 1) record->header.setAnnotationText("LINE 5");
            for (int i = 0; i < kSamples; ++i) {
                const double range = i * m;
                double v = 4 * speckle(rng);  // water column
                if (range >= altitude) {
                    const double ground = std::sqrt(range * range - altitude * altitude);
                    const double ripple = 1 + 0.25 * std::sin(ground * 2.2 + ping * 0.05 + side);
                    v = 230 * speckle(rng) * ripple * std::pow(altitude / range, 0.9);
                    for (const Target& t : targets[side]) {
                        // An elliptic echo, then the shadow it casts away from the towfish,
                        // as long as the target's height projects at this altitude.
                        const double along = (ping - t.ping) / (t.size * 4);
                        const double d = (ground - t.range) / t.size;
                        if (d * d + along * along < 1) v = 255 * speckle(rng);
                        const double shadow = t.range / altitude;
                        if (d >= 0.6 && d < 1 + shadow &&
                            std::fabs(along) <
                                0.9 * std::sqrt(1 - std::min(1.0, along * along * 0.2)))
                            v *= 0.1;
                    }
                }
                record->trace[static_cast<size_t>(i)] =
                    static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
            (side == 0 ? port : starboard)->showTrace(*record, doc);
        }
    }
    const QImage image = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto path = test::testOutputDir() / "waterfall_synthetic_scene.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    EXPECT_TRUE(std::filesystem::exists(path));

    // Near the nadir the water column is dark; beyond the first bottom return, bright seabed.
    auto brightness = [&](int x0, int x1) {
        double sum = 0;
        int count = 0;
        for (int y = kBand + 5; y < 400; y += 3) {
            for (int x = x0; x < x1; ++x, ++count) sum += qGray(image.pixel(x, y));
        }
        return sum / count;
    };
    const int starboardLeft = 402;
    EXPECT_LT(brightness(starboardLeft + 40, starboardLeft + 60), 30);    // water column
    EXPECT_GT(brightness(starboardLeft + 140, starboardLeft + 160), 90);  // seabed
    EXPECT_LT(brightness(340, 360), 30);  // port water column at its nadir (right) end
}

}  // namespace
}  // namespace qv
