// The writers that change the sonar's settings and then post a command of their own, or pass a
// peer's message on, where the sonar must take the change first: the installed-array choice
// (the switch-off before the array), the SAS page's pulse choice (the pulse before the
// calibration record asked for again), the two-frequency calibration window (a frequency
// switched before it is selected, both off before "calibration done") and the embedded
// link's pulse power (this program's value before the peer's), and the windows handed the
// sonar's door (Trigger, External Device Controls, Advanced Sonar Controls: a change made
// through the window, then a command posted through the door the program hands it). Each runs with the program's
// own pieces against the sonar stand-in, the facade's send left to wait as it waits in the
// program (its wake runs on the user-interface thread once the writer returned), and the
// test compares the order in which the sonar received the two commands.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/FrameTraits.h"
#include "core/sonar/MultiPulseController.h"
#include "core/links/DiagInterface.h"
#include "core/sonar/SonarCommandsAfterChanges.h"
#include "dialogs/calibration/MultiPulseCalibrationLink.h"
#include "dialogs/calibration/PulseCalibration.h"
#include "dialogs/sonar/AdvancedSonarControls.h"
#include "dialogs/sonar/ExternalDeviceControls.h"
#include "dialogs/sonar/SonarDialogServices.h"
#include "dialogs/sonar/TriggerConfiguration.h"
#include "dialogs/sonar/SonarConfigSelection.h"
#include "dialogs/sonar/SonarOptionsOfProgram.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "pages/proppageTransmitSAS.h"
#include "tests/core/topside/TopsideStack.h"
#include "tests/support/NetworkManagerProbe.h"

namespace qv::topside::test {
namespace {

// One command as the sonar received it: type, command type, subsystem and, where it matters,
// the first body word.
struct Command {
    uint16_t type;
    uint8_t commandType;
    uint8_t subsystem;
    std::optional<int32_t> word = std::nullopt;
    bool matches(const standin::ReceivedMessage& m) const {
        return m.type() == type && m.commandType() == commandType && subsystemOf(m) == subsystem &&
               (!word || wordOf(m) == *word);
    }
};

std::string printed(const standin::ReceivedMessage& m) {
    return std::to_string(m.type()) + "/" + std::to_string(m.commandType()) + " sub " +
           std::to_string(subsystemOf(m)) + " word " + std::to_string(wordOf(m));
}

class SonarOrderTest : public qv::test::TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(stack.connected());
        peer = stack.peer(0);
        // The low frequency transmits at an overall pulse power of half: what this program
        // sends for a pulse power differs from what a peer asks for.
        facade().changeSlot(1, [](SubsystemConfig& c) {
            c.EnableControl = 1;
            c.OverallPulsePower = 50;
        });
        ASSERT_TRUE(drain());
        ASSERT_TRUE(waitUntil([&] {
            return facade().getPulseList(1) && facade().getPulseList(2) && facade().getArrayChoicesVersion() > 0;
        }));
    }

    SonarIF& facade() { return *stack.facade; }
    // Everything asked is sent (the heartbeat) and has reached the sonar: a marker posted
    // behind it has.
    bool drain() {
        facade().heartbeat();
        const size_t markers = stack.sonarReceived(ExtendedStatusMessage, TopsideStack::kMarkerSubsystem);
        NetworkManagerProbe::postSonarCommand(*stack.network, {}, ExtendedStatusMessage, 0, CommandGet, TopsideStack::kMarkerSubsystem);
        return waitUntil(
            [&] { return stack.sonarReceived(ExtendedStatusMessage, TopsideStack::kMarkerSubsystem) > markers; });
    }
    PulseCalibrationServices calibrationServices() { return {facade(), calibrationLink, [] { return 1500.0f; }, {}, {}}; }

    // The remote topside (type 72) runs the embedded program of type 69 beside the sonar; the
    // facade sends only when a writer or the heartbeat makes it.
    TopsideStack stack{tmp, {.systemType = 69, .sonarType = 47, .sendOnAsk = false}};
    std::unique_ptr<TopsidePeer> peer;
    SystemInfoStore systemInfo{nullptr, nullptr};
    SonarOptionsOfProgram sonarOptions{facade(), *stack.network, systemInfo};
    MultiPulseController multiPulse{stack.network->commandBus(), facade().commandsAfterChanges(), stack.app()};
    // The sonar dialogs' services as the program hands them: the facade and its one door.
    links::DiagInterface diag{stack.general(), [] { return net::ConnectionSettings{}; }};
    SonarDialogServices dialogServices() {
        return {.sonar = facade(), .commands = facade().commandsAfterChanges(), .diag = diag,
                .systemType = SystemType{69}};
    }
    // A command a window posts after its change: a set the sonar only records.
    static constexpr uint8_t kWindowCommandSubsystem = 98;
    static constexpr uint8_t kAuxChannels = 101;  // the subsystem of the auxiliary channel commands
    static void postWindowCommand(const SonarDialogServices& services) {
        services.commands.post(ExtendedStatusMessage, CommandSet, kWindowCommandSubsystem, 0, {});
    }
    MultiPulseCalibrationLink calibrationLink{multiPulse};
    std::unique_ptr<PulseCalibrationMardis> calibration;
};

TEST_F(SonarOrderTest, TheSonarTakesTheChangeBeforeTheCommandThatFollowsIt) {
    const struct {
        const char* name;
        // Brings the records to the row's start; what it asks is sent before the writer runs.
        std::function<void()> prepare;
        // The writer's one step, as the operator or the peer makes it.
        std::function<void()> write;
        Command change;   // what the change makes the facade send
        Command command;  // the writer's own command that must follow it
    } rows[] = {
        {"SAS transmit page: the pulse chosen before the calibration record is asked for again",
         [&] {
             facade().changeSlot(1, [](SubsystemConfig& c) {
                 c.SonarOn = 0;
                 setFixedText(c.Pulse, "CW 100 kHz");
             });
         },
         [&] {
             PageServices services{.app = &stack.app(),
                                   .sonar = &facade(),
                                   .requeryPulseCalibration = [&] { multiPulse.requery(); }};
             ControlPageArgs args;
             args.id = ControlPageId::Transmit;
             proppageTransmitSAS page(args, {}, services);
             page.fillPulseList();
             ASSERT_EQ(page.find(proppageTransmitSAS::Pulse)->items.size(), 2u);
             page.selectItem(proppageTransmitSAS::Pulse, 1);
             ASSERT_STREQ(facade().getSubsystemConfig(1).Pulse, "FM 400 kHz");
         },
         {PulseSelectMessage, CommandSet, SubsystemSideScan0},
         {MultiPulseCalibrationMessage, CommandGet, SubsystemSideScan0}},
        {"two-frequency calibration: the high frequency switched on before it is selected",
         [&] { calibration = std::make_unique<PulseCalibrationMardis>(calibrationServices()); },
         [&] { calibration->click(pulsecalctl::kHighRadio); },
         {PingEnableMessage, CommandSet, SubsystemSideScan1, 1},
         {MultiPulseCalibrationMessage, CommandGet, SubsystemSideScan1}},
        {"two-frequency calibration: Done stops the pinging frequency before calibration done",
         [] {},
         [&] {
             calibration->done();
             calibration.reset();
         },
         {PingEnableMessage, CommandSet, SubsystemSideScan1, 0},
         {MultiPulseController::kDone, CommandSet, SubsystemSideScan0, 1}},
        {"embedded link: the peer's pulse power applied here, then passed on",
         [] {},
         [&] { EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 800, {.subsystem = SubsystemSideScan0})); },
         {PulsePowerMessage, CommandSet, SubsystemSideScan0, 400},
         {PulsePowerMessage, CommandSet, SubsystemSideScan0, 800}},
        {"embedded link: a peer's ping rate passed on after the operator's",
         [&] { facade().changeSlot(1, [](SubsystemConfig& c) { c.RangeOrRate = 0; }); },
         [&] {
             facade().changeSlot(1, [](SubsystemConfig& c) { c.PingRate = 7.5f; });
             EXPECT_FALSE(peer->askWord(PingRateMessage, CommandSet, 9000, {.subsystem = SubsystemSideScan0}));
         },
         {PingRateMessage, CommandSet, SubsystemSideScan0, 7500},
         {PingRateMessage, CommandSet, SubsystemSideScan0, 9000}},
        {"installed array: every subsystem stops before the array choice",
         [&] { facade().changeSlot(1, [](SubsystemConfig& c) { c.SonarOn = 1; }); },
         [&] {
             SonarConfigSelection selection(sonarOptions, SonarOptionTraits{}, false, {}, [] { return true; });
             selection.refresh();
             ASSERT_EQ(selection.choiceCount(), 2);
             selection.selectItem(SonarConfigSelection::kChoices, selection.activeChoice() == 1 ? 0 : 1);
         },
         {PingEnableMessage, CommandSet, SubsystemSideScan0, 0},
         {ArraySelectMessage, CommandSet, 0}},
        {"Trigger: the external trigger switched on before the window's command",
         [&] {
             facade().changeSelectedSubsystem([](TriggerSelection& s) {
                 s.TriggerMaster = SubsystemSideScan0;
                 s.ExternalTrigger = 0;
                 s.AutoTriggering = 1;
             });
         },
         [&] {
             const SonarDialogServices services = dialogServices();
             couplingConfigurationAuto window(services);
             window.enterState(couplingConfigurationAuto::kExternal, 1);
             window.click(couplingConfigurationAuto::kExternal);
             ASSERT_EQ(facade().getSelectedSubsystem().ExternalTrigger, 1);
             postWindowCommand(services);
         },
         {TriggerModeMessage, CommandSet, SubsystemSideScan0, 1},
         {ExtendedStatusMessage, CommandSet, kWindowCommandSubsystem}},
        {"External Device Controls: the pressure sensor zeroed before the window's command",
         [] {},
         [&] {
             const SonarDialogServices services = dialogServices();
             ExternalDeviceControlDialog window(services);
             window.click(ExternalDeviceControlDialog::kZeroPressure);
             postWindowCommand(services);
         },
         {AuxChannelCommandMessage, CommandSet, kAuxChannels},
         {ExtendedStatusMessage, CommandSet, kWindowCommandSubsystem}},
        {"Advanced Sonar Controls: a level typed before the window's command",
         [] {},
         [&] {
             const SonarDialogServices services = dialogServices();
             AdvancedSonarControls window(advancedSonarSpec(AdvancedControls::SS), services);
             window.commitBox(1070, 33);
             postWindowCommand(services);
         },
         {PulsePowerMessage, CommandSet, SubsystemSideScan0},
         {ExtendedStatusMessage, CommandSet, kWindowCommandSubsystem}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        ASSERT_TRUE(drain());
        stack.sonar.clearReceived();
        row.write();
        ASSERT_TRUE(drain());
        const std::vector<standin::ReceivedMessage> received = stack.sonar.received(standin::SonarPort::Command);
        std::string all;
        for (const standin::ReceivedMessage& m : received) all += "\n  " + printed(m);
        const auto change = std::ranges::find_if(received, [&](const auto& m) { return row.change.matches(m); });
        const auto command = std::ranges::find_if(received, [&](const auto& m) { return row.command.matches(m); });
        ASSERT_NE(change, received.end()) << "the change never reached the sonar:" << all;
        ASSERT_NE(command, received.end()) << "the command never reached the sonar:" << all;
        EXPECT_LT(change, command) << "the command overtook the change:" << all;
    }
}

}  // namespace
}  // namespace qv::topside::test
