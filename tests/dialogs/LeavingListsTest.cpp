// The lists that report their selection when the operator leaves them, in their windows: each
// shows an item that only stands in for a stored value it cannot show (a port that is not
// present, a level below full, a parser or trigger master without an item, a mode the alternate
// pulse hides). Opening and closing the popup without a choice, and the focus leaving the list,
// keep the stored value and send nothing; choosing an item still writes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dialogs/calibration/SB_MP_Config.h"
#include "dialogs/serial/ConfigSerialPorts.h"
#include "dialogs/serial/SerialDialogTable.h"
#include "dialogs/sonar/AdvancedSonarControls.h"
#include "dialogs/sonar/SonarSerialConfigurationDialog.h"
#include "dialogs/sonar/TriggerConfiguration.h"
#include "display/multiping/MultipingSettings.h"
#include "tests/dialogs/serial/SerialDialogFixture.h"
#include "tests/dialogs/sonar/FakeSonarOptions.h"
#include "tests/dialogs/sonar/SonarDialogFixture.h"
#include "tests/display/multiping/MultipingFixture.h"
#include "tests/pages/PageFakes.h"

// After the fakes: the toolkit's keywords would take one of their member names.
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>

#include "tests/dialogs/InFrame.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

using Dialog = std::unique_ptr<ui::ModelessConfigDialog>;

// The sonar's dialogs on the recorded sonar facade, with what the serial ports dialog and the
// sub-bottom multi-ping dialog stand on beside it.
class LeavingListsTest : public test::SonarDialogFixture {
protected:
    void SetUp() override {
        setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
        basics.general.start();
        navigation.loadSettings();
        systemInfo.start();
    }
    void TearDown() override { setSerialDevicePrefix(""); }

    // Every command the sonar facade received since the test began.
    size_t commandsSent() {
        for (test::RecordedCommand& c : sink.take()) commands.push_back(std::move(c));
        return commands.size();
    }

    struct Case {
        std::string name;
        int list;
        std::function<Dialog()> open;
        std::function<std::string()> stored;  // the value the list stands for, as stored
        std::function<size_t()> writes;       // what was sent or written so far
        std::string shown;                    // the item the list shows for it
        int chosen;                           // an item the operator chooses
        std::string storedAfterChoice;
    };

    std::vector<Case> cases() {
        return {
            {.name = "level below full",
             .list = 1097,
             .open =
                 [this] {
                     useType(41);
                     changeSlot(2,
                                [](SubsystemConfig& s) { s.PulsePower[0] = s.PulsePower[1] = 99; });
                     sonar->heartbeat();
                     commandsSent();
                     const AdvancedSonarSpec& spec = advancedSonarSpec(AdvancedControls::Ulvain);
                     return test::inFrame(std::make_unique<AdvancedSonarControls>(spec, services()),
                                          advancedSonarLayout(spec), "Advanced Sonar Controls");
                 },
             .stored = [this] { return std::to_string(static_cast<int>(slot(2).PulsePower[0])); },
             .writes = [this] { return commandsSent(); },
             .shown = " OFF",
             .chosen = 0,
             .storedAfterChoice = "100"},
            {.name = "trigger master without an item",
             .list = couplingConfigurationAuto::kMaster,
             .open =
                 [this] {
                     useType(66);
                     TriggerSelection s = sonar->getSelectedSubsystem();
                     s.TriggerMaster = 0;
                     sonar->setSelectedSubsystem(s);
                     commandsSent();
                     return test::inFrame(std::make_unique<couplingConfigurationAuto>(services()),
                                          triggerConfigurationLayout(), "Configure Triggers");
                 },
             .stored =
                 [this] { return std::to_string(sonar->getSelectedSubsystem().TriggerMaster); },
             .writes = [this] { return commandsSent(); },
             .shown = " SideScan Low",
             .chosen = 0,
             .storedAfterChoice = "22"},
            {.name = "parser without an item",
             .list = kSonarPortIds[0].parser,
             .open =
                 [this] {
                     options.setInfoBody(test::infoBody({{.channel = 6, .port = 2, .parser = 27}}));
                     auto model = std::make_unique<SonarSerialConfigurationDialog>(options);
                     ports = model.get();
                     return test::inFrame(std::move(model), sonarSerialConfigurationLayout(),
                                          "Ports");
                 },
             .stored = [this] { return std::to_string(ports->port(0).parser()); },
             .writes = [this] { return options.sent.size(); },
             .shown = "None",
             .chosen = 12,
             .storedAfterChoice = "13"},
            {.name = "navigation port not present",
             .list = 1246,
             .open =
                 [this] {
                     navigation.updateSettings([](NavSettings& s) {
                         s.ports[1] = {.baud = 9600, .port = 5, .enable = 1};
                     });
                     const SerialDialogSpec& spec = *serialDialogSpec(SerialPortsDialog::SerialF);
                     return test::inFrame(
                         std::make_unique<ConfigSerialPorts>(
                             spec, SerialDialogServices{navigation,
                                                        basics.general,
                                                        systemInfo,
                                                        bridges,
                                                        {},
                                                        [] {
                                                            return std::vector<int>{1, 2, 3};
                                                        }}),
                         serialDialogLayout(spec), "Configure Serial Ports");
                 },
             .stored =
                 [this] {
                     const NavPortEntry e = navigation.getSettings().ports[1];
                     return "port " + std::to_string(e.port) + " enable " +
                            std::to_string(e.enable);
                 },
             .writes =
                 [this] { return static_cast<size_t>(navigation.getSettings().blockChangeCount); },
             .shown = "OFF",
             .chosen = 2,
             .storedAfterChoice = "port 2 enable 1"},
            {.name = "multiple pings hidden by the alternate pulse",
             .list = sbmpctl::kModeList,
             .open =
                 [this] {
                     multiping.set(MultipingRecord{.Algorithm = 1});
                     SubsystemConfig& s = subBottom.slot(0);
                     setFixedText(s.AlternatePulse, "Chirp 1-4 kHz");
                     s.PulseMode = 1;
                     s.ADCDelay = 12.5f;
                     s.ADCDepth = 40;
                     return test::inFrame(std::make_unique<SB_MP_Config>(multiping, subBottom),
                                          sbMultipingLayout(), "Sub-Bottom Multi-Ping");
                 },
             .stored =
                 [this] {
                     const SubsystemConfig s = subBottom.getSubsystemConfig(0);
                     return "algorithm " + std::to_string(multiping.get().Algorithm) + " delay " +
                            std::to_string(s.ADCDelay) + " depth " + std::to_string(s.ADCDepth);
                 },
             .writes =
                 [this] {
                     return static_cast<size_t>(multiping.changeCount()) + subBottom.asks.size();
                 },
             .shown = SB_MP_Config::kDisabledItem,
             .chosen = 0,
             .storedAfterChoice = "algorithm 0 delay 0.000000 depth 0.000000"},
        };
    }

    std::vector<test::RecordedCommand> commands;
    test::FakeSonarOptions options;
    SonarSerialConfigurationDialog* ports = nullptr;
    test::ProgramBasics basics{tmp.file("settings.ini")};
    test::FakeNeighbours neighbours;
    NavigationInput navigation{neighbours, basics.app.profile()};
    SystemInfoStore systemInfo{nullptr, nullptr};
    test::RecordingBridges bridges;
    MessageProcessor bus{"displayBus"};
    test::RecordingSonar pingSonar;
    MultipingSettings multiping{basics.app, bus, pingSonar, basics.general};
    test::MemorySonar subBottom;
};

TEST_F(LeavingListsTest, leavingTheItemShownKeepsTheStoredValueAndChoosingAnItemWrites) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Dialog dialog = c.open();
        auto* list = qobject_cast<QComboBox*>(dialog->control(c.list));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->currentText().toStdString(), c.shown);
        const std::string stored = c.stored();
        const size_t writes = c.writes();

        // The popup opened and closed without a choice (Escape or a click beside it).
        list->showPopup();
        list->hidePopup();
        EXPECT_EQ(c.stored(), stored);
        EXPECT_EQ(c.writes(), writes);

        // The focus leaving the list (Tab, a click elsewhere, Done).
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(list, &out);
        EXPECT_EQ(c.stored(), stored);
        EXPECT_EQ(c.writes(), writes);
        dialog->refresh();
        EXPECT_EQ(list->currentText().toStdString(), c.shown);

        // An item chosen in the popup: the selection moves, the popup closes, the choice is told.
        list->showPopup();
        list->setCurrentIndex(c.chosen);
        list->hidePopup();
        emit list->activated(c.chosen);
        EXPECT_EQ(c.stored(), c.storedAfterChoice);
        EXPECT_GT(c.writes(), writes);
        QCoreApplication::sendEvent(list, &out);
        EXPECT_EQ(c.stored(), c.storedAfterChoice);
    }
}

}  // namespace
}  // namespace qv
