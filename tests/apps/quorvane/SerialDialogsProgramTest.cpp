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
#include <QLayout>
#include <QListWidget>
#include <array>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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
    // One row per line: the line ends the receiver sent are not shown as blank rows between them.
    for (int i = 0; i < shown->count(); ++i) {
        const QString text = shown->item(i)->text();
        EXPECT_FALSE(text.contains('\n') || text.contains('\r')) << text.toStdString();
    }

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

// Each class's boxes and their tool tips, as the family's tables give them.
struct ClassTips {
    ChildRow row;
    const char* className;
    std::vector<std::pair<int, std::string>> tips;
    bool halvernConditional = false;
};

std::vector<std::pair<int, std::string>> bridgeTips(std::initializer_list<std::array<int, 3>> bridges) {
    std::vector<std::pair<int, std::string>> tips;
    for (const auto& [port, baud, logical] : bridges) {
        tips.emplace_back(port, "Output port for data on the specified Logical port");
        tips.emplace_back(baud, "Baud rate for the Output port");
        tips.emplace_back(logical, "Sonar Logical port to output");
    }
    return tips;
}

std::vector<ClassTips> serialClassTips() {
    using Tips = std::vector<std::pair<int, std::string>>;
    const Tips done{{1, "Close this dialog"}};
    const Tips navigation{{1242, "Baud rate for primary Navigation input"},
                          {1243, "Primary Navigation input port"},
                          {1245, "Baud rate for Navigation input"},
                          {1246, "Navigation input port"}};
    const Tips navigationChecks{{1244, "Primary Navigation Input active when checked"},
                                {1247, "Secondary Navigation Input active when checked"}};
    const Tips cableCounter{{1254, "Baud rate for Cable Counter input"}, {1255, "Cable Counter input port"}};
    const Tips kp{{1256, "Baud rate for Kilometer of Pipe input"}, {1264, "Kilometer of Pipe input port"}};
    const Tips timeOnly{{1265, "Baud rate for Time only input"},
                        {1273, "Time only input port (ignores everything but time)"}};
    const Tips halvern{{1249, "Halvern monitoring port"}};
    const Tips usbl{{1686, "USBL position input port"}, {1687, "Baud rate for USBL position input"}};
    auto join = [](std::initializer_list<Tips> parts) {
        Tips all;
        for (const Tips& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    return {
        {ChildRow::ConfigSerial, "ConfigSerial",
         join({done, navigation, navigationChecks, cableCounter, kp, timeOnly, halvern,
               bridgeTips({{1258, 1257, 1259}, {1314, 1300, 1267}})})},
        {ChildRow::ConfigSerialC, "ConfigSerialC",
         join({done, navigation, navigationChecks, cableCounter, kp, timeOnly, halvern,
               bridgeTips({{1258, 1257, 1259},
                           {1261, 1260, 1262},
                           {1314, 1300, 1267},
                           {1263, 1301, 1268},
                           {1270, 1272, 1269},
                           {1266, 1271, 1371}})}),
         true},
        {ChildRow::ConfigSerialD, "ConfigSerialD",
         join({done, timeOnly, usbl,
               bridgeTips({{1258, 1257, 1259}, {1261, 1260, 1262}, {1314, 1300, 1267}, {1263, 1301, 1268}})})},
        {ChildRow::ConfigSerialF, "ConfigSerialF", join({done, navigation, cableCounter, kp})},
        {ChildRow::ConfigSerialNerrin, "ConfigSerialNerrin",
         join({done,
               {{1242, "Baud rate for primary Navigation input"}, {1243, "Navigation input port"}},
               cableCounter})},
    };
}

// Every class in its window: each box with its tool tip, the Halvern group hidden on
// ConfigSerialC while the monitoring is off; a picture of each for the eye.
TEST_F(SerialDialogsProgramTest, EveryClassShowsItsBoxesWithTheirToolTips) {
    ASSERT_NO_FATAL_FAILURE(start(""));
    for (const ClassTips& expected : serialClassTips()) {
        ASSERT_TRUE(frame->children().toggle(expected.row)) << expected.className;
        ui::ModelessConfigDialog* d = dialog(expected.row);
        ASSERT_NE(d, nullptr) << expected.className;
        EXPECT_EQ(d->objectName().toStdString(), expected.className);
        d->refresh();
        for (const auto& [id, text] : expected.tips) {
            ASSERT_NE(d->control(id), nullptr) << expected.className << " id " << id;
            EXPECT_EQ(d->control(id)->toolTip().toStdString(), text) << expected.className << " id " << id;
        }
        if (expected.halvernConditional) {
            EXPECT_TRUE(d->control(kHalvernGroupId)->isHidden());
        }
        d->adjustSize();
        // Nothing above the first group (its frame, or the row holder of a group without a
        // title): it starts at the window's top margin, with no empty band over it.
        const SerialDialogSpec* spec = nullptr;
        for (const SerialDialogSpec& s : serialDialogSpecs())
            if (s.row == expected.row) spec = &s;
        ASSERT_NE(spec, nullptr) << expected.className;
        const QWidget* firstGroup = d->control(spec->groups.front().portId)->parentWidget();
        ASSERT_NE(firstGroup, nullptr) << expected.className;
        EXPECT_LE(firstGroup->mapTo(d, QPoint(0, 0)).y(), d->layout()->contentsMargins().top()) << expected.className;
        EXPECT_TRUE(d->grab().save(
            QString::fromStdString((test::testOutputDir() / (std::string(expected.className) + ".png")).string())));
        EXPECT_FALSE(frame->children().toggle(expected.row));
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
