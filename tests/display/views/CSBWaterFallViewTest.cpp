// The sub-bottom waterfall window, offscreen: the synthetic scene's seabed and the layer below
// it in a grab() of the view, the scale strip, and mouse zoom and fit.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "common/messages/MessageTypes.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/DisplayState.h"
#include "display/views/SubBottomSlots.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/display/views/SubBottomRecords.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

// The scene's 16-bit trace as a display record: the magnitude scaled so the seabed echo
// (0.6 of full scale) comes near the top of the 8-bit range.
std::unique_ptr<DisplayMessage> sceneTrace(const standin::SeafloorScene& scene, uint32_t ping) {
    SonarMessagePtr m = scene.subBottomPing(ping, 0);
    if (!m) return nullptr;
    const SonarDataHeader& h = *sonarDataHeader(*m);
    const auto n = static_cast<int32_t>(h.fullSampleCount());
    auto r = std::make_unique<DisplayMessage>(n);
    r->header = h;
    r->side = 0;
    r->subsystemCode = 0;
    r->displayChannel = 0;
    const uint8_t* samples = m->body().data() + kSonarDataHeaderSize;
    for (int32_t i = 0; i < n; ++i) {
        int16_t v = 0;
        std::memcpy(&v, samples + 2 * i, sizeof v);
        r->trace[static_cast<size_t>(i)] =
            static_cast<uint8_t>(std::min(std::abs(static_cast<int>(v)) * 400 / 32767, 255));
    }
    return r;
}

class SubBottomViewTest : public ::testing::Test {
protected:
    std::unique_ptr<CSBWaterFallView> makeView(int w, int h) {
        auto view = std::make_unique<CSBWaterFallView>(&viewTable);
        view->setSystemType(SystemType{5});
        view->configure(0);
        view->resize(w, h);
        view->show();
        return view;
    }
    void feed(CSBWaterFallView& view, DisplayMessage& record) {
        view.showTrace(record, doc);
        view.blit(false);
    }
    static QImage grabbed(CSBWaterFallView& view) {
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    SubBottomSlots viewTable;
    DisplayState doc;
};

TEST_F(SubBottomViewTest, ScreenshotOfTheSceneShowsSeabedAndLayer) {
    standin::SceneSettings settings;
    settings.slope = 0.02;  // the seabed falls away slowly along the run
    const standin::SeafloorScene scene(settings);
    auto view = makeView(460, 341);  // 400 columns, 340 rows
    for (uint32_t ping = 0; ping < 450; ++ping) {
        auto record = sceneTrace(scene, ping);
        ASSERT_TRUE(record);
        feed(*view, *record);
    }
    const QImage image = grabbed(*view);
    const auto path = test::testOutputDir() / "subbottom_waterfall_scene.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    std::printf("screenshot: %s\n", path.string().c_str());

    // 1024 samples fitted into 340 rows: 3 samples a row.
    const SubBottomEngine& engine = view->engine();
    ASSERT_EQ(engine.state().zoom, 3);
    const double samplesPerMetreWater = 2.0 / settings.soundSpeed * settings.subBottomSampleRate;
    const double samplesPerMetreSediment =
        2.0 / settings.sedimentSoundSpeed * settings.subBottomSampleRate;
    auto grey = [&](int x, int y) { return qRed(image.pixel(x, y)); };
    // The darkest pixel (strongest echo) within a few rows of a row.
    auto darkestNear = [&](int x, double row) {
        int best = 255;
        for (int y = static_cast<int>(row) - 3; y <= static_cast<int>(row) + 3; ++y)
            best = std::min(best, grey(x, y));
        return best;
    };
    for (int c : {5, 150, 380}) {
        SCOPED_TRACE(c);
        const int x = engine.imageWidth() - 1 - c;
        const SubBottomColumn* column = engine.ringColumn(engine.columnRecord(c));
        ASSERT_NE(column, nullptr);
        const double seabed = scene.altitudeAt(column->pingNumber()) * samplesPerMetreWater;
        const double layer = seabed + settings.layerDepth * samplesPerMetreSediment;
        EXPECT_LT(darkestNear(x, seabed / 3), 80) << "the seabed";
        EXPECT_LT(darkestNear(x, layer / 3), 170) << "the layer below it";
        // Water above the seabed and sediment between the two reflectors are light.
        EXPECT_GT(grey(x, static_cast<int>(seabed / 3) - 30), 230);
        EXPECT_GT(grey(x, static_cast<int>((seabed + layer) / 6)), 200);
    }
    // The seabed falls along the run: older columns (to the left) show it higher.
    const int newest = static_cast<int>(engine.ringColumn(engine.columnRecord(0))->pingNumber());
    EXPECT_GT(scene.altitudeAt(static_cast<uint32_t>(newest)), scene.altitudeAt(50));
    // Scale strip: the blue of the first channel at the right edge.
    EXPECT_EQ(image.pixel(440, 200) | 0xFF000000u, rgb(18, 64, 255));
}

TEST_F(SubBottomViewTest, DragZoomAndDoubleClickFit) {
    auto view = makeView(161, 101);
    doc.waterSoundSpeed = 1500;
    for (uint32_t k = 0; k < 10; ++k) {
        test::TraceSpec s;
        s.samples = 400;
        s.ping = k + 1;
        auto record = test::makeTrace(s);
        feed(*view, *record);
    }
    ASSERT_EQ(view->engine().state().zoom, 4);  // 100 rows for 400 samples
    // A 3-row drag is a click.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(50, 23));
    EXPECT_EQ(view->engine().state().zoom, 4);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(50, 70));
    EXPECT_EQ(view->engine().state().zoom, 2);
    EXPECT_EQ(view->engine().state().scrollOffset, 80);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(view->engine().state().zoom, 4);
    EXPECT_EQ(view->engine().state().scrollOffset, 0);
    // The cursor readout names the trace under the mouse.
    QTest::mouseMove(view.get(), QPoint(99, 10));
    EXPECT_EQ(doc.cursorPingNumber, 10);
    EXPECT_NEAR(doc.cursorDepth, 40 * 0.03, 1e-9);
    EXPECT_EQ(doc.subBottomViewUnderCursor, view.get());
}

// The engine keeps the data columns as a ring; the window shows them in order. Over several
// turns of the ring, each new trace moves what the window showed left by its column, the
// scale strip stays, and an event mark's number comes out whole wherever it falls, across the
// ring's seam too.
TEST_F(SubBottomViewTest, ShownImageScrollsWholeAcrossTheRingsSeam) {
    auto view = makeView(161, 101);
    const WaterfallCanvas& canvas = view->engine().canvas();
    const int n = view->engine().imageWidth();
    // The rows the event texts cover (one sample a row) in one grey, the others in varying ones.
    constexpr int kTextRows = 16;
    constexpr uint8_t kUnderText = 100;  // grey 155
    auto trace = [](uint32_t ping) {
        return test::makeTrace({.ping = ping, .value = [ping](int32_t i) {
                                    return static_cast<uint8_t>(i < kTextRows + 4 ? kUnderText : (i + ping) % 200 + 20);
                                }});
    };
    for (uint32_t ping = 1; ping <= 10; ++ping) feed(*view, *trace(ping));  // fitted to the traces
    ASSERT_EQ(n, 100);
    // The text ends left of the marked trace's column, moved one column on with it.
    constexpr int kTextLeft = 85;
    // Pixels of the white text: brighter than the grey under it.
    auto textWhite = [&](const QImage& image) {
        int white = 0;
        for (int y = 0; y < kTextRows; ++y) {
            for (int x = kTextLeft; x < n - 1; ++x) {
                const QRgb c = image.pixel(x, y);
                white += std::min({qRed(c), qGreen(c), qBlue(c)}) > 255 - kUnderText;
            }
        }
        return white;
    };
    std::map<int32_t, int> whiteOfMark;
    int marks = 0, acrossSeam = 0;
    QImage before = grabbed(*view);
    for (uint32_t ping = 11; ping <= 270; ++ping) {
        // Every 16th trace carries event mark 7 or 8 (a mark differing from the last is written).
        const bool marked = ping % 16 == 0;
        const int32_t mark = marked ? 7 + static_cast<int32_t>(ping / 16 % 2) : 0;
        auto record = trace(ping);
        record->markNumber = mark;
        feed(*view, *record);
        const QImage after = grabbed(*view);
        const auto bytes = static_cast<size_t>(n - 1) * sizeof(uint32_t);
        for (int y = marked ? kTextRows : 0; y < after.height(); ++y) {
            const auto* was = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
            const auto* is = reinterpret_cast<const uint32_t*>(after.constScanLine(y));
            ASSERT_EQ(std::memcmp(is, was + 1, bytes), 0) << "ping " << ping << " row " << y;
            ASSERT_TRUE(std::equal(is + n, is + after.width(), was + n)) << "ping " << ping << " row " << y;
        }
        if (marked) {
            ++marks;
            acrossSeam += canvas.physicalColumn(kTextLeft) > canvas.physicalColumn(n - 2);
            const int white = textWhite(after);
            EXPECT_GT(white, 5) << ping;
            const auto [first, inserted] = whiteOfMark.emplace(mark, white);
            EXPECT_EQ(white, first->second) << "ping " << ping << " origin " << canvas.origin;
        }
        before = after;
    }
    EXPECT_EQ(marks, 16);
    EXPECT_GT(acrossSeam, 0);
}

TEST_F(SubBottomViewTest, ViewsTakeTheTwoSlots) {
    auto a = makeView(100, 100);
    auto b = makeView(100, 100);
    auto c = makeView(100, 100);
    EXPECT_EQ(a->slot(), 0);
    EXPECT_EQ(b->slot(), 1);
    EXPECT_EQ(c->slot(), -1);
    a.reset();
    EXPECT_EQ(viewTable.at(0), nullptr);
    EXPECT_EQ(viewTable.at(1), b.get());
}

}  // namespace
}  // namespace qv
