// The sonar dialogs in the whole program, in-process against the sonar stand-in: the frame's
// commands open the family member of the running type, and what the operator does there
// reaches the sonar: a transmit level, a stepped level put away with Done before its second
// passed, the gain query and the gain the sonar reports back, the responder, the trigger
// master with its coupling, and the pressure sensor's zeroing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/sonarif/SonarIF.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"
#include "tests/support/WholeTexts.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

using standin::SonarPort;

class SonarDialogsProgramTest : public test::InFolderTest {
protected:
    void start(int type, const std::string& lastUsed, standin::SonarStandinOptions options = {}) {
        sonar = std::make_unique<standin::SonarStandin>(std::move(options));
        ASSERT_TRUE(sonar->start());
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(lastUsed,
                  test::sonarLinkSections(*sonar) + "[Message]\nEnableTimeSync=0\n" + test::topsidePortsAnyFree());
        program = std::make_unique<Program>();
        program->setShutdownWait([](int64_t) {});
        ASSERT_EQ(program->start({}).result, startup::StartupResult::Run);
        frame = program->mainFrame();
        ASSERT_TRUE(waitProcessing([&] { return program->sonar()->connection() == SonarConnection::Configured; }));
    }
    void TearDown() override {
        if (program) program->exit(startup::ExitKind::DontSaveSettings);
        program.reset();
        test::InFolderTest::TearDown();
    }
    // Commands of a type (and subsystem, unless negative) the sonar received.
    size_t received(uint16_t type, int subsystem = -1, int commandType = CommandSet) const {
        size_t n = 0;
        for (const auto& m : sonar->received(SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            n += h.type == type && h.commandType == commandType && (subsystem < 0 || h.subsystem == subsystem);
        }
        return n;
    }
    // Waits until more such commands than `before` arrived.
    bool arrives(size_t before, uint16_t type, int subsystem = -1, int commandType = CommandSet) {
        return waitProcessing([&] { return received(type, subsystem, commandType) > before; });
    }
    ui::ModelessConfigDialog* open(int command, ChildRow row) {
        EXPECT_TRUE(frame->triggerCommand(command));
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(row));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        return dialog;
    }
    static void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    std::unique_ptr<standin::SonarStandin> sonar;
    std::unique_ptr<Program> program;
    CMainFrame* frame = nullptr;
};

TEST_F(SonarDialogsProgramTest, aLevelChosenInTheTesmirDialogReachesTheSonar) {
    start(27, "QuorvaneLastTesmir.Okg");
    ui::ModelessConfigDialog* dialog = open(cmd::kAdvancedControlsB, ChildRow::AdvancedTesmirControls);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "advancedTesmirControls");
    EXPECT_EQ(dialog->windowTitle(), "Advanced Sonar Controls");
    auto* level = qobject_cast<QComboBox*>(dialog->control(1098));
    ASSERT_NE(level, nullptr);
    // The frame's periodic update refreshes it: the level items, the Mode radios of this type.
    ASSERT_TRUE(waitProcessing([&] { return level->count() == 2; }));
    EXPECT_EQ(level->itemText(0), " FULL");
    EXPECT_TRUE(waitProcessing([&] { return dialog->control(1287)->isVisible(); }));
    // The pulse list is the sonar's, filled after the dialog was shown: it once showed
    // "CW 100 kHz, 1 ms" as "CW 100".
    auto* pulses = qobject_cast<QComboBox*>(dialog->control(272));
    ASSERT_NE(pulses, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return pulses->count() == 2; }));
    EXPECT_EQ(pulses->itemText(0), "CW 100 kHz, 1 ms");
    test::settleLayouts();
    EXPECT_GE(pulses->width(), test::widthForItems(*pulses));

    const int other = level->currentIndex() == 0 ? 1 : 0;
    const float expected = other == 0 ? 100.0f : 0.0f;
    const size_t before = received(PulsePowerMessage, SubsystemSideScan0);
    choose(level, other);
    EXPECT_EQ(program->sonar()->getSubsystemConfig(1).PulsePower[0], expected);
    EXPECT_TRUE(arrives(before, PulsePowerMessage, SubsystemSideScan0));

    // The command closes it again.
    ASSERT_TRUE(frame->triggerCommand(cmd::kAdvancedControlsB));
    EXPECT_EQ(frame->children().window(ChildRow::AdvancedTesmirControls), nullptr);
    // 32815 on this type opens the default member.
    open(cmd::kAdvancedControlsA, ChildRow::AdvancedSSControls);
}

TEST_F(SonarDialogsProgramTest, theGainDialogAndTheResponderReachTheSonar) {
    start(1, "QuorvaneLastOmbrel.Okg", {.model = {.sonarType = 3, .subsystems = {{0, true}, {20, true}}}});
    ui::ModelessConfigDialog* dialog = open(cmd::kAdvancedSonarControls, ChildRow::ControlDialogs);
    ASSERT_NE(dialog, nullptr);
    // Shown, it asks the sonar for its gain.
    EXPECT_TRUE(arrives(0, AdcGainMessage, SubsystemSideScan0, CommandGet));
    auto* gain = qobject_cast<ui::ValueBox*>(dialog->control(1071));
    ASSERT_NE(gain, nullptr);
    gain->setFocus();
    gain->selectAll();
    QTest::keyClicks(gain, "12.5");
    QTest::keyClick(gain, Qt::Key_Return);
    EXPECT_EQ(program->sonar()->getSubsystemConfig(1).ADCGain[0], 12.5f);
    // The sonar reports the gain set; the next queries bring it into the readout.
    auto* readout = qobject_cast<QLabel*>(dialog->control(1078));
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(waitProcessing([&] { return readout->text() == " 12.500"; }));

    // A stepped level put away with Done at once still reaches the sonar.
    const float level = program->sonar()->getSubsystemConfig(1).PulsePower[0];
    auto* arrows = qobject_cast<ui::StepArrows*>(dialog->control(259));
    ASSERT_NE(arrows, nullptr);
    const size_t levels = received(PulsePowerMessage, SubsystemSideScan0);
    (level >= 100 ? arrows->downArrow() : arrows->upArrow())->click();
    qobject_cast<QAbstractButton*>(dialog->control(1))->click();
    EXPECT_TRUE(arrives(levels, PulsePowerMessage, SubsystemSideScan0));
    EXPECT_EQ(program->sonar()->getSubsystemConfig(1).PulsePower[0], level >= 100 ? level - 1 : level + 1);

    // The responder: the trigger choice goes to the responder subsystem.
    ui::ModelessConfigDialog* responder = open(cmd::kExternalDeviceControls, ChildRow::ExternalDeviceControl);
    ASSERT_NE(responder, nullptr);
    EXPECT_EQ(responder->objectName(), "ExternalDeviceControlDialog");
    const size_t configs = received(ResponderConfigMessage, SubsystemResponder);
    // The choice not in force: "External Trigger" (1285) sets mode 1, "Internal Trigger" 0.
    const bool toExternal = program->sonar()->getResponderConfig().TriggerMode == 0;
    auto* radio = qobject_cast<QRadioButton*>(responder->control(toExternal ? 1285 : 1286));
    ASSERT_NE(radio, nullptr);
    radio->click();
    EXPECT_EQ(program->sonar()->getResponderConfig().TriggerMode, toExternal ? 1 : 0);
    EXPECT_TRUE(arrives(configs, ResponderConfigMessage, SubsystemResponder));
    // The rate is the responder's own only while it triggers itself.
    EXPECT_TRUE(waitProcessing([&] { return responder->control(258)->isEnabled() == !toExternal; }));
}

TEST_F(SonarDialogsProgramTest, theTriggerMasterIsCoupledAndThePressureSensorZeroed) {
    start(4, "QuorvaneLastCalvex.Okg", {.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}, {21, true}}}});
    ui::ModelessConfigDialog* trigger = open(cmd::kTrigger, ChildRow::CouplingConfigurationAuto);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->windowTitle(), "Configure Triggers");
    auto* master = qobject_cast<QComboBox*>(trigger->control(1097));
    ASSERT_NE(master, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return master->count() == 3; }));
    EXPECT_TRUE(trigger->control(1219)->isVisible());
    // Filled after the dialog was shown, the list once showed " SideScan High" as " SideSca".
    test::settleLayouts();
    EXPECT_GE(master->width(), test::widthForItems(*master));
    const int high = master->findText(" SideScan High");
    ASSERT_GE(high, 0);
    const size_t couplings = received(CouplingMessage);
    const size_t modes = received(TriggerModeMessage);
    choose(master, high);
    EXPECT_EQ(program->sonar()->getSelectedSubsystem().TriggerMaster, SubsystemSideScan1);
    EXPECT_TRUE(arrives(couplings, CouplingMessage));
    EXPECT_TRUE(arrives(modes, TriggerModeMessage));

    ui::ModelessConfigDialog* pressure = open(cmd::kExternalDeviceControls, ChildRow::ExternalDeviceControl1);
    ASSERT_NE(pressure, nullptr);
    const size_t zeroings = received(AuxChannelCommandMessage, SubsystemLocalSerial);
    qobject_cast<QAbstractButton*>(pressure->control(1033))->click();
    EXPECT_TRUE(arrives(zeroings, AuxChannelCommandMessage, SubsystemLocalSerial));
}

}  // namespace
}  // namespace qv
