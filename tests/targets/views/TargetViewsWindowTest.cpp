// The target views in the running program's window (the glimmark wiring in-process, the
// TargetData stand-in as Quorvane): what a grab() shows of an arrived target, the bottom
// confirmation and the measurement by mouse, and pictures of the window for review.

#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include <gtest/gtest.h>

#include "targets/geometry/TargetGeometry.h"
#include "targets/views/TargetViewsPanel.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/GlimmarkRig.h"

namespace qv::glimmark {
namespace {

using test::GlimmarkRig;
using test::ScriptedTarget;

bool isPaletteColour(QColor c) {  // the stand-in's palette: entry i = (i, 255 - i, i / 2)
    return c.green() == 255 - c.red() && c.blue() == c.red() / 2;
}
bool isMarkRed(QColor c) { return c == QColor(255, 0, 0); }

struct Window {
    explicit Window(ScriptedTarget script = {}) {
        EXPECT_EQ(rig.start(), 0);
        EXPECT_TRUE(rig.arrive(script));
        panel = dynamic_cast<TargetViewsPanel*>(&rig.window().viewPanel());
    }
    QWidget& client() { return *rig.window().centralWidget(); }
    QImage grab() { return client().grab().toImage(); }
    const ViewLayout& layout() { return panel->views().layout(); }
    target& shown() { return *rig.workflow().shownTarget(); }
    QPoint local(int x, int y) { return panel->toLocal(QPoint(x, y)); }
    // A right-button drag in the main view with one timer tick while the button is held.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(panel, Qt::RightButton, {}, local(from.x(), from.y()));
        QMouseEvent move(QEvent::MouseMove, QPointF(local(to.x(), to.y())), QPointF(panel->mapToGlobal(local(to.x(), to.y()))),
                         Qt::NoButton, Qt::RightButton, {});
        QApplication::sendEvent(panel, &move);
        rig.window().onTimer();
        QTest::mouseRelease(panel, Qt::RightButton, {}, local(to.x(), to.y()));
    }
    void savePicture(const std::string& name) {
        const auto path = test::testOutputDir() / name;
        EXPECT_TRUE(grab().save(QString::fromStdString(path.string())));
    }

    GlimmarkRig rig;
    TargetViewsPanel* panel = nullptr;
};

TEST(TargetViewsWindow, AnArrivedTargetIsDrawnAroundItsMark) {
    Window w;
    ASSERT_NE(w.panel, nullptr) << "the program shows the target views";
    const ViewRect& m = w.layout().mainView;
    EXPECT_EQ(m, (ViewRect{135, 50, 735, 450}));
    const QImage g = w.grab();
    // Starboard, slant range 6 m at altitude 0, 0.1 m per pixel (half the waterfall's scale):
    // the mark is 60 columns in.
    const int c = w.panel->views().mainView().markColumn;
    EXPECT_EQ(c, 60);
    const QPoint p(m.left + c, m.top + m.height() / 2);
    for (const QPoint d : {QPoint(0, 0), QPoint(40, 0), QPoint(0, 3), QPoint(-20, -2), QPoint(100, 5)}) {
        EXPECT_TRUE(isPaletteColour(g.pixelColor(p + d))) << d.x() << "," << d.y();
    }
    // The mark's arms: two red lines either side of the point, 6 to 21 pixels out.
    for (const QPoint d : {QPoint(-1, -10), QPoint(1, -10), QPoint(-1, 15), QPoint(1, 15), QPoint(10, -1), QPoint(10, 1),
                           QPoint(-18, -1), QPoint(-18, 1)}) {
        EXPECT_TRUE(isMarkRed(g.pixelColor(p + d))) << d.x() << "," << d.y();
    }
    EXPECT_FALSE(isMarkRed(g.pixelColor(p + QPoint(0, -10))));
    EXPECT_FALSE(isMarkRed(g.pixelColor(p + QPoint(-1, -25))));
    // The active tool (length) is underlined under its button.
    QToolButton* length = w.rig.window().pictureButton(CmdToolLength);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(g.pixelColor(length->geometry().center().x(), length->geometry().bottom() + 4), QColor(Qt::black));
    w.savePicture("glimmark-target-views.png");
}

TEST(TargetViewsWindow, DoubleClickInTheBottomViewConfirmsTheBottom) {
    Window w;
    const ViewRect& b = w.layout().bottomView;
    EXPECT_EQ(b, (ViewRect{135, 475, 735, 515}));
    EXPECT_TRUE(isPaletteColour(w.grab().pixelColor(b.left + 10, b.bottom - 5)));
    // Row bottom - 5 shows slot 5; column 100 is samples 200 and 201 (the target point is
    // nearer than the view is wide, so the rows start at sample 0).
    QTest::mouseDClick(w.panel, Qt::LeftButton, {}, w.local(b.left + 100, b.bottom - 5));
    EXPECT_EQ(w.shown().record.bottomConfirmed, 1);
    EXPECT_EQ(w.shown().record.bottomSample, 200);
    EXPECT_DOUBLE_EQ(w.shown().record.confirmedAltitude, 200 * 20000.0 * 1500 / 2e9);
    // The geometry now works over 3 m: the target at 6 m slant range is sqrt(27) m out.
    EXPECT_NEAR(w.shown().record.groundRange, std::sqrt(27.0), 1e-9);
}

TEST(TargetViewsWindow, RightDoubleClickMovesTheTargetPoint) {
    Window w;
    const ViewRect& m = w.layout().mainView;
    const int row = m.height() / 2 + 4;
    const LinePings line = w.panel->views().mainView().lineToPing[static_cast<size_t>(row)];
    ASSERT_GE(line.first, 0);
    QTest::mouseDClick(w.panel, Qt::RightButton, {}, w.local(m.left + 100, m.top + row));
    EXPECT_EQ(w.shown().record.centrePing, 1000 + line.first);
    EXPECT_EQ(w.shown().mainPing(), w.shown().ping(line.first));
    // 10 m out over the ping's own bottom of 4.5 m.
    EXPECT_EQ(w.shown().record.centreSample, static_cast<int>(std::hypot(10.0, 4.5) / 0.015 + 0.9));
    // A row without a ping changes nothing.
    QTest::mouseDClick(w.panel, Qt::RightButton, {}, w.local(m.left + 300, m.top + 5));
    EXPECT_EQ(w.shown().record.centrePing, 1000 + line.first);
}

TEST(TargetViewsWindow, MeasuringWithTheMouse) {
    Window w;  // 0.1 m per pixel
    const ViewRect& m = w.layout().mainView;
    const QPoint start(m.left + 100, m.top + m.height() / 2);
    w.drag(start, start + QPoint(30, 40));
    const TargetMeasurement& r = w.shown().measurement;
    EXPECT_NEAR(r.xDistance, 3.0, 1e-9);
    EXPECT_NEAR(r.yDistance, 4.0, 1e-9);
    EXPECT_NEAR(r.length, 5.0, 1e-9);
    EXPECT_NEAR(r.totalDistance, 5.0, 1e-9);
    EXPECT_EQ(r.lengthPoints.startPing, 1012);

    w.rig.window().triggerCommand(CmdToolArea);
    w.drag(start, start + QPoint(30, 40));
    EXPECT_NEAR(r.area, 12.0, 1e-9);
    EXPECT_EQ(r.totalDistance, 0);
    // The area is hatched in red, transparent between the hatch lines.
    const QImage g = w.grab();
    int red = 0, other = 0;
    for (int y = start.y() + 2; y < start.y() + 38; ++y) {
        for (int x = start.x() + 2; x < start.x() + 28; ++x) (isMarkRed(g.pixelColor(x, y)) ? red : other)++;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(other, red);
    EXPECT_TRUE(isMarkRed(g.pixelColor(start.x() + 15, start.y())));  // its outline
    w.savePicture("glimmark-area-measure.png");
}

TEST(TargetViewsWindow, ShadowHeightOnAPortTarget) {
    ScriptedTarget script;
    script.channel = 0;
    Window w(script);
    w.shown().record.bottomConfirmed = 1;
    w.shown().record.confirmedAltitude = 10;
    ASSERT_EQ(w.panel->views().mainView().viewStartRange, 0);
    w.rig.window().triggerCommand(CmdToolHeight);
    const ViewRect& m = w.layout().mainView;
    const int y = m.top + m.height() / 2;
    w.drag(QPoint(m.right - 200, y), QPoint(m.right - 250, y));  // 20 m to 25 m from the sonar
    const TargetMeasurement& r = w.shown().measurement;
    EXPECT_NEAR(r.shadowLength, 5, 1e-9);
    EXPECT_NEAR(r.shadowRange, 20, 1e-9);
    EXPECT_NEAR(r.height, 2.0, 1e-9);
}

TEST(TargetViewsWindow, HeightToolOnlyForSideScanAndIncompleteTargetsNotDrawn) {
    ScriptedTarget sub;
    sub.subBottom = true;
    sub.systemType = 5;
    Window w(sub);
    QToolButton* height = w.rig.window().pictureButton(CmdToolHeight);
    ASSERT_NE(height, nullptr);
    EXPECT_FALSE(height->isEnabled());
    EXPECT_EQ(w.panel->views().mainView().lineToPing[300], (LinePings{12, 12}));  // column W/2

    ScriptedTarget incomplete;
    incomplete.endCount = 24;  // one more announced than sent: state 2, stored as 6
    ASSERT_TRUE(w.rig.arrive(incomplete));
    EXPECT_EQ(w.shown().record.state, StateStoredIncomplete);
    EXPECT_TRUE(height->isEnabled());
    const ViewRect& m = w.layout().mainView;
    const QImage g = w.grab();
    EXPECT_FALSE(isPaletteColour(g.pixelColor(m.left + 40, m.top + m.height() / 2)));
    EXPECT_FALSE(w.panel->views().mainDrawn());
    // The sub-bottom target went to the recent views (sorted last, after the empty slots)
    // and is drawn there.
    ASSERT_EQ(w.layout().recentCount, 6);
    EXPECT_NE(w.rig.workflow().recentTarget(5), nullptr);
    EXPECT_TRUE(w.panel->views().recentDrawn(5));
    EXPECT_FALSE(w.panel->views().recentDrawn(0));
}

TEST(TargetViewsWindow, SubBottomClicksLandOnTheSampleDrawnInTheirRow) {
    ScriptedTarget farOut;  // side-scan, the target point 45 m out: the view starts far from the sonar
    farOut.samples = 4000;
    farOut.markedSample = 3000;
    ScriptedTarget sub;
    sub.subBottom = true;
    sub.systemType = 5;
    const double metresPerSample = 20000.0 * 1500 / 2e9;
    for (const bool sideScanFirst : {true, false}) {
        SCOPED_TRACE(sideScanFirst ? "after a side-scan target" : "first target");
        Window w(sideScanFirst ? farOut : sub);
        if (sideScanFirst) {
            ASSERT_GT(w.panel->views().mainView().viewStartRange, 5.0);
            ASSERT_TRUE(w.rig.arrive(sub));
        }
        const ViewRect& m = w.layout().mainView;
        const QPoint at = w.local(m.left + m.width() / 2, m.top + 100);
        const double p = w.rig.workflow().viewPixelSize();
        const int expected = static_cast<int>((sub.bottomSample * metresPerSample + 100 * p) / metresPerSample + 0.9);
        QTest::mouseDClick(w.panel, Qt::RightButton, {}, at);
        EXPECT_NEAR(w.shown().record.centreSample, expected, p / metresPerSample);
        QTest::mousePress(w.panel, Qt::RightButton, {}, at);
        EXPECT_EQ(w.shown().measurement.lengthPoints.startSample, w.shown().record.centreSample);
        QTest::mouseRelease(w.panel, Qt::RightButton, {}, at);
    }
}

TEST(TargetViewsWindow, PointGroupsSurviveSaveAndLoadAndFeedTheRecompute) {
    Window w;  // 0.1 m per pixel
    const ViewRect& m = w.layout().mainView;
    const QPoint start(m.left + 100, m.top + m.height() / 2);
    w.drag(start, start + QPoint(20, 6));
    const MeasurePoints points = w.shown().measurement.lengthPoints;
    ASSERT_GT(points.endPing, 0);
    const double yDistance = w.shown().measurement.lengthYDistance;
    ASSERT_TRUE(w.rig.window().triggerCommand(CmdSave));
    ASSERT_EQ(w.rig.workflow().shownTarget(), nullptr);
    ASSERT_TRUE(w.rig.workflow().openTargetFile(w.rig.targetFile("Target-1-1.tgt")));
    EXPECT_EQ(w.shown().measurement.lengthPoints.startPing, points.startPing);
    EXPECT_EQ(w.shown().measurement.lengthPoints.endSample, points.endSample);
    EXPECT_DOUBLE_EQ(w.shown().measurement.lengthYDistance, yDistance);

    const ViewRect& b = w.layout().bottomView;
    QTest::mouseDClick(w.panel, Qt::LeftButton, {}, w.local(b.left + 100, b.bottom - 5));
    ASSERT_EQ(w.shown().record.bottomConfirmed, 1);
    double across = 0;
    measureDistance(w.shown(), points.startPing, points.endPing, points.startSample, points.endSample, &across);
    EXPECT_NEAR(w.shown().measurement.length, std::hypot(yDistance, across), 1e-9);
    EXPECT_GT(across, 0);
}

TEST(TargetViewsWindow, PicturesAtThreeSizes) {
    Window w;
    for (const QSize size : {QSize(1100, 820), QSize(900, 600), QSize(700, 420)}) {
        w.rig.window().resize(size);
        QApplication::processEvents();
        const int cw = w.client().width();
        const ViewLayout expected = layoutViews(cw, w.client().height(), 0);
        EXPECT_EQ(w.layout().mainView.left, expected.mainView.left) << size.width();
        EXPECT_EQ(w.layout().recentCount, expected.recentCount) << size.width();
        w.savePicture("glimmark-window-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png");
    }
}

}  // namespace
}  // namespace qv::glimmark
