// How a change reaches the sonar in the whole program, against the sonar stand-in: the sonar
// facade's own heartbeat runs the connect sequence with no window open, and a change made by a
// dialog, a control-bar page, a topside peer or the toolbar leaves the facade within one
// heartbeat with no call besides the change itself (the change asks, the facade sends).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <cstring>
#include <memory>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/sonarif/SonarIF.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/proppageTransmit.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePeer.h"
#include "tests/support/TopsidePorts.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

using standin::SonarPort;

constexpr int kType = 4;
constexpr const char* kLastUsed = "QuorvaneLastCalvex.Okg";

class SonarSendsProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        ASSERT_TRUE(sonar.start());
        tmp.write("systemType.ncf", std::to_string(kType));
        tmp.write(kLastUsed, test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" +
                                 test::topsidePortsAnyFree());
        program = std::make_unique<Program>();
        program->setShutdownWait([](int64_t) {});
    }
    void TearDown() override {
        if (program && !program->exited()) program->exit(startup::ExitKind::DontSaveSettings);
        program.reset();
        InFolderTest::TearDown();
    }
    size_t received(uint16_t type, int commandType) const {
        size_t n = 0;
        for (const auto& m : sonar.received(SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            n += h.type == type && h.commandType == commandType;
        }
        return n;
    }
    // Runs `change` (the writer's own step, nothing else), then lets the program run until the
    // facade has sent what `sent` looks for: that must take at most one heartbeat pass.
    void expectSentWithinOneTick(const char* writer, const std::function<void()>& change,
                                 const std::function<bool()>& sent) {
        SCOPED_TRACE(writer);
        SonarIF& facade = *program->sonar();
        const uint64_t before = facade.heartbeatPasses();
        change();
        ASSERT_TRUE(waitProcessing(sent)) << "the change never left the facade";
        EXPECT_LE(facade.heartbeatPasses() - before, 1u) << "sent after more than one tick";
    }
    // The record the facade last sent for a slot holds what the slot's record holds now.
    bool slotSent(int slot, const std::function<bool(const SubsystemConfig& now, const SubsystemConfig& sent)>& same) {
        const SonarIF& facade = *program->sonar();
        return same(facade.getSubsystemConfig(slot), facade.controller().getLastSentConfig(slot));
    }

    standin::SonarStandin sonar{{.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}, {21, true}}}}};
    std::unique_ptr<Program> program;
};

// With no window at all, the facade's heartbeat posts the connect queries and then sends the
// whole configuration: nobody but the program's sonar timer drives it.
TEST_F(SonarSendsProgramTest, TheHeartbeatConnectsWithNoWindowOpen) {
    test::startWithoutWindows(*program, kType, tmp.path().string());
    ASSERT_EQ(program->mainFrame(), nullptr);
    ASSERT_EQ(program->displays(), nullptr);
    EXPECT_TRUE(waitProcessing([&] { return received(SystemTableMessage, CommandGet) > 0; }))
        << "the connect queries";
    EXPECT_TRUE(waitProcessing([&] { return program->sonar()->connection() == SonarConnection::Configured; }));
    EXPECT_TRUE(waitProcessing([&] { return received(RangeMessage, CommandSet) > 0; })) << "the whole configuration";

    // A change with still no window reaches the sonar too.
    sonar.clearReceived();
    program->sonar()->changeSlot(1, [](SubsystemConfig& c) { c.PingRate = 75.0f; });
    EXPECT_TRUE(waitProcessing([&] { return received(RangeMessage, CommandSet) > 0; }));
}

// One change from each kind of writer: each leaves the facade within one heartbeat pass and
// reaches the sonar, with no call besides the change.
TEST_F(SonarSendsProgramTest, AChangeFromEveryWriterReachesTheSonarWithinOneTick) {
    ASSERT_EQ(program->start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program->mainFrame();
    SonarIF& facade = *program->sonar();
    ASSERT_TRUE(waitProcessing([&] { return facade.connection() == SonarConnection::Configured; }));
    ASSERT_TRUE(waitProcessing([&] { return received(RangeMessage, CommandSet) > 0; }));

    // A dialog: the pressure sensor's zeroing counts the slot's auxiliary command up.
    ASSERT_TRUE(frame.triggerCommand(cmd::kExternalDeviceControls));
    auto* device = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(ChildRow::ExternalDeviceControl1));
    ASSERT_NE(device, nullptr);
    std::array<int32_t, kSonarSlotCount> aux{};
    for (int s = 0; s < kSonarSlotCount; ++s) aux[static_cast<size_t>(s)] = facade.getSubsystemConfig(s).AuxChannelCommand;
    size_t zeroings = received(AuxChannelCommandMessage, CommandSet);
    expectSentWithinOneTick(
        "dialog", [&] { qobject_cast<QAbstractButton*>(device->control(1033))->click(); },
        [&] {
            for (int s = 0; s < kSonarSlotCount; ++s) {
                const bool counted = facade.getSubsystemConfig(s).AuxChannelCommand != aux[static_cast<size_t>(s)];
                if (counted && slotSent(s, [](const SubsystemConfig& now, const SubsystemConfig& sent) {
                        return now.AuxChannelCommand == sent.AuxChannelCommand;
                    }))
                    return true;
            }
            return false;
        });
    EXPECT_TRUE(waitProcessing([&] { return received(AuxChannelCommandMessage, CommandSet) > zeroings; }));

    // A page: a range typed on the transmit page (the high frequency, slot 2).
    auto* page = dynamic_cast<ControlBarPageWidget*>(
        program->displays()->window()->core().controlBar().page(ControlPageId::Transmit));
    ASSERT_NE(page, nullptr);
    auto* high = qobject_cast<ui::ValueBox*>(page->control(proppageTransmit::HighRange));
    ASSERT_NE(high, nullptr);
    const float highBefore = facade.getSubsystemConfig(2).PingRate;
    const size_t ranges = received(RangeMessage, CommandSet);
    expectSentWithinOneTick(
        "page",
        [&] {
            high->setFocus();
            high->selectAll();
            QTest::keyClicks(high, highBefore == 200.0f ? "150" : "200");
            QTest::keyClick(high, Qt::Key_Return);
        },
        [&] {
            return facade.getSubsystemConfig(2).PingRate != highBefore &&
                   slotSent(2, [](const SubsystemConfig& now, const SubsystemConfig& sent) {
                       return now.PingRate == sent.PingRate;
                   });
        });
    EXPECT_TRUE(waitProcessing([&] { return received(RangeMessage, CommandSet) > ranges; }));

    // A peer: a range set over the topside command link, on the link's own thread.
    ASSERT_TRUE(waitProcessing([&] { return program->topsideLinks().commandPort(0) != 0; }));
    test::TopsidePeer peer(program->topsideLinks().commandPort(0), 0);
    ASSERT_TRUE(peer.connect());
    const float lowBefore = facade.getSubsystemConfig(1).PingRate;
    const int32_t peerRange = lowBefore == 50.0f ? 75000 : 50000;
    expectSentWithinOneTick(
        "peer",
        [&] { EXPECT_FALSE(peer.askWord(RangeMessage, CommandSet, peerRange, {.subsystem = SubsystemSideScan0})); },
        [&] {
            return facade.getSubsystemConfig(1).PingRate != lowBefore &&
                   slotSent(1, [](const SubsystemConfig& now, const SubsystemConfig& sent) {
                       return now.PingRate == sent.PingRate;
                   });
        });
    EXPECT_TRUE(waitProcessing([&] {
        const auto body = sonar.model().lastSet(RangeMessage, SubsystemSideScan0, 0);
        int32_t word = 0;
        if (body && body->size() >= 4) std::memcpy(&word, body->data(), 4);
        return word == peerRange;
    }));

    // The toolbar: "Transmit On" switches the subsystems under control on.
    expectSentWithinOneTick(
        "toolbar", [&] { MainFrameProbe::quickControls(frame).transmitOn(); },
        [&] {
            return slotSent(1, [](const SubsystemConfig& now, const SubsystemConfig& sent) {
                return now.SonarOn == 1 && sent.SonarOn == 1;
            });
        });
    EXPECT_TRUE(waitProcessing([&] { return sonar.model().pingOn(SubsystemSideScan0); }));
}

}  // namespace
}  // namespace qv
