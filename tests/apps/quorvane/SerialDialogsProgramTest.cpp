// The serial port and NMEA navigation dialogs in the running program, on the demo's type
// against the sonar stand-in, its COM ports pseudo-terminals: "&Serial Ports" opens
// ConfigSerialC, where choosing COM2 for the primary navigation input and ticking its enable
// makes the program's navigation reader open it; the lines of a recorded log written there
// show in the list of "&NMEA Navigation"; and "Navigation O&utputs" starts the 2P3 altitude
// line on the port chosen there at the next display tick.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QListWidget>
#include <fstream>

#include "apps/quorvane/Program.h"
#include "common/messages/SubsystemNumbers.h"
#include "common/serial/SerialDevicePath.h"
#include "dialogs/serial/ConfigSerialPorts.h"
#include "dialogs/serial/NavigationDialogs.h"
#include "mainframe/CMainFrame.h"
#include "platform/Clock.h"
#include "mainframe/CommandIds.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

constexpr int kSystemType = 75;
constexpr uint32_t kSonarType = 42;  // what type 75 takes

class SerialDialogsProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        ASSERT_TRUE(sonar.start());
    }
    void TearDown() override {
        if (program && !program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
        program.reset();
        setSerialDevicePrefix("");
        InFolderTest::TearDown();
    }
    void start(const std::string& settings) {
        const std::string startupFile = test::writeProgramFiles(
            tmp.path().string(), kSystemType,
            test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[SerialPorts]\nDevicePrefix=" +
                test::PseudoTerminalPort::prefixFor(tmp.path()) + "\n" + settings);
        program = std::make_unique<Program>(ProgramOptions{.startupFile = startupFile});
        program->setShutdownWait([](int64_t) {});
        ASSERT_EQ(program->start({}).result, startup::StartupResult::Run);
        frame = program->mainFrame();
        ASSERT_NE(frame, nullptr);
    }
    // Handles the program's events and pings until cond holds.
    bool pingUntil(const std::function<bool()>& cond) {
        return waitProcessing([&] {
            pinger.step(platform::clock().wallUnixMs() - startMs);
            return cond();
        });
    }
    // The operator's choice of an item, and a click on a check box.
    static void choose(ui::ModelessConfigDialog& dialog, int id, int index) {
        auto* list = qobject_cast<QComboBox*>(dialog.control(id));
        ASSERT_NE(list, nullptr) << id;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static void tick(ui::ModelessConfigDialog& dialog, int id) {
        auto* check = qobject_cast<QAbstractButton*>(dialog.control(id));
        ASSERT_NE(check, nullptr) << id;
        check->click();
    }
    ui::ModelessConfigDialog* dialog(ChildRow row) {
        return dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(row));
    }

    standin::SonarStandin sonar{{.model = {.sonarType = kSonarType}}};
    const standin::SeafloorScene seafloor{standin::SceneSettings{}};
    standin::ScenePinger pinger{seafloor, [this](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); }};
    const int64_t startMs = platform::clock().wallUnixMs();
    std::unique_ptr<Program> program;
    CMainFrame* frame = nullptr;
};

TEST_F(SerialDialogsProgramTest, SerialPortsChoosesTheNavigationPortWhoseLinesShowInNmeaNavigation) {
    test::PseudoTerminalPort com1(tmp.path(), 1), com2(tmp.path(), 2);
    ASSERT_NO_FATAL_FAILURE(start(""));
    ASSERT_TRUE(frame->triggerCommand(cmd::kSerialPorts));
    ui::ModelessConfigDialog* serial = dialog(ChildRow::ConfigSerialC);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->windowTitle(), "Configure Serial Ports");
    ASSERT_TRUE(waitProcessing([&] { return serial->model().find(1243)->items.size() == 3; }));
    EXPECT_EQ(serial->model().find(1243)->items, (std::vector<std::string>{"OFF", "COM1", "COM2"}));

    NavigationInput& navigation = program->navigation()->input();
    EXPECT_FALSE(navigation.portOpen(0));
    choose(*serial, 1243, 2);  // COM2
    tick(*serial, 1244);
    const NavPortEntry nav0 = navigation.getSettings().ports[0];
    EXPECT_EQ(nav0.port, 2);
    EXPECT_EQ(nav0.enable, 1);
    ASSERT_TRUE(waitProcessing([&] { return navigation.portOpen(0); }));

    ASSERT_TRUE(frame->triggerCommand(cmd::kNmeaNavigation));
    ui::ModelessConfigDialog* nav = dialog(ChildRow::ConfigNav);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->windowTitle(), "Configure NMEA Navigation Input");
    std::vector<std::string> sentences;
    std::ifstream log(std::string(QV_TEST_DATA_DIR) + "/nmea/sounder.log");
    for (std::string line; std::getline(log, line);)
        if (line.starts_with("$ECGLL")) sentences.push_back(line.substr(0, line.find_last_not_of("\r\n") + 1));
    ASSERT_FALSE(sentences.empty());
    // One line every 100 ms, as a navigation receiver sends them.
    size_t next = 0;
    int64_t sentAt = 0;
    ASSERT_TRUE(waitProcessing([&] {
        if (const int64_t t = platform::clock().monotonicMs(); t - sentAt >= 100) {
            com2.send(sentences[next++ % sentences.size()] + "\r\n");
            sentAt = t;
        }
        const std::vector<std::string>& lines = nav->model().find(ConfigNav::kLines)->items;
        return !lines.empty() && lines.front().starts_with("OK:$ECGLL");
    }));
    // The window shows the list open, newest first.
    auto* shown = qobject_cast<QListWidget*>(nav->control(ConfigNav::kLines));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return shown->count() > 0 && shown->item(0)->text().startsWith("OK:$ECGLL"); }));

    // The same command closes it again.
    ASSERT_TRUE(frame->triggerCommand(cmd::kSerialPorts));
    EXPECT_FALSE(frame->children().isOpen(ChildRow::ConfigSerialC));
}

// A configured port that is not present shows "OFF"; closing its list's popup or leaving the
// list keeps the port and its enable, and the navigation input is not written.
TEST_F(SerialDialogsProgramTest, APortThatIsNotPresentStaysWhenTheOperatorLeavesItsList) {
    test::PseudoTerminalPort com1(tmp.path(), 1);
    ASSERT_NO_FATAL_FAILURE(start(""));
    NavigationInput& navigation = program->navigation()->input();
    navigation.updateSettings([](NavSettings& s) { s.ports[0] = {.baud = 4800, .port = 5, .enable = 1}; });
    const int32_t writes = navigation.getSettings().blockChangeCount;
    ASSERT_TRUE(frame->triggerCommand(cmd::kSerialPorts));
    ui::ModelessConfigDialog* serial = dialog(ChildRow::ConfigSerialC);
    ASSERT_NE(serial, nullptr);
    auto* list = qobject_cast<QComboBox*>(serial->control(1243));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return list->count() == 2 && list->currentText() == "OFF"; }));

    list->showPopup();
    list->hidePopup();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(list, &out);
    const NavPortEntry nav0 = navigation.getSettings().ports[0];
    EXPECT_EQ(nav0.port, 5);
    EXPECT_EQ(nav0.enable, 1);
    EXPECT_EQ(navigation.getSettings().blockChangeCount, writes);

    choose(*serial, 1243, 1);  // COM1: a choice still writes
    EXPECT_EQ(navigation.getSettings().ports[0].port, 1);
}

TEST_F(SerialDialogsProgramTest, NavigationOutputsStartsTheAltitudeLineOnTheChosenPort) {
    // The output starts on COM4 (an output started "OFF" has no writer until the next start).
    test::PseudoTerminalPort com3(tmp.path(), 3), com4(tmp.path(), 4);
    ASSERT_NO_FATAL_FAILURE(start("[OUTPUTSERIAL0]\nport=4\n"));
    ASSERT_TRUE(frame->triggerCommand(cmd::kNavigationOutputs));
    ui::ModelessConfigDialog* out = dialog(ChildRow::ConfigNavOut);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->windowTitle(), "Configure NMEA Navigation Output");
    ASSERT_TRUE(waitProcessing([&] { return out->model().find(ConfigNavOut::kPort)->items.size() == 3; }));
    EXPECT_EQ(out->model().find(ConfigNavOut::kPort)->value, 2);  // COM4
    choose(*out, ConfigNavOut::kPort, 1);  // COM3
    EXPECT_EQ(program->serialOutput().getPort(0), 3);
    tick(*out, ConfigNavOut::kAltitude2);
    EXPECT_EQ(program->general().altitudeOutput2.load(), 1);

    pinger.setPinging(SubsystemSideScan0, true, 100);
    std::string written;
    ASSERT_TRUE(pingUntil([&] {
        written += com3.receive(0);
        return written.find("m\r\n") != std::string::npos;
    })) << written;
    EXPECT_EQ(written.find('$'), std::string::npos) << written;  // only the 2P3 line is on
}

// Every class in its window: each box with its tool tip, the Halvern group hidden on
// ConfigSerialC while the monitoring is off; a picture of each for the eye.
TEST_F(SerialDialogsProgramTest, EveryClassShowsItsBoxesWithTheirToolTips) {
    ASSERT_NO_FATAL_FAILURE(start(""));
    for (const SerialDialogSpec& spec : serialDialogSpecs()) {
        ASSERT_TRUE(frame->children().toggle(spec.row)) << spec.className;
        ui::ModelessConfigDialog* d = dialog(spec.row);
        ASSERT_NE(d, nullptr) << spec.className;
        EXPECT_EQ(d->objectName().toStdString(), spec.className);
        d->refresh();
        for (const ui::ToolTipText& tip : spec.toolTips) {
            ASSERT_NE(d->control(tip.id), nullptr) << spec.className << " id " << tip.id;
            EXPECT_EQ(d->control(tip.id)->toolTip().toStdString(), tip.text) << spec.className;
        }
        if (spec.halvernConditional) {
            EXPECT_TRUE(d->control(kHalvernGroupId)->isHidden());
        }
        d->adjustSize();
        EXPECT_TRUE(d->grab().save(
            QString::fromStdString((test::testOutputDir() / (std::string(spec.className) + ".png")).string())));
        EXPECT_FALSE(frame->children().toggle(spec.row));
    }
    for (auto [row, name] : {std::pair{ChildRow::ConfigNav, "configNav"}, std::pair{ChildRow::ConfigNavOut, "configNavOut"}}) {
        ASSERT_TRUE(frame->children().toggle(row)) << name;
        ui::ModelessConfigDialog* d = dialog(row);
        ASSERT_NE(d, nullptr) << name;
        d->refresh();
        d->adjustSize();
        EXPECT_TRUE(d->grab().save(QString::fromStdString((test::testOutputDir() / (std::string(name) + ".png")).string())));
    }
}

}  // namespace
}  // namespace qv
