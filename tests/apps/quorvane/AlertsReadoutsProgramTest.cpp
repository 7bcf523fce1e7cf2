// The alerts and network dialogs and the floating readouts in the running program against the
// sonar stand-in (the four-frequency type 75): "&Altitude" opens the altitude readout, whose
// text follows the altitude the sonar's pings carry; the altitude alarm, set in "Configure
// Alerts", opens it by itself and shows it red; "Net&work" with a second stand-in's port
// switches the first sonar off and moves both links to the second.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "alarms/StatusMonitor.h"
#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/sonarif/SonarIF.h"
#include "dialogs/alerts/ConfigAlerts.h"
#include "dialogs/alerts/FloatingReadoutWindow.h"
#include "dialogs/alerts/SystemDialogs.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/support/NoteBeside.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/RefusingClockSetter.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

class AlertsReadoutsProgramTest : public test::InFolderTest {
protected:
    static standin::SonarStandinOptions gantorSonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;  // as system type 75 takes it
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        return options;
    }
    void writeSettings(const standin::SonarStandin& sonar, const std::string& extra = "") {
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" +
                                                test::topsidePortsAnyFree() + extra);
    }
    // Starts the stand-in and the program against it, with `extra` lines in its settings.
    void startAgainst(standin::SonarStandin& sonar, Program& program, const std::string& extra = "") {
        ASSERT_TRUE(sonar.start());
        writeSettings(sonar, extra);
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    }
    // Starts as above with the minimum-depth alarm at `metres`, on and audible.
    void startWithMinimumDepthAlarm(standin::SonarStandin& sonar, Program& program, float metres,
                                    const std::string& extra = "") {
        ASSERT_NO_FATAL_FAILURE(startAgainst(sonar, program, extra));
        AlertSettings alerts = program.statusMonitor().getAlertSettings();
        alerts.minDepthLevel = metres;
        alerts.minDepthEnable = 1;
        alerts.minDepthAudible = 1;
        program.statusMonitor().setAlertSettings(alerts);
    }
    static FloatingReadoutWindow* altitudeReadout(CMainFrame& frame) {
        return dynamic_cast<FloatingReadoutWindow*>(frame.children().window(ChildRow::FloatingAltitude));
    }
    static int redPixels(QWidget& w) {
        const QImage image = w.grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
            }
        return red;
    }
    // The pings go on and the status line says "Depth: NA", and so does the Depth readout
    // beside it; the minimum-depth alarm stays silent and does not open the readout.
    template <class Pings>
    void expectNoDepthAndASilentAlarm(Program& program, Pings& pings) {
        CMainFrame& frame = *program.mainFrame();
        ASSERT_TRUE(waitProcessing([&] {
            pings.step();
            return program.waterfallLines() >= 5 && lineA(frame).find("Depth: NA") != std::string::npos;
        })) << lineA(frame);
        // Some more pings and status updates: the alarm had every chance to sound.
        const int64_t lines = program.waterfallLines();
        ASSERT_TRUE(waitProcessing([&] {
            pings.step();
            return program.waterfallLines() >= lines + 10;
        }));
        for (int i = 0; i < 25; ++i) frame.statusBarUpdater().update();
        EXPECT_NE(lineA(frame).find("Depth: NA"), std::string::npos) << lineA(frame);
        EXPECT_EQ(program.statusMonitor().getAlarmFlags() & AlarmDepth, 0u) << "no depth, nothing too shallow";
        EXPECT_EQ(depthReadout(frame), nullptr) << "the alarm opened the readout";
        ASSERT_TRUE(frame.triggerCommand(cmd::kDepthReadout));
        FloatingReadoutWindow* readout = depthReadout(frame);
        ASSERT_NE(readout, nullptr);
        ASSERT_TRUE(waitProcessing([&] { return !readout->text().isEmpty(); }));
        EXPECT_EQ(readout->text().toStdString(), "Depth: NA");
        EXPECT_FALSE(readout->alarm());
        ASSERT_TRUE(frame.triggerCommand(cmd::kDepthReadout));
        ASSERT_TRUE(waitProcessing([&] { return depthReadout(frame) == nullptr; }));
    }
    static std::multiset<int> pingOffs(const standin::SonarStandin& sonar) { return test::pingOffSubsystems(sonar); }
    static std::string lineA(CMainFrame& frame) { return MainFrameProbe::statusBar2(frame)->paneText(0).toStdString(); }
    static FloatingReadoutWindow* depthReadout(CMainFrame& frame) {
        return dynamic_cast<FloatingReadoutWindow*>(frame.children().window(ChildRow::FloatingDepth));
    }
    // The status line shows `line`, and the depth alarm opened the depth readout, red, showing
    // `readout`.
    static bool depthAlarmShows(CMainFrame& frame, const std::string& line, const QString& readout) {
        FloatingReadoutWindow* opened = depthReadout(frame);
        return lineA(frame).find(line) != std::string::npos && opened && opened->alarm() && opened->text() == readout;
    }
    // Side-scan pings of the stand-in's scene every 100 ms of its time, each header first filled
    // in by `fill` as the sonar would.
    class FilledPings {
    public:
        FilledPings(standin::SonarStandin& sonar, std::function<void(SonarDataHeader&)> fill)
            : pinger_(seafloor_, [&sonar, fill = std::move(fill)](SonarMessagePtr m) {
                  if (SonarDataHeader* h = sonarDataHeader(*m)) fill(*h);
                  sonar.send(standin::SonarPort::Data, m->wireBytes());
              }) {
            pinger_.setPinging(SubsystemSideScan0, true, 100);
        }
        void step() { pinger_.step(now_ += 100); }

    private:
        const standin::SeafloorScene seafloor_{standin::SceneSettings{}};
        standin::ScenePinger pinger_;
        int64_t now_ = 0;
    };
};

TEST_F(AlertsReadoutsProgramTest, AltitudeReadoutFollowsThePingsAndItsAlarmOpensItRed) {
    standin::SonarStandin sonar(gantorSonar());
    Program program;
    ASSERT_NO_FATAL_FAILURE(startAgainst(sonar, program));
    CMainFrame& frame = *program.mainFrame();
    ASSERT_NE(program.displays(), nullptr);

    // Side-scan pings carrying the sonar's altitude, 12.5 m over a flat seabed.
    standin::SceneSettings scene;
    scene.altitude = 12.5;
    scene.altitudeInHeader = true;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    auto shownAltitude = [&] {
        CSubBottomData* document = program.displays()->document();
        return document ? document->latest().altitude : 0;
    };
    ASSERT_TRUE(waitProcessing([&] {
        pinger.step(now += 100);
        return shownAltitude() == 12500;
    })) << shownAltitude();

    ASSERT_TRUE(frame.triggerCommand(cmd::kAltitudeReadout));
    FloatingReadoutWindow* readout = altitudeReadout(frame);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->windowTitle(), "Altitude");
    EXPECT_EQ(readout->objectName(), "FloatingAltitudeDisplay");
    ASSERT_TRUE(waitProcessing([&] { return readout->text() == "Altitude:   12.5 Meters"; }))
        << readout->text().toStdString();
    EXPECT_EQ(redPixels(*readout), 0) << "no alarm set";
    ASSERT_TRUE(frame.triggerCommand(cmd::kAltitudeReadout));
    ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(ChildRow::FloatingAltitude); }));

    // "Configure Alerts": a minimum altitude of 20 m, switched on.
    ASSERT_TRUE(frame.triggerCommand(cmd::kAlerts));
    auto* alerts = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigAlerts));
    ASSERT_NE(alerts, nullptr);
    EXPECT_EQ(alerts->windowTitle(), "Configure Alerts");
    ASSERT_TRUE(waitProcessing([&] { return alerts->model().find(alertctl::kMinAltitude)->text == "  10.0"; }));
    auto* box = qobject_cast<ui::ValueBox*>(alerts->control(alertctl::kMinAltitude));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "20");
    box->commit();
    EXPECT_EQ(box->text(), "  20.0");
    auto* active = qobject_cast<QAbstractButton*>(alerts->control(alertctl::kAltitudeActive));
    ASSERT_NE(active, nullptr);
    active->click();
    const AlertSettings set = program.statusMonitor().getAlertSettings();
    EXPECT_EQ(set.altitudeLevel, 20.0f);
    EXPECT_EQ(set.altitudeEnable, 1);

    // The frame's status update sees the alarm and opens the readout, red.
    ASSERT_TRUE(waitProcessing([&] { return altitudeReadout(frame) != nullptr; }));
    readout = altitudeReadout(frame);
    ASSERT_TRUE(waitProcessing([&] { return readout->alarm() && redPixels(*readout) > 0; }));
    for (int i = 0; i < 5; ++i) frame.statusBarUpdater().update();
    EXPECT_EQ(altitudeReadout(frame), readout) << "opened once";

    ASSERT_TRUE(frame.triggerCommand(cmd::kAlerts));
    EXPECT_FALSE(frame.children().isOpen(ChildRow::ConfigAlerts));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Type 75 knows its depth only from pings that carry it. Pings without it: the status line
// says "Depth: NA", and so does the Depth readout beside it, never a depth of 0.0 metres the
// sonar did not report, and the minimum-depth alarm stays silent. Pings that carry 2 m: the
// alarm sounds, opens the readout, and the readout shows that depth in red, as the line does.
TEST_F(AlertsReadoutsProgramTest, DepthReadoutStatusLineAndAlarmKnowTheDepthByOneRule) {
    standin::SonarStandin sonar(gantorSonar());
    Program program;
    ASSERT_NO_FATAL_FAILURE(startWithMinimumDepthAlarm(sonar, program, 5.0f));
    CMainFrame& frame = *program.mainFrame();

    std::optional<float> carried;  // the depth the pings carry, flagged; none: no depth
    FilledPings pings(sonar, [&](SonarDataHeader& h) {
        if (!carried) return;
        h.depth = static_cast<int32_t>(*carried * 1000);
        h.validityFlags |= ValidDepth;
    });
    ASSERT_NO_FATAL_FAILURE(expectNoDepthAndASilentAlarm(program, pings));

    // The sonar measures 2 m: too shallow, and every indicator says so.
    carried = 2.0f;
    ASSERT_TRUE(waitProcessing([&] {
        pings.step();
        return depthAlarmShows(frame, "Depth:     2.0", "Depth:    2.0 Meters");
    })) << lineA(frame);
    EXPECT_NE(program.statusMonitor().getAlarmFlags() & AlarmDepth, 0u);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A manual depth is never a measured one: with the manual depth source and no depth entered (0),
// the navigation merge stamps 0 m into pings whose pressure the sonar flags as valid. Type 75
// knows only a measured depth: the status line and the Depth readout say "Depth: NA" and the
// minimum-depth alarm of 5 m stays silent, as for pings with no depth at all.
TEST_F(AlertsReadoutsProgramTest, AManualDepthOverAValidPressureIsNoMeasuredDepth) {
    standin::SonarStandin sonar(gantorSonar());
    Program program;
    ASSERT_NO_FATAL_FAILURE(
        startWithMinimumDepthAlarm(sonar, program, 5.0f, "[General]\nDepthSource=0\nManualDepth=0\n"));
    ASSERT_EQ(program.general().DepthSource.load(), 0) << "the manual depth";
    FilledPings pings(sonar, [](SonarDataHeader& h) {
        h.pressure = 160'200;  // milli-psi: some 100 m down
        h.validityFlags |= ValidPressure;
    });
    ASSERT_NO_FATAL_FAILURE(expectNoDepthAndASilentAlarm(program, pings));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A towfish breaking the surface: its depth comes from its pressure sensor (the default depth
// source), and just under one atmosphere the navigation merge makes it a tenth of a metre
// above 0, marked as measured. The minimum-depth alarm of 2 m sounds, opens the depth readout
// and the readout shows that depth in red, as the status line does; none says "Depth: NA".
TEST_F(AlertsReadoutsProgramTest, ADepthFromPressureAtTheSurfaceSoundsTheMinimumDepthAlarm) {
    standin::SonarStandin sonar(gantorSonar());
    Program program;
    ASSERT_NO_FATAL_FAILURE(startWithMinimumDepthAlarm(sonar, program, 2.0f));
    CMainFrame& frame = *program.mainFrame();
    ASSERT_EQ(program.general().DepthSource.load(), 1) << "the depth from the pressure sensor";

    FilledPings pings(sonar, [](SonarDataHeader& h) {
        h.pressure = 14'500;  // milli-psi, just under the 14.7 psi of the atmosphere
        h.validityFlags |= ValidPressure;
    });
    ASSERT_TRUE(waitProcessing([&] {
        pings.step();
        return depthAlarmShows(frame, "Depth:    -0.1", "Depth:   -0.1 Meters");
    })) << lineA(frame) << " / " << (depthReadout(frame) ? depthReadout(frame)->text().toStdString() : "no readout");
    EXPECT_NE(program.statusMonitor().getAlarmFlags() & AlarmDepth, 0u);
    EXPECT_EQ(program.statusMonitor().getAlerterControl().sound.load(), 1) << "an audible alarm";
    program.exit(startup::ExitKind::DontSaveSettings);
}

TEST_F(AlertsReadoutsProgramTest, NetworkPortMovesBothLinksToTheSecondSonarAfterSwitchingTheFirstOff) {
    standin::SonarStandin first(gantorSonar());
    ASSERT_TRUE(first.start());
    standin::SonarStandinOptions secondOptions = gantorSonar();
    secondOptions.consecutivePorts = true;
    standin::SonarStandin second(secondOptions);
    ASSERT_TRUE(second.start());
    const int port = second.commandPort();
    ASSERT_EQ(second.dataPort(), port + 1);
    writeSettings(first);

    Program program;
    program.setShutdownWait([](int64_t) {});
    std::vector<int64_t> waits;
    // The wait lets the switch-off reach the first sonar before its links go.
    program.setNetworkChangeWait([&](int64_t ms) {
        waits.push_back(ms);
        test::waitUntil([&] { return pingOffs(first).count(20) > 0 && pingOffs(first).count(21) > 0; });
    });
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    SonarIF& sonar = *program.sonar();
    ASSERT_TRUE(waitProcessing([&] {
        return first.connected(standin::SonarPort::Command) && first.connected(standin::SonarPort::Data);
    }));

    ASSERT_TRUE(frame.triggerCommand(cmd::kNetwork));
    auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigNetwork));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Configure Network Connection");
    ASSERT_TRUE(waitProcessing([&] {
        return dialog->model().find(netctl::kPort)->text == std::to_string(first.commandPort());
    }));
    EXPECT_TRUE(dialog->control(netctl::kPort)->isEnabled());

    // Two side-scan frequencies transmitting: both boxes locked, the note shown.
    for (int slot : {1, 2}) {
        sonar.changeSlot(slot, [&](SubsystemConfig& c) {
            c.EnableControl = 1;
            c.SonarOn = 1;
        });
    }
    ASSERT_TRUE(waitProcessing([&] { return first.model().pingOn(20) && first.model().pingOn(21); }));
    ASSERT_TRUE(waitProcessing([&] { return !dialog->control(netctl::kPort)->isEnabled(); }));
    EXPECT_FALSE(dialog->control(netctl::kAddress)->isEnabled());
    EXPECT_TRUE(dialog->control(netctl::kTransmitNote)->isVisible());
    first.clearReceived();

    // The port committed while they transmit (the lock comes with the next refresh).
    const uint32_t version = program.network().getSettingsVersion();
    EXPECT_EQ(dialog->model().commitBox(netctl::kPort, port), std::to_string(port));
    EXPECT_EQ(waits, (std::vector<int64_t>{100}));
    EXPECT_EQ(program.network().getSettingsVersion(), version + 1);
    const NetworkSettings settings = program.network().getSettings();
    EXPECT_EQ(settings.sonarCommand.port, port);
    EXPECT_EQ(settings.sonarData.port, port + 1);
    EXPECT_GE(pingOffs(first).count(20), 1u);
    EXPECT_GE(pingOffs(first).count(21), 1u);
    for (int slot = 0; slot < sonar.getSubsystemCount(); ++slot) EXPECT_EQ(sonar.getSubsystemConfig(slot).SonarOn, 0);

    ASSERT_TRUE(waitProcessing([&] {
        return second.connected(standin::SonarPort::Command) && second.connected(standin::SonarPort::Data);
    }));
    ASSERT_TRUE(waitProcessing([&] {
        return !first.connected(standin::SonarPort::Command) && !first.connected(standin::SonarPort::Data);
    }));
    // Nothing transmits any more: the boxes are open again.
    ASSERT_TRUE(waitProcessing([&] { return dialog->control(netctl::kPort)->isEnabled(); }));
    EXPECT_FALSE(dialog->control(netctl::kTransmitNote)->isVisible());
    program.exit(startup::ExitKind::DontSaveSettings);
}

// A port the sonar links cannot use, or an address that is neither a dotted quad nor a name
// that resolves, typed into "Net&work": refused with a word in the dialog's status line, the
// value in force shown again, the links left where they are (the port used to become 1600,
// the program's own topside port by default).
TEST_F(AlertsReadoutsProgramTest, NetworkDialogRefusesAPortOrAddressThatCannotWork) {
    standin::SonarStandin first(gantorSonar());
    ASSERT_TRUE(first.start());
    writeSettings(first);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(waitProcessing([&] {
        return first.connected(standin::SonarPort::Command) && first.connected(standin::SonarPort::Data);
    }));
    ASSERT_TRUE(frame.triggerCommand(cmd::kNetwork));
    auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigNetwork));
    ASSERT_NE(dialog, nullptr);
    const std::string inForce = std::to_string(first.commandPort());
    ASSERT_TRUE(waitProcessing([&] { return dialog->model().find(netctl::kPort)->text == inForce; }));
    auto* status = qobject_cast<QLabel*>(dialog->control(netctl::kStatus));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    const uint32_t version = program.network().getSettingsVersion();
    QApplication::processEvents();
    const QSize opened = dialog->size();

    auto* port = qobject_cast<ui::ValueBox*>(dialog->control(netctl::kPort));
    ASSERT_NE(port, nullptr);
    port->selectAll();
    QTest::keyClicks(port, "70000");
    port->commit();
    EXPECT_EQ(port->text().toStdString(), inForce);
    EXPECT_EQ(status->text().toStdString(), "Port 70000 refused: the sonar port must lie between 500 and 64999. Port " +
                                                inForce + " is kept.");

    auto* address = qobject_cast<QLineEdit*>(dialog->control(netctl::kAddress));
    ASSERT_NE(address, nullptr);
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, "99999");
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_EQ(address->text().toStdString(), "127.0.0.1");
    EXPECT_EQ(status->text().toStdString(),
              "Address \"99999\" refused: it is neither a dotted IPv4 address nor a name that resolves. Address "
              "127.0.0.1 is kept.");

    // Words come and go: a port without a number (a word beside the box, for which the dialog
    // may widen), a port out of range (the status line's words take its place), then the
    // address in force typed again: no word is left, and the dialog returns to its size.
    port->selectAll();
    QTest::keyClicks(port, "many");
    port->commit();
    EXPECT_EQ(test::noteBeside(*port).value_or(QString()).toStdString(), ui::FormModel::kNotANumber);
    const QSize withWord = dialog->size();
    port->selectAll();
    QTest::keyClicks(port, "70000");
    port->commit();
    EXPECT_FALSE(test::noteBeside(*port));
    EXPECT_FALSE(status->text().isEmpty());
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, "127.0.0.1");
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_TRUE(waitProcessing([&] { return dialog->size() == opened; }))
        << dialog->width() << "x" << dialog->height() << ", opened " << opened.width() << "x" << opened.height()
        << ", with the word " << withWord.width() << "x" << withWord.height();

    EXPECT_EQ(program.network().getSettingsVersion(), version) << "the links were not made again";
    const NetworkSettings settings = program.network().getSettings();
    EXPECT_EQ(settings.sonarCommand.port, first.commandPort());
    EXPECT_EQ(settings.sonarData.hostName, "127.0.0.1");
    EXPECT_TRUE(first.connected(standin::SonarPort::Command));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// "Quorvane Apps" and "S&ystem Time Set" open their dialogs; allowing the clock to be set
// without the right to do so shows why and keeps the box checked.
TEST_F(AlertsReadoutsProgramTest, AppsAndTimeDialogsOpenByTheirCommands) {
    test::RefusingClockSetter refusing;
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", "[Message]\nEnableNetworkIO=0\n[General]\nTimeSetAllowed=0\n" +
                                            test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();

    ASSERT_TRUE(frame.triggerCommand(cmd::kApps));
    auto* apps = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigTarget2));
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->windowTitle(), "Quorvane Apps");
    EXPECT_TRUE(apps->control(appsctl::kTargetLogging)->isVisible());
    EXPECT_TRUE(apps->control(appsctl::kCoverageMapping)->isVisible());

    ASSERT_TRUE(frame.triggerCommand(cmd::kSystemTimeSet));
    auto* time = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ConfigTimeSet));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->windowTitle(), "Configure System Time Setting");
    auto* allow = qobject_cast<QAbstractButton*>(time->control(timectl::kAllowSetClock));
    ASSERT_NE(allow, nullptr);
    if (allow->isChecked()) allow->click();
    allow->click();
    EXPECT_TRUE(allow->isChecked());
    ASSERT_TRUE(waitProcessing([&] {
        auto* status = qobject_cast<QLabel*>(time->control(timectl::kStatus));
        return status && status->text() == "Cannot set computer time. Try running as administrator.";
    }));
    EXPECT_TRUE(allow->isChecked()) << "the box stays checked";

    ASSERT_TRUE(frame.triggerCommand(cmd::kApps));
    ASSERT_TRUE(frame.triggerCommand(cmd::kSystemTimeSet));
    EXPECT_FALSE(frame.children().isOpen(ChildRow::ConfigTarget2));
    EXPECT_FALSE(frame.children().isOpen(ChildRow::ConfigTimeSet));
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
