// The engine's monitoring dialogs and the Processing dialog offscreen: the labels show the
// texts of their sources after the main window's tick, in the tick's order; the red last
// altitude; the manual sound speed typed, stepped and overridden.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "engine/window/EngineMainWindow.h"
#include "engine/window/MonitorDialogs.h"
#include "tests/engine/window/TickFixture.h"
#include "tests/support/TempDir.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::engine::test {
namespace {

using Monitor = EngineMainWindow::Monitor;

// One window serves the whole test and is built with the fixture, unlike in the tests that restart
// it. The tests write to the sources, tick by hand and read the labels of the open dialogs.
class MonitorDialogsTest : public TickFixture {
protected:
    MonitorDialogsTest() {
        // Must come before the window is made, since the window looks up stored placements in the
        // profile as it opens.
        profile.setConfigFolder(folder.path().string());
        window = std::make_unique<EngineMainWindow>(tick, EngineView{sockets, records, situation}, profile);
        window->timer().stop();  // the test ticks by hand
        window->show();
    }
    // Triggers the menu item, which toggles: called for a dialog that is already open, it would
    // close it and return null. The cast also checks that the command opened the expected class. A
    // function that returns a value cannot use ASSERT, so callers must test the pointer before
    // using it.
    template <class Dialog>
    Dialog* open(int command, Monitor m) {
        window->trigger(command);
        auto* d = dynamic_cast<Dialog*>(window->monitor(m));
        EXPECT_NE(d, nullptr);
        return d;
    }

    qv::test::TempDir folder;
    settings::Profile profile{"Pelworth_Bathymetric_Processing"};
    SocketStates sockets;
    // Declared last and therefore destroyed first, while the profile and the socket states it was
    // given still exist.
    std::unique_ptr<EngineMainWindow> window;
};

TEST_F(MonitorDialogsTest, EachMonitoringDialogShowsItsSourcesAfterATick) {
    auto* connection = open<ConnectionDisplayDialog>(EngineMainWindow::kConnectionStatus, Monitor::Connection);
    auto* parameters =
        open<ProcessingParametersDisplay>(EngineMainWindow::kProcessingParameters, Monitor::ProcessingParameters);
    auto* details = open<ProcessingStatisticsDisplay>(EngineMainWindow::kProcessingDetails, Monitor::ProcessingDetails);
    auto* sensors = open<SituationDisplaysAndOptions>(EngineMainWindow::kAuxiliarySensors, Monitor::AuxiliarySensors);
    ASSERT_TRUE(connection && parameters && details && sensors);
    EXPECT_EQ(connection->valueText(1004), "0") << "filled when opened";

    // Byte counts are shown modulo 100,000,000,000,000, so this one, which is five past the bound,
    // appears as "5" below.
    sockets.link(EngineLinkKind::Control).stats.bytesReceived = 100'000'000'000'005ull;
    // The data input's row shows "0" for dropped messages whatever is counted here, which is why
    // control 1015 is expected to stay at zero in spite of the 4.
    sockets.link(EngineLinkKind::DataInput).dropped = 4;
    sockets.outputFill = 0.5f;
    ProcessingParameterBlock b{};
    b.Processing = 2;
    // A fraction in the block but a percentage in the dialog: 0.5 appears as " 50.0".
    b.MinQualityFactor = 0.5f;
    records.currentBlock.set(b);
    // Port and starboard sets of one processor share a field, so 7 and 2 give "9". The refused
    // pings below are summed over the workers instead: 3 and 1 give "4".
    records.statistics[3].portAngleSets = 7;
    records.statistics[3].starboardAngleSets = 2;
    records.statistics[0].bandRefusedPings = 3;  // dropped by worker 0
    records.statistics[5].bandRefusedPings = 1;  // a side refused by an angle worker
    situation.setSource(SentenceKind::GGA, 3);
    window->tick();

    EXPECT_EQ(connection->valueText(1004), "5");
    EXPECT_EQ(connection->valueText(1015), "0");
    EXPECT_EQ(connection->valueText(kOutputQueueControl), "0.500");
    EXPECT_EQ(parameters->valueText(1037), "Faster");
    EXPECT_EQ(parameters->valueText(1051), " 50.0");
    EXPECT_EQ(details->valueText(1040), "9") << "processor 3's angle sets";
    EXPECT_EQ(details->valueText(kStatisticsBandRefused), "4") << "pings whose band cannot be the array's";
    EXPECT_EQ(sensors->valueText(1060), "COM3");
    // Searched under this one dialog, because control numbers repeat between dialogs: 1056, for
    // instance, is used by three of them.
    auto* byName = connection->findChild<QLabel*>("1004");
    ASSERT_NE(byName, nullptr) << "each value is a label named by its control id";
    EXPECT_EQ(byName->text(), "5");
}

// The auxiliary sensors dialog shows what this tick computed: it is refreshed after the step.
TEST_F(MonitorDialogsTest, TheAuxiliarySensorsDialogShowsTheTicksStatistics) {
    auto* sensors = open<SituationDisplaysAndOptions>(EngineMainWindow::kAuxiliarySensors, Monitor::AuxiliarySensors);
    ASSERT_NE(sensors, nullptr);
    // Counted after the dialog was opened and filled, so a "5" can only have come through the tick
    // below.
    for (int i = 0; i < 5; ++i) situation.statistics(SlotPitchRoll).countReceived();
    window->tick();
    EXPECT_EQ(sensors->valueText(1027), "5") << "not the previous tick's 0";
}

TEST_F(MonitorDialogsTest, TheLastAltitudeIsRedWhileItDiffersFromTheCurrentOne) {
    auto* details = open<ProcessingStatisticsDisplay>(EngineMainWindow::kProcessingDetails, Monitor::ProcessingDetails);
    ASSERT_NE(details, nullptr);
    // The alpha byte is forced to opaque before the comparison, so only the colour decides whether
    // a pixel counts. Each match adds one.
    auto redPixels = [&] {
        const QImage image = details->valueLabel(kStatisticsLastAltitude)->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) | 0xFF000000) == ProcessingStatisticsDisplay::kChangedAltitude;
        return n;
    };
    records.statistics[0].lastAltitude = 20.25f;
    records.statistics[0].currentAltitude = 20.5f;
    window->tick();
    EXPECT_TRUE(details->altitudeHighlighted());
    EXPECT_EQ(details->valueText(kStatisticsLastAltitude), " 20.250");
    EXPECT_GT(redPixels(), 0);
    records.statistics[0].currentAltitude = 20.25f;
    window->tick();
    EXPECT_FALSE(details->altitudeHighlighted());
    EXPECT_EQ(redPixels(), 0);
}

// One entry typed into the box: the keys, the text expected in the box after Return, and the value
// the situation must then hold.
struct TypedCase {
    const char* typed;
    const char* shown;
    float stored;
};

TEST_F(MonitorDialogsTest, TheProcessingDialogTypesStepsAndOverridesTheManualSoundSpeed) {
    // Set before the dialog opens, because the box and the check mark are expected to show these
    // values without a tick.
    situation.setManualSoundSpeed(1500.0f);
    situation.setManualSoundSpeedOverride(false);
    window->trigger(EngineMainWindow::kProcessingControl);
    auto* d = dynamic_cast<BathymetricProcessingControls*>(window->processingDialog());
    ASSERT_NE(d, nullptr);
    ui::ValueBox* box = d->soundSpeedBox();
    EXPECT_EQ(box->text(), "1500.0");
    EXPECT_FALSE(d->overrideBox()->isChecked());

    // The order matters, since a refused entry leaves what the row before it stored. "1800" is cut
    // to the upper limit 1700, and "abc" then keeps that 1700; "nan" and "inf" keep the 1555.5
    // typed before them. "010" is read as ten in decimal and raised to the lower limit 1400, where
    // the arrow clicks below start.
    for (const TypedCase c : {TypedCase{"1800", "1700.0", 1700.0f}, TypedCase{"abc", "1700.0", 1700.0f},
                              TypedCase{"1555.5", "1555.5", 1555.5f}, TypedCase{"nan", "1555.5", 1555.5f},
                              TypedCase{"inf", "1555.5", 1555.5f}, TypedCase{"010", "1400.0", 1400.0f}}) {
        SCOPED_TRACE(c.typed);
        // Selecting everything makes the typed keys replace the old text instead of being added to
        // it.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_FLOAT_EQ(situation.manualSoundSpeed(), c.stored);
    }

    QTest::mouseClick(d->arrows()->downArrow(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(situation.manualSoundSpeed(), 1400.0f) << "not below 1400";
    QTest::mouseClick(d->arrows()->upArrow(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(situation.manualSoundSpeed(), 1401.0f);
    EXPECT_EQ(box->text(), "1401.0");
    // Written straight to the situation, while the box last read 1401.0. The click must leave 1700
    // and not give 1402, so a step starts from the stored value and is then held to the limit.
    situation.setManualSoundSpeed(1700.0f);
    QTest::mouseClick(d->arrows()->upArrow(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(situation.manualSoundSpeed(), 1700.0f) << "not above 1700";
    QTest::mouseClick(d->arrows()->downArrow(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(situation.manualSoundSpeed(), 1699.0f);

    // The check mark takes effect at once: the speed in force is already the manual 1699 here.
    // Only the main window's counter has to wait for the tick below.
    d->overrideBox()->setChecked(true);
    EXPECT_TRUE(situation.manualSoundSpeedOverride());
    EXPECT_FLOAT_EQ(situation.soundSpeedInForce(), 1699.0f);
    window->tick();
    EXPECT_EQ(window->counterText(EngineMainWindow::kSoundVelocity), "1699.00") << "the main window shows it";
    d->overrideBox()->setChecked(false);
    EXPECT_FALSE(situation.manualSoundSpeedOverride());
}

}  // namespace
}  // namespace qv::engine::test
