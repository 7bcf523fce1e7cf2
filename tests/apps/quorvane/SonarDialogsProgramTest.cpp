// The sonar configuration dialogs in the whole program, in-process against the sonar stand-in
// on the demo's type 75 (a survey-mode model): the installed survey mode chosen and confirmed
// through the modal runner reaches the sonar after every subsystem stopped pinging; the ports
// dialog lists the sonar's ports and sends a changed parser; the heave check and a one-PPS
// radio reach the sonar. A termination signal while the confirmation is open waits for the
// handler that opened it, and an answer given after it counts as kept.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <csignal>
#include <memory>
#include <optional>
#include <set>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/settings/IniStore.h"
#include "core/sonarif/SonarIF.h"
#include "dialogs/sonar/SonarConfigSelection.h"
#include "dialogs/sonar/SonarHeaveInversion.h"
#include "dialogs/sonar/SonarOnePPS.h"
#include "dialogs/sonar/SonarSerialConfigurationDialog.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "platform/ModalLoops.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/StandinLinks.h"
#include "ui/ModalRunner.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

class SonarDialogsProgramTest : public test::InFolderTest {
protected:
    void TearDown() override {
        // The program goes in its folder, before the stand-in it talks to.
        program_.reset();
        sonar_.reset();
        InFolderTest::TearDown();
    }
    // The four-frequency survey sonar with two survey modes (the first in use) and three ports.
    static standin::SonarStandinOptions surveySonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        options.model.arrayChoices = {"Survey Mode Coastal", "Survey Mode Deep"};
        options.model.activeArrayChoice = 0;
        options.model.serialPorts = {
            {.channel = 1, .state = 4, .port = 1, .baud = 9600, .flags = 0x10, .kind = 1},
            {.channel = 2, .state = 9, .port = 2, .baud = 4800, .flags = 0x10, .kind = 2},
            {.channel = 3, .state = 0, .port = 4001, .flags = 0x10, .kind = 4, .address = {10, 0, 0, 5}},
        };
        return options;
    }
    void writeSettings(const standin::SonarStandin& sonar) {
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg",
                  test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" +
                      // A pulse the sonar offers: without one the sub-bottom may not transmit.
                      "[SBSonar0]\nPulse=CW 100 kHz\n" + test::topsidePortsAnyFree());
    }
    // The row's window, opened by its command and refreshed by the frame until `ready`.
    static ui::ModelessConfigDialog* open(CMainFrame& frame, int command, ChildRow row,
                                          const std::function<bool(ui::ModelessConfigDialog&)>& ready) {
        EXPECT_TRUE(frame.commands().trigger(command));
        auto* window = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(row));
        if (!window) return nullptr;
        if (!waitProcessing([&] { return ready(*window); })) return nullptr;
        return window;
    }
    static bool isPingOff(const standin::ReceivedMessage& m) {
        const auto body = m.body();
        return m.type() == PingEnableMessage && m.commandType() == CommandSet && body.size() >= 4 && body[0] == 0 &&
               body[1] == 0 && body[2] == 0 && body[3] == 0;
    }
    // The stand-in and the program on type 75 with the scripted modal runner, waited for until
    // the program has the sonar's choices, ports and pulses, with every slot pinging.
    void startConnected(const standin::SonarStandinOptions& options) {
        sonar_ = std::make_unique<standin::SonarStandin>(options);
        ASSERT_TRUE(sonar_->start());
        writeSettings(*sonar_);
        program_ = std::make_unique<Program>(ProgramOptions{.modalRunner = &runner});
        program_->setShutdownWait([](int64_t) {});
        ASSERT_EQ(program_->start({}).result, startup::StartupResult::Run);
        Program& program = *program_;
        const standin::SonarStandin& sonar = *sonar_;
        SonarIF& facade = *program.sonar();
        ASSERT_TRUE(waitProcessing([&] {
            return program.sonar()->getArrayChoiceCount() == 2 && program.systemInfo()->store().live() != nullptr &&
                   program.mainFrame()->transmitControlsFlag() != 0;  // the sonar's pulse list holds the configured pulse
        }));
        for (int slot = 0; slot < facade.getSubsystemCount(); ++slot) {
            facade.changeSlot(slot, [&](SubsystemConfig& c) {
                c.EnableControl = 1;
                c.SonarOn = 1;
            });
        }
        ASSERT_TRUE(waitProcessing([&] {
            const standin::SonarModel m = sonar.model();
            return m.pingOn(0) && m.pingOn(20) && m.pingOn(21) && m.pingOn(22);
        }));
    }

    ui::ScriptedModalRunner runner;
    std::unique_ptr<standin::SonarStandin> sonar_;
    std::unique_ptr<Program> program_;
};

TEST_F(SonarDialogsProgramTest, SurveyModeSwitchPortsAndHeaveReachTheSonar) {
    ASSERT_NO_FATAL_FAILURE(startConnected(surveySonar()));
    standin::SonarStandin& sonar = *sonar_;
    Program& program = *program_;
    CMainFrame& frame = *program.mainFrame();

    // "Hydrophone &Selection" lists both survey modes, the one in use selected.
    ui::ModelessConfigDialog* selection =
        open(frame, cmd::kHydrophoneSelection, ChildRow::SonarConfigSelection,
             [](ui::ModelessConfigDialog& w) { return w.model().find(SonarConfigSelection::kChoices)->items.size() == 2; });
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->windowTitle(), "Select Installed Survey Mode");
    const ui::FormControl& choices = *selection->model().find(SonarConfigSelection::kChoices);
    EXPECT_EQ(choices.items, (std::vector<std::string>{"Survey Mode Coastal", "Survey Mode Deep"}));
    EXPECT_EQ(choices.value, 0);

    // The operator picks the other mode and confirms with "Switch Survey Mode".
    sonar.clearReceived();
    std::string confirmText;
    // While the operator reads the confirmation, a settings write reaches the disk at once: the
    // handler's settings pass does not hold it in memory until the answer.
    const std::string probe = tmp.file("probe.ini");
    std::string probeOnDisk;
    runner.answer([&](QDialog& dialog) {
        settings::IniStore::global().write(probe, "Probe", "Written", "1");
        probeOnDisk = test::TempDir::read(probe);
        confirmText = dialog.findChild<QWidget*>("1899")->property("text").toString().toStdString();
        auto* button = dialog.findChild<QAbstractButton*>("1033");
        EXPECT_EQ(button->text(), "Switch Survey Mode");
        button->click();
        return dialog.result();
    });
    auto* combo = qobject_cast<QComboBox*>(selection->control(SonarConfigSelection::kChoices));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(runner.titles(), std::vector<std::string>{"Configure Survey Mode"});
    EXPECT_EQ(confirmText.rfind("Changing Survey Mode will cause Sonar to restart", 0), 0u);
    EXPECT_NE(probeOnDisk.find("Written=1"), std::string::npos) << "held in memory while the confirmation was open";
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().activeArrayChoice() == 1; }));
    // Every slot's ping-off came before the selection.
    std::set<int> stopped;
    bool selected = false;
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command)) {
        if (isPingOff(m)) {
            EXPECT_FALSE(selected) << "ping-off after the selection";
            stopped.insert(m.bytes[7]);
        }
        if (m.type() == ArraySelectMessage) selected = true;
    }
    EXPECT_TRUE(selected);
    EXPECT_EQ(stopped, (std::set<int>{0, 20, 21, 22}));
    // "Done" waits for the sonar's new list before the selection counts as settled.
    selection->control(1)->setFocus();
    qobject_cast<QAbstractButton*>(selection->control(1))->click();
    EXPECT_TRUE(frame.state().hydrophoneSelectionConfirmed);

    // "&Ports" lists the three ports; a parser chosen for the second reaches the sonar.
    ui::ModelessConfigDialog* ports =
        open(frame, cmd::kSonarPorts, ChildRow::SonarSerialConfiguration, [](ui::ModelessConfigDialog& w) {
            return static_cast<SonarSerialConfigurationDialog&>(w.model()).portCount() == 3;
        });
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->windowTitle(), "Configure Sonar Ports");
    EXPECT_EQ(ports->model().find(kSonarPortIds[2].portText)->text, "10.0.0.5 - 4001");
    auto* parser = qobject_cast<QComboBox*>(ports->control(kSonarPortIds[1].parser));
    ASSERT_NE(parser, nullptr);
    ASSERT_EQ(parser->currentIndex(), 8);  // parser 9
    parser->setCurrentIndex(12);
    emit parser->activated(12);
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().options().serialPorts[1].state == 13; }));
    EXPECT_EQ(sonar.model().options().serialPorts[1].baud, 4800) << "the rest of the record as the sonar sent it";
    EXPECT_EQ(sonar.model().options().serialPorts[0].state, 4);

    // "&Heave Sensor": the check reaches the sonar, which reports it back.
    ui::ModelessConfigDialog* heave =
        open(frame, cmd::kHeaveSensor, ChildRow::SonarHeaveInversion, [](ui::ModelessConfigDialog& w) {
            return w.model().find(SonarHeaveInversion::kInvert)->visible;
        });
    ASSERT_NE(heave, nullptr);
    sonar.clearReceived();
    qobject_cast<QAbstractButton*>(heave->control(SonarHeaveInversion::kInvert))->click();
    ASSERT_TRUE(waitProcessing([&] { return program.sonar()->getHeaveInversion() == 1; }));
    EXPECT_EQ(sonar.model().heaveInversion(), 1);
    std::vector<int> heaveCommands;
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command))
        if (m.type() == HeaveInversionMessage) heaveCommands.push_back(m.commandType());
    EXPECT_EQ(heaveCommands, (std::vector<int>{CommandSet, CommandGet}));

    // "&One PPS": a radio's edge reaches the sonar.
    ui::ModelessConfigDialog* pps = open(frame, cmd::kOnePps, ChildRow::SonarOnePPS, [](ui::ModelessConfigDialog& w) {
        return w.model().find(SonarOnePPS::kDisabled)->visible;
    });
    ASSERT_NE(pps, nullptr);
    qobject_cast<QAbstractButton*>(pps->control(SonarOnePPS::kDisabled))->click();
    ASSERT_TRUE(waitProcessing([&] { return program.sonar()->getOnePpsEdge() == 0; }));
    EXPECT_EQ(sonar.model().onePpsEdge(), 0);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// An older sonar that leaves the heave question unanswered; SIGTERM while the survey-mode
// confirmation is open.
TEST_F(SonarDialogsProgramTest, ExitWhileTheConfirmationIsOpenWaitsForItsHandler) {
    standin::SonarStandinOptions options = surveySonar();
    options.model.heaveAndOnePpsAnswered = false;
    ASSERT_NO_FATAL_FAILURE(startConnected(options));
    standin::SonarStandin& sonar = *sonar_;
    Program& program = *program_;
    CMainFrame& frame = *program.mainFrame();

    ui::ModelessConfigDialog* heave =
        open(frame, cmd::kHeaveSensor, ChildRow::SonarHeaveInversion, [](ui::ModelessConfigDialog& w) {
            return w.model().find(kSonarOptionStatus)->text == kSonarUpgradeRequired;
        });
    ASSERT_NE(heave, nullptr);
    EXPECT_FALSE(heave->model().find(SonarHeaveInversion::kInvert)->visible);

    ui::ModelessConfigDialog* selection =
        open(frame, cmd::kHydrophoneSelection, ChildRow::SonarConfigSelection,
             [](ui::ModelessConfigDialog& w) { return w.model().find(SonarConfigSelection::kChoices)->items.size() == 2; });
    ASSERT_NE(selection, nullptr);
    sonar.clearReceived();
    bool exitAsked = false;
    bool exitedInside = true;
    runner.answer([&](QDialog&) {
        // The exit asks every open loop to end; this probe stands beside the confirmation's own.
        platform::ModalLoops::Scope probe([&] { exitAsked = true; });
        std::raise(SIGTERM);
        waitProcessing([&] { return exitAsked || program.exited(); });
        exitedInside = program.exited();
        // The operator's "Switch" arrives after the exit asked: it counts as kept.
        return static_cast<int>(QDialog::Accepted);
    });
    auto* combo = qobject_cast<QComboBox*>(selection->control(SonarConfigSelection::kChoices));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_TRUE(exitAsked);
    EXPECT_FALSE(exitedInside) << "the exit ran under the handler that opened the confirmation";
    EXPECT_EQ(static_cast<SonarConfigSelection&>(selection->model()).activeChoice(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    ASSERT_TRUE(waitProcessing([&] { return program.exited(); }));
    EXPECT_EQ(sonar.receivedCount(standin::SonarPort::Command, ArraySelectMessage), 0u);
    EXPECT_EQ(sonar.model().activeArrayChoice(), 0);
}

// "Hydrophone &Selection" opens on the sonar's own choices showing the one in use, without
// the operator opening the list: the stand-in's sonar as the demo runs it (no choice named in
// use by the test, so the sonar's own), and a sonar that marks none in use, for which the box
// says so rather than stand blank.
TEST_F(SonarDialogsProgramTest, TheSelectionShowsTheChoiceInUseWhenItOpens) {
    struct Row {
        std::optional<int> active;  // none: the stand-in's own
        const char* shown;
    };
    const Row rows[] = {{std::nullopt, "Standard array"}, {1, "Wide array"}, {-1, "None marked in use by the sonar"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        standin::SonarStandinOptions options = surveySonar();
        options.model.arrayChoices = standin::SonarModelOptions{}.arrayChoices;
        options.model.activeArrayChoice =
            row.active ? *row.active : standin::SonarModelOptions{}.activeArrayChoice;
        ASSERT_NO_FATAL_FAILURE(startConnected(options));
        ui::ModelessConfigDialog* selection = open(
            *program_->mainFrame(), cmd::kHydrophoneSelection, ChildRow::SonarConfigSelection,
            [](ui::ModelessConfigDialog& w) { return w.model().find(SonarConfigSelection::kChoices)->items.size() == 2; });
        ASSERT_NE(selection, nullptr);
        auto* combo = qobject_cast<QComboBox*>(selection->control(SonarConfigSelection::kChoices));
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isVisible());
        // What the closed box shows: the item selected, else the words for none.
        const QString shown = combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
        EXPECT_EQ(shown.toStdString(), row.shown);
        program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
        sonar_.reset();
    }
}

}  // namespace
}  // namespace qv
