// The sub-bottom waterfall window, offscreen: the synthetic scene's seabed and the layer below
// it in a grab() of the view, the scale strip, and mouse zoom and fit.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
