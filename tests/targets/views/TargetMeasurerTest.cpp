#include <cmath>

#include <gtest/gtest.h>

#include "targets/views/TargetMeasurer.h"
#include "tests/targets/support/ViewFixture.h"

namespace qv::glimmark {
namespace {

// The shared view fixture at 0.1 m per pixel from a start range of 20 m.
struct Fixture : test::ViewFixture {
    explicit Fixture(bool port = false) : ViewFixture(port, 0, 0.1, 20) {}
    // Press at (x0, y0), move to (x1, y1) with the button held, one timer tick, release.
    bool drag(int x0, int y0, int x1, int y1) {
        m.rightButtonDown(t.get(), place(), x0, y0);
        m.mouseMove(t.get(), main, bottomRect, true, x1, y1);
        const bool evaluated = m.evaluateMeasurement(t.get(), place());
        m.rightButtonUp(t.get(), place(), x1, y1);
        return evaluated;
    }

    TargetMeasurer m;
};

TEST(Measurement, LengthWidthAndArea) {
    struct Case {
        int32_t tool;
        double x, y, total, length, width, area;
    };
    const Case cases[] = {
        {ToolLength, 3, 4, 5, 5, 0, 0},
        {ToolWidth, 3, 4, 5, 0, 5, 0},
        {ToolArea, 3, 4, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Fixture f;
        f.m.selectTool(c.tool);
        ASSERT_TRUE(f.drag(150, 55, 180, 95));  // dx 30, dy 40
        const TargetMeasurement& r = f.t->measurement;
        EXPECT_NEAR(r.xDistance, c.x, 1e-12);
        EXPECT_NEAR(r.yDistance, c.y, 1e-12);
        EXPECT_NEAR(r.totalDistance, c.total, 1e-12);
        EXPECT_NEAR(r.length, c.length, 1e-12);
        EXPECT_NEAR(r.width, c.width, 1e-12);
        EXPECT_NEAR(r.area, c.area, 1e-12);
        const MeasurePoints& p = c.tool == ToolLength ? r.lengthPoints : c.tool == ToolWidth ? r.widthPoints : r.areaPoints;
        EXPECT_EQ(p.startPing, 85);
        EXPECT_EQ(p.endPing, -1);  // row 45 shows no ping: the release stores nothing
        EXPECT_EQ(p.endSample, -1);
        EXPECT_EQ(p.startSample, static_cast<int>(std::hypot(15.0, 25.0) / 0.15 + 0.9));
        const double yDistance = c.tool == ToolLength ? r.lengthYDistance : c.tool == ToolWidth ? r.widthYDistance : r.areaYDistance;
        EXPECT_NEAR(yDistance, 4, 1e-12);
    }
}

TEST(Measurement, PortHeightFromTheShadow) {
    // Shadow from 20 to 25 m seen from 10 m: length 5, range 20, height 2.
    Fixture f(true);
    f.t->record.bottomConfirmed = 1;
    f.t->record.confirmedAltitude = 10;
    f.m.selectTool(ToolHeight);
    ASSERT_TRUE(f.drag(300, 55, 250, 60));  // 0 and 50 pixels from the right edge
    const TargetMeasurement& r = f.t->measurement;
    EXPECT_DOUBLE_EQ(r.shadowLength, 5);
    EXPECT_DOUBLE_EQ(r.shadowRange, 20);
    EXPECT_DOUBLE_EQ(r.height, 2);
    EXPECT_EQ(r.totalDistance, 0);
    EXPECT_EQ(r.heightPoints.startPing, 85);
    EXPECT_EQ(r.heightPoints.endPing, 90);
}

TEST(Measurement, HeightWithoutAPingUnderARowStoresNoShadow) {
    Fixture f;
    f.m.selectTool(ToolLength);
    f.drag(150, 55, 180, 60);  // leaves work values of 3 and 0.5
    f.m.selectTool(ToolHeight);
    f.m.rightButtonDown(f.t.get(), f.place(), 150, 55);
    f.m.mouseMove(f.t.get(), f.main, f.bottomRect, true, 200, 150);  // row 100: no ping
    ASSERT_TRUE(f.m.evaluateMeasurement(f.t.get(), f.place()));
    EXPECT_EQ(f.t->measurement.height, 0);
    EXPECT_EQ(f.t->measurement.shadowLength, 0);
    EXPECT_EQ(f.t->measurement.shadowRange, 0);
    EXPECT_NEAR(f.t->measurement.length, std::hypot(3.0, 0.5), 1e-12);  // the other tool's result stays
}

TEST(Measurement, HeightWithoutSampleSpacingIsZero) {
    Fixture f;
    f.t->record.soundSpeed = 0;
    f.m.selectTool(ToolHeight);
    f.image.viewStartRange = 0;
    ASSERT_TRUE(f.drag(100, 55, 100, 60));  // both ends at range 0
    EXPECT_EQ(f.t->measurement.height, 0);
    EXPECT_TRUE(std::isfinite(f.t->measurement.height));
}

TEST(Measurement, PressOnARowWithoutAPingKeepsThePreviousStart) {
    Fixture f;
    f.m.rightButtonDown(f.t.get(), f.place(), 150, 55);
    f.m.rightButtonDown(f.t.get(), f.place(), 160, 200);  // row 150: nothing there
    EXPECT_EQ(f.m.measureStart, (MeasurePoint{150, 55}));
    EXPECT_EQ(f.t->measurement.lengthPoints.startPing, 85);
}

TEST(Measurement, ASampleBeyondThePingIsStoredAsTheSampleCount) {
    Fixture f;
    f.image.viewStartRange = 1000;
    f.m.rightButtonDown(f.t.get(), f.place(), 299, 55);
    EXPECT_EQ(f.t->measurement.lengthPoints.startSample, 2000);
}

TEST(Measurement, EvaluatesOnlyANewPositionWhileTheButtonIsHeld) {
    Fixture f;
    EXPECT_FALSE(f.m.evaluateMeasurement(f.t.get(), f.place())) << "nothing pressed";
    f.m.rightButtonDown(f.t.get(), f.place(), 150, 55);
    EXPECT_EQ(f.m.mouseMove(f.t.get(), f.main, f.bottomRect, true, 160, 60), MeasureCursor::Cross);
    EXPECT_TRUE(f.m.evaluateMeasurement(f.t.get(), f.place()));
    EXPECT_FALSE(f.m.evaluateMeasurement(f.t.get(), f.place())) << "same position";
    // Moving without the button: nothing to evaluate; the line stays drawn to measureLast.
    f.m.mouseMove(f.t.get(), f.main, f.bottomRect, false, 170, 70);
    EXPECT_FALSE(f.m.evaluateMeasurement(f.t.get(), f.place()));
    EXPECT_EQ(f.m.measureLast, (MeasurePoint{160, 60}));
    // Cursors.
    EXPECT_EQ(f.m.mouseMove(f.t.get(), f.main, f.bottomRect, false, 120, 300), MeasureCursor::Cross);
    EXPECT_EQ(f.m.mouseMove(f.t.get(), f.main, f.bottomRect, false, 50, 60), MeasureCursor::Arrow);
    EXPECT_EQ(f.m.mouseMove(nullptr, f.main, f.bottomRect, false, 150, 60), MeasureCursor::Arrow);
    // A left click in the main view ends the line.
    f.m.leftButtonDown(f.t.get(), f.main, 150, 60);
    EXPECT_FALSE(f.m.measureStart.isSet());
}

}  // namespace
}  // namespace qv::glimmark
