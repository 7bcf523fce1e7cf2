// The value boxes of the calibration dialogs in their windows, walked with letters, a number
// below the range, 1e30 and an empty text: every box clamps a number to its range and says so
// (a calibration value, a whole number, reads "1e30" whole); text without a number keeps the
// value in force and the box says why.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <chrono>
#include <future>

#include "dialogs/calibration/PulseCalibration.h"
#include "dialogs/calibration/SB_MP_Config.h"
#include "dialogs/calibration/SB_RC_Config.h"
#include "display/store/DisplaySettings.h"
#include "tests/display/multiping/MultipingFixture.h"
#include "tests/pages/PageFakes.h"
#include "tests/support/Wait.h"

#include "tests/dialogs/BoxWalk.h"
#include "tests/dialogs/InFrame.h"

namespace qv {
namespace {

class NoLink final : public PulseCalibrationLink {
public:
    void requery() override {}
    void selectSubsystem(int32_t) override {}
    void setSeafloorOffset(float) override {}
    void setRegionSize(float) override {}
    void acceptCalibration() override {}
    void useCalibration(int32_t) override {}
    void calibratePower(int32_t) override {}
    void sendPowerReset() override {}
    void setCalibrationDone(int32_t) override {}
};

class CalibrationBoxWalk : public test::TempDirTest {
protected:
    platform::FakeClock clock{5'000'000};
    platform::ScopedClock useClock{clock};
    test::ProgramBasics basics{tmp.file("settings.ini"), 5};
    MessageProcessor bus{"displayBus"};
    test::RecordingSonar pingSonar;
    MultipingSettings multiping{basics.app, bus, pingSonar, basics.general};
    test::MemorySonar sonar;
    DisplaySettings store{basics.app, basics.general};
    NoLink link;
};

TEST_F(CalibrationBoxWalk, everyBoxClampsAndTextWithoutANumberIsRefusedWithAWord) {
    {
        SCOPED_TRACE("Sub-Bottom Multi-Ping");
        auto dialog = test::inFrame(std::make_unique<SB_MP_Config>(multiping, sonar),
                                    sbMultipingLayout(), "Sub-Bottom Multi-Ping");
        const test::BoxWalk rows[] = {{sbmpctl::kWatercolumnBox, "4", "5", "10000"},
                                      {sbmpctl::kSubBottomBox, "9", "10", "250"},
                                      {sbmpctl::kHysteresisBox, "4", "5", "100"}};
        test::walkBoxes(*dialog, rows);
        EXPECT_EQ(multiping.get().Hysteresis, 100.0f);
    }
    {
        SCOPED_TRACE("Reflection Coefficient");
        auto dialog =
            test::inFrame(std::make_unique<SB_RC_Config>(
                              ReflectionDialogServices{sonar, store, [](int32_t, int) {}}, true),
                          reflectionLayout(), "Reflection Coefficient");
        qobject_cast<QCheckBox*>(dialog->control(sbrcctl::kAdvanced))->click();
        const test::BoxWalk rows[] = {{sbrcctl::kOffsetBox, "-41", "-40", "40"},
                                      {sbrcctl::kSmoothingBox, "-1", "0", "99"},
                                      {sbrcctl::kCalibrationBox, "-201", "-200", "200"},
                                      {sbrcctl::kAlternateCalibrationBox, "-201", "-200", "200"}};
        test::walkBoxes(*dialog, rows);
    }
    {
        SCOPED_TRACE("Pulse Calibration");
        // Opening waits on the program clock: the fake one is moved on until the dialog is made.
        PulseCalibrationServices services{sonar, link, [] { return 1500.0f; }, [] {},
                                          [](int32_t) {}};
        auto made = std::async(std::launch::async, [&] {
            return std::make_unique<multiPulseCalibration>(services, 1);
        });
        ASSERT_TRUE(test::advanceUntil(
            clock,
            [&] { return made.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10,
            5'000));
        auto dialog = test::inFrame(made.get(), pulseCalibrationLayout(false), "Pulse Calibration");
        const test::BoxWalk rows[] = {{pulsecalctl::kOffsetBox, "-1", "0", "350"},
                                      {pulsecalctl::kRegionBox, "-1", "0", "300"},
                                      {pulsecalctl::kConvergenceBox, "0", "0.1", "100.0"}};
        test::walkBoxes(*dialog, rows);
    }
}

}  // namespace
}  // namespace qv
