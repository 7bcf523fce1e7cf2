// The floating readouts as windows: the red of an alarm in the picture (colours only: fonts
// differ from machine to machine), each pitch/roll row by its own alarm, the title of the ice
// model, nothing done without a document, and Enter ending the window as "Done".

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "dialogs/alerts/FloatingReadoutWindow.h"
#include "display/document/LatestValues.h"

namespace qv {
namespace {

class Owner final : public ui::ChildWindowOwner {
public:
    void childWindowDone(ui::ChildWindow&) override { ++done; }
    int done = 0;
};

// All three channels are tested because a white pixel also has red at 255; only its green and blue
// rule it out.
bool isRed(QRgb p) {
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

// Red pixels in the rows y0..y1 of the window's picture.
int redPixels(QWidget& w, int y0, int y1) {
    // The picture is taken afresh on every call, so a count reflects the window's state after the
    // latest refresh.
    const QImage image = w.grab().toImage();
    int red = 0;
    // The range is half open and clipped to the picture, so a y1 past the bottom is harmless and
    // row y1 itself is not counted.
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = 0; x < image.width(); ++x) red += isRed(image.pixel(x, y));
    return red;
}

class ReadoutWindowTest : public ::testing::Test {
protected:
    // The callbacks read the fixture's members at the time of the call, so a test can change a
    // value after building the window and see it at the next refresh. Only the system type is
    // fixed here.
    ReadoutSources sources(int systemType) {
        ReadoutSources s;
        // A null pointer is how the window learns that there is no document.
        s.latest = [this]() -> const LatestValues* { return present ? &latest : nullptr; };
        s.alerts = [this] { return alerts; };
        s.arrayOffset = [this] { return arrayOffset; };
        s.pressureSensorOffset = [] { return 0.0f; };
        s.systemType = SystemType{systemType};
        return s;
    }
    LatestValues latest;
    AlertSettings alerts;
    float arrayOffset = 0;
    bool present = true;
};

TEST_F(ReadoutWindowTest, AltitudeIsRedOnlyBelowTheLimit) {
    alerts.altitudeLevel = 10.0f;
    alerts.altitudeEnable = 1;
    FloatingReadoutWindow w(ReadoutKind::Altitude, sources(4), "Altitude");
    w.show();
    struct Case {
        int32_t mm;
        const char* text;
        bool red;
    };
    // One window runs through the cases in order, so the last one also proves that the red goes
    // away again: 9500 mm is 9.5 m, under the 10 m limit, while 10000 mm is exactly on it and
    // raises no alarm.
    for (const Case& k : {Case{0, "Altitude: NA", false}, Case{9500, "Altitude:    9.5 Meters", true},
                          Case{10000, "Altitude:   10.0 Meters", false}}) {
        SCOPED_TRACE(k.text);
        latest.altitude = k.mm;
        w.refresh();
        EXPECT_EQ(w.text(), k.text);
        EXPECT_EQ(redPixels(w, 0, w.height()) > 0, k.red);
        EXPECT_GT(w.width(), 100) << "the reading fits";
    }
}

TEST_F(ReadoutWindowTest, PitchRowRedAndRollRowNot) {
    alerts.pitchLevel = 10.0f;
    alerts.pitchEnable = 1;
    alerts.rollLevel = 10.0f;
    alerts.rollEnable = 1;
    // The cast drops the fraction of a unit, which is too small to change the one decimal shown.
    // The negative pitch passes the limit of 10 by its size.
    latest.pitch = static_cast<int16_t>(-12.3 / FloatingReadout::kDegreesPerUnit);
    latest.roll = static_cast<int16_t>(2.0 / FloatingReadout::kDegreesPerUnit);
    FloatingReadoutWindow w(ReadoutKind::PitchRoll, sources(4), "Pitch/Roll");
    w.show();
    w.refresh();
    EXPECT_EQ(w.text(0), " -12.3");
    EXPECT_GT(redPixels(w, 10, 45), 0) << "the pitch row";
    // Rows 45 to 57 are counted in neither check, which leaves a gap between the two bands.
    EXPECT_EQ(redPixels(w, 58, w.height()), 0) << "the roll row keeps its colour";
}

TEST_F(ReadoutWindowTest, IceModelTitleAndNothingWithoutADocument) {
    // 5000 mm is about 16.4 feet; less the offset of 20 the clearance falls below 0, hence the NA
    // expected further down.
    latest.altitude = 5000;
    arrayOffset = 20;
    FloatingReadoutWindow w(ReadoutKind::Altitude, sources(18), "Altitude");
    // The document is taken away before the first refresh, since text formatted earlier could hide
    // a failure.
    present = false;
    w.refresh();
    w.updateText();
    EXPECT_EQ(w.text(), "") << "no document: nothing formatted";
    EXPECT_EQ(w.windowTitle(), "Altitude");
    present = true;
    w.refresh();
    EXPECT_EQ(w.text(), "Ice Clearance: NA");
    EXPECT_EQ(w.windowTitle(), "Ice Clearance");
}

TEST_F(ReadoutWindowTest, EnterEndsTheReadoutAsDone) {
    // Declared before the window, so it is destroyed after it and the pointer given to setOwner
    // stays valid.
    Owner owner;
    FloatingReadoutWindow w(ReadoutKind::WaterDepth, sources(4), "Water Depth");
    w.setOwner(&owner);
    w.show();
    w.refresh();
    EXPECT_EQ(w.text(), "Water Depth: NA");
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(owner.done, 1);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace qv
