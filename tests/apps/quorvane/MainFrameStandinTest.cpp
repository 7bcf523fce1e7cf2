// The program in-process against the sonar stand-in, as far as the main frame is concerned:
// the ping-off of the shutdown reaching the sonar, the installed-array prompt of the
// Kavrin sonar following the command link and the sonar's array choices, and the status bars
// with their indicator panes and the periodic health query, and the sonar health evaluation
// opening the diagnostic window for a fault the sonar reports or a sonar it cannot reach.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QMenu>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "core/net/IcmpEcho.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/CommandIds.h"
#include "mainframe/DiagnosticInfoSonar.h"
#include "platform/MessageBoxService.h"
#include "standins/diagnostics/DiagStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/NoteBeside.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

class MainFrameStandinTest : public test::InFolderTest {
protected:
    // The type's last-used settings with both links at the stand-in.
    void writeSettings(int type, const std::string& lastUsed, const standin::SonarStandin& sonar,
                       const std::string& extra = {}) {
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(lastUsed, extra + test::sonarLinkSections(sonar) + "[Message]\nEnableTimeSync=0\n" +
                                test::topsidePortsAnyFree());
    }
    // The four-frequency sonar as system type 75 takes it.
    static standin::SonarStandinOptions gantorSonar() {
        standin::SonarStandinOptions options;
        options.model.sonarType = 42;
        options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
        return options;
    }
    static void setSlot(SonarIF& sonar, int slot, int enableControl, int sonarOn) {
        sonar.changeSlot(slot, [&](SubsystemConfig& c) {
            c.EnableControl = enableControl;
            c.SonarOn = sonarOn;
        });
    }
    // Twenty status updates: one health query and one evaluation, as 4 s of the running frame.
    static void statusFourSeconds(CMainFrame& frame) {
        for (int i = 0; i < 20; ++i) frame.statusBarUpdater().update();
    }
    static DiagnosticInfoSonar* sonarWindow(CMainFrame& frame) {
        return dynamic_cast<DiagnosticInfoSonar*>(frame.children().window(ChildRow::DiagnosticInfoSonar));
    }
    static std::multiset<int> pingOffs(const standin::SonarStandin& sonar) { return test::pingOffSubsystems(sonar); }
};

// Slots 1 and 2 transmitting, slot 0 controlled but silent, slot 3 not controlled though its
// record says it transmits: ping-off reaches subsystems 0, 20 and 21 and not 22; playback and
// recording end stopped; the stored records stay as they were. With no slot under control
// nothing is sent.
TEST_F(MainFrameStandinTest, ShutdownSendsPingOffToEveryControlledSubsystemOnly) {
    standin::SonarStandin sonar(gantorSonar());
    ASSERT_TRUE(sonar.start());
    writeSettings(75, "QuorvaneLastGantor.Okg", sonar);

    for (bool controlled : {true, false}) {
        SCOPED_TRACE(controlled);
        std::optional<Program> running;
        Program& program = running.emplace();
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        SonarIF& facade = *program.sonar();
        // The configuration went out once the link came up.
        ASSERT_TRUE(waitProcessing([&] { return sonar.receivedCount(standin::SonarPort::Command, PingEnableMessage) > 0; }));
        if (controlled) {
            setSlot(facade, 0, 1, 0);
            setSlot(facade, 1, 1, 1);
            setSlot(facade, 2, 1, 1);
            setSlot(facade, 3, 0, 1);
            ASSERT_TRUE(waitProcessing([&] { return sonar.model().pingOn(20) && sonar.model().pingOn(21); }));
        } else {
            for (int slot = 0; slot < 4; ++slot) setSlot(facade, slot, 0, 1);
        }
        QApplication::processEvents();
        sonar.clearReceived();
        // The wait after the ping-off lets it reach the sonar before the buses stop. With nothing
        // to send, the command bus empties; whatever it had sent is in before the link closes.
        program.setShutdownWait([&](int64_t ms) {
            if (ms == startup::kAfterRecordingStopMs) {
                if (controlled) test::waitUntil([&] { return pingOffs(sonar).size() >= 3; });
                else test::waitUntil([&] { return program.network().commandBus().queueLength() == 0; });
            }
        });
        program.exit(startup::ExitKind::DontSaveSettings);
        ASSERT_TRUE(program.exited());
        if (controlled) { EXPECT_EQ(pingOffs(sonar), (std::multiset<int>{0, 20, 21})); }
        const StorageControl control = program.storage().getStorageControl();
        EXPECT_EQ(control.playbackCommand, 2);
        EXPECT_EQ(control.recordCommand, 2);
        EXPECT_EQ(facade.getSubsystemConfig(1).SonarOn, 1) << "the stored record is left as it was";
        EXPECT_EQ(facade.getSubsystemConfig(3).SonarOn, 1);
        EXPECT_EQ(facade.getSubsystemConfig(3).EnableControl, 0);
        if (!controlled) {
            running.reset();
            ASSERT_TRUE(test::waitUntil([&] { return !sonar.connected(standin::SonarPort::Command); }));
            EXPECT_TRUE(pingOffs(sonar).empty());
        }
    }
}

// The word under "Turn Transmit On" while it waits for the installed array; none when it is
// not in sight.
QString transmitWord(CMainFrame& frame) {
    MainFrameProbe::updateOnTick(frame);
    for (QAction* action : frame.commands().actions(cmd::kTransmitOn)) {
        for (int bar = 0; bar < 5; ++bar) {
            QWidget* button =
                frame.toolBar(bar) ? frame.toolBar(bar)->widgetForAction(action) : nullptr;
            if (button) return test::noteBeside(*button).value_or(QString());
        }
    }
    return {};
}

// Whether "Turn Transmit On" says it waits for the installed array exactly while it does (and
// is greyed then).
bool transmitSaysWhy(CMainFrame& frame) {
    const bool waits = transmitWord(frame).startsWith("Transmit waits for the installed array");
    const bool greyed = !frame.commands().isEnabled(cmd::kTransmitOn);
    return waits == !frame.state().hydrophoneSelectionSettled && (!waits || greyed);
}

// The Kavrin sonar asks for its installed array once the command link is up; a changed array
// is settled only when the sonar answers with a new choice list. While it is not settled, a
// word under "Turn Transmit On" says what the greyed button waits for.
TEST_F(MainFrameStandinTest, KavrinAsksForTheInstalledArrayAndWaitsForTheNewChoices) {
    standin::SonarStandinOptions options;
    options.model.sonarType = 36;  // as system type 68 takes it
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    writeSettings(68, "QuorvaneLastKavrin.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(waitProcessing([&] { return frame.children().isOpen(ChildRow::SonarConfigSelection); }));
    ui::ChildWindow* prompt = frame.children().window(ChildRow::SonarConfigSelection);
    EXPECT_EQ(prompt->windowTitle(), "Select Installed Survey Mode");
    // The prompt holds transmit back until the sonar's next choice list: it remembers the list
    // it asks about, unless a list that came since has settled it already.
    EXPECT_TRUE(frame.state().hydrophoneSelectionSettled || frame.state().arrayChoicesReference != INT_MAX);
    // The connect sequence's choice list has arrived; the prompt stays the one window.
    ASSERT_TRUE(waitProcessing([&] { return program.sonar()->getArrayChoicesVersion() > 0; }));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(frame.children().window(ChildRow::SonarConfigSelection), prompt);

    // While the prompt waits for the operator, the sonar's next choice list settles the
    // selection, so transmit is not held back for good.
    const int32_t prompted = program.sonar()->getArrayChoicesVersion();
    std::vector<uint8_t> newList(kArrayChoiceEntrySize, 0);
    newList[0] = 'C';
    sonar.send(standin::SonarPort::Command,
               standin::wireMessage(ArrayChoicesMessage, CommandReply, newList,
                                    standin::WireFields{.session = SessionSonarCommand}));
    ASSERT_TRUE(waitProcessing([&] {
        return program.sonar()->getArrayChoicesVersion() > prompted && frame.state().hydrophoneSelectionSettled;
    })) << "a new choice list settles the prompted selection";
    EXPECT_EQ(frame.state().arrayChoicesReference, INT_MAX);
    EXPECT_TRUE(transmitSaysWhy(frame)) << transmitWord(frame).toStdString();

    // The operator applied another array: settled again only with the sonar's new list.
    MainFrameProbe::installedArray(frame).setHydrophoneSelectionSettled(false);
    const int32_t version = program.sonar()->getArrayChoicesVersion();
    EXPECT_EQ(frame.state().arrayChoicesReference, version);
    MainFrameProbe::installedArray(frame).checkSettled();
    EXPECT_FALSE(frame.state().hydrophoneSelectionSettled);
    EXPECT_TRUE(transmitWord(frame).startsWith("Transmit waits for the installed array"))
        << transmitWord(frame).toStdString();
    EXPECT_TRUE(transmitSaysWhy(frame));
    std::vector<uint8_t> choices(2 * kArrayChoiceEntrySize, 0);
    choices[0] = 'A';
    choices[kArrayChoiceEntrySize] = 'B';
    sonar.send(standin::SonarPort::Command,
               standin::wireMessage(ArrayChoicesMessage, CommandReply, choices,
                                    standin::WireFields{.session = SessionSonarCommand}));
    ASSERT_TRUE(waitProcessing([&] { return frame.state().hydrophoneSelectionSettled; }));
    EXPECT_GT(program.sonar()->getArrayChoicesVersion(), version);
    EXPECT_EQ(frame.state().arrayChoicesReference, INT_MAX);
    EXPECT_TRUE(transmitSaysWhy(frame)) << transmitWord(frame).toStdString();

    // "Done" confirms the selection: the prompt closes and does not come again.
    auto* done = qobject_cast<QAbstractButton*>(static_cast<ui::ModelessConfigDialog*>(prompt)->control(1));
    ASSERT_NE(done, nullptr);
    done->click();
    EXPECT_TRUE(frame.state().hydrophoneSelectionConfirmed);
    ASSERT_TRUE(waitProcessing([&] { return !frame.children().isOpen(ChildRow::SonarConfigSelection); }));
    MainFrameProbe::installedArray(frame).prompt();
    EXPECT_FALSE(frame.children().isOpen(ChildRow::SonarConfigSelection));
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The prompt has no close box; Escape and a close asked of the window manager end it as its
// "Done": the installed array is confirmed and the prompt does not come again.
TEST_F(MainFrameStandinTest, KavrinPromptEndedByEscapeOrCloseIsConfirmedAndStaysClosed) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close");
        standin::SonarStandinOptions options;
        options.model.sonarType = 36;  // as system type 68 takes it
        standin::SonarStandin sonar(options);
        ASSERT_TRUE(sonar.start());
        writeSettings(68, "QuorvaneLastKavrin.Okg", sonar);
        Program program;
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        CMainFrame& frame = *program.mainFrame();
        ASSERT_TRUE(waitProcessing([&] { return frame.children().isOpen(ChildRow::SonarConfigSelection); }));
        QPointer<ui::ChildWindow> prompt = frame.children().window(ChildRow::SonarConfigSelection);
        EXPECT_FALSE(prompt->hasCloseBox());
        if (escape) QTest::keyClick(prompt.data(), Qt::Key_Escape);
        else prompt->close();
        EXPECT_TRUE(frame.state().hydrophoneSelectionConfirmed);
        ASSERT_TRUE(waitProcessing([&] { return prompt.isNull(); }));
        // The periodic update asks no more.
        for (int i = 0; i < 3; ++i) MainFrameProbe::updateOnTick(frame);
        EXPECT_FALSE(frame.children().isOpen(ChildRow::SonarConfigSelection));
        program.exit(startup::ExitKind::DontSaveSettings);
    }
}

// The four-frequency vehicle sonar: line A with its four ping counters on the second bar,
// the Sonar and NET panes following the transmit state and the command link, and every 4 s
// a health query to the first side-scan slot.
TEST_F(MainFrameStandinTest, StatusBarsShowTheSonarAndTheLinkAndAskForHealth) {
    standin::SonarStandin sonar(gantorSonar());
    ASSERT_TRUE(sonar.start());
    writeSettings(75, "QuorvaneLastGantor.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_NE(frame.statusBar(), nullptr);
    ASSERT_NE(MainFrameProbe::statusBar2(frame), nullptr);

    ASSERT_TRUE(waitProcessing([&] {
        return MainFrameProbe::statusBar2(frame)->paneText(0).startsWith(" SB: 0  SSL: 0  SSH: 0 SSV: 0");
    })) << MainFrameProbe::statusBar2(frame)->paneText(0).toStdString();
    // Line B on the main bar: no cursor, the mark setting, no date before the first ping.
    EXPECT_TRUE(frame.statusBar()->paneText(0).startsWith("     Mark:      0    Date: NA    Time:"))
        << frame.statusBar()->paneText(0).toStdString();

    // Nothing transmits: "Sonar: OFF" in red with white text; the link is up.
    ASSERT_TRUE(waitProcessing([&] { return frame.statusBar()->paneText(4) == "NET: ON "; }))
        << frame.statusBar()->paneText(4).toStdString();
    EXPECT_EQ(program.general().sonarNetworkFlag.load(), 1);
    EXPECT_EQ(frame.statusBar()->paneText(1), "Sonar: OFF");
    const CStatusPaneInfo* sonarPane = frame.statusBar()->getPaneInfo(1);
    ASSERT_NE(sonarPane, nullptr);
    EXPECT_TRUE(sonarPane->fill);
    EXPECT_EQ(sonarPane->background, kPaneRed);
    EXPECT_EQ(sonarPane->textColour, 0xFFFFFFu);

    // The health query reaches the sonar.
    ASSERT_TRUE(waitProcessing([&] { return sonar.receivedCount(standin::SonarPort::Command, SonarHealthMessage) > 0; }));

    // Transmitting: "Sonar: ON" in the normal look.
    setSlot(*program.sonar(), 1, 1, 1);
    ASSERT_TRUE(waitProcessing([&] { return frame.statusBar()->paneText(1) == "Sonar: ON"; }));
    EXPECT_FALSE(frame.statusBar()->getPaneInfo(1)->fill);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The four-frequency sonar's toolbar: its four boxes show the slots' ranges and rate once the
// first update ran and follow them; one Decrease Low Frequency Range press reaches the sonar
// as one range command and the box shows the new range after one update. With the sonar's two
// installed arrays and the command link up, "Hydrophone &Selection" joins the menu; it leaves
// when the link drops.
TEST_F(MainFrameStandinTest, ToolbarBoxesFollowTheSonarAndARangePressIsOneCommand) {
    // Held so that the test can take the sonar away (its sockets close with it).
    std::optional<standin::SonarStandin> held;
    standin::SonarStandin& sonar = held.emplace(gantorSonar());
    ASSERT_TRUE(sonar.start());
    writeSettings(75, "QuorvaneLastGantor.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    SonarIF& facade = *program.sonar();
    auto shown = [&](int id) {
        const ui::ValueBox* box = MainFrameProbe::boxById(frame, id);
        return box ? box->text().toStdString() : std::string("none");
    };
    auto rangeText = [](float metres) { return QString::asprintf("%.0f", static_cast<double>(metres)).toStdString(); };

    auto boxesShowTheSlots = [&] {
        return shown(1787) == rangeText(facade.getSubsystemConfig(1).PingRate) &&
               shown(1788) == rangeText(facade.getSubsystemConfig(2).PingRate) &&
               shown(1789) == rangeText(facade.getSubsystemConfig(3).PingRate) &&
               shown(1790) ==
                   QString::asprintf("%.2f", static_cast<double>(facade.getSubsystemConfig(0).PingRate)).toStdString();
    };
    ASSERT_TRUE(waitProcessing([&] { return frame.updates() > 0 && boxesShowTheSlots(); }))
        << shown(1787) << " " << shown(1788) << " " << shown(1789) << " " << shown(1790);
    EXPECT_NE(shown(1787), "---");

    // The connect sequence ends with a second full configuration one update after the queries;
    // from then on only what changes is sent. The range set here arrives after everything that
    // sequence sent (one connection keeps the order).
    ASSERT_TRUE(waitProcessing([&] { return facade.connection() == SonarConnection::Configured; }));
    facade.changeSlot(1, [&](SubsystemConfig& low) {
        // A range the configuration does not have, so that its arrival shows that everything sent
        // before it has arrived.
        low.PingRate = 150;
        low.RangeOrRate = 1;
    });
    facade.heartbeat();
    ASSERT_TRUE(waitProcessing([&] {
        const auto body = sonar.model().lastSet(RangeMessage, 20, 0);
        return body && body->size() >= 4 && (*body)[0] + ((*body)[1] << 8) + ((*body)[2] << 16) == 150'000;
    }));
    ASSERT_TRUE(waitProcessing([&] { return shown(1787) == "150"; })) << "a change made elsewhere shows";

    const size_t before = sonar.receivedCount(standin::SonarPort::Command, RangeMessage);
    ASSERT_TRUE(frame.triggerCommand(cmd::kDecreaseLowFrequencyRange));
    EXPECT_FLOAT_EQ(facade.getSubsystemConfig(1).PingRate, 125.0f);
    ASSERT_TRUE(waitProcessing([&] { return sonar.receivedCount(standin::SonarPort::Command, RangeMessage) > before; }));
    const int updates = frame.updates();
    ASSERT_TRUE(waitProcessing([&] { return frame.updates() > updates + 1; }));
    // A query the program never sends itself, posted now, reaches the sonar after whatever those
    // updates sent.
    const size_t queries = test::markersReceived(sonar);
    ASSERT_EQ(NetworkManagerProbe::postSonarCommand(program.network(), {}, ExtendedStatusMessage, 0, CommandGet, test::kMarkerSubsystem), 0);
    ASSERT_TRUE(waitProcessing([&] { return test::markersReceived(sonar) > queries; }));
    EXPECT_EQ(sonar.receivedCount(standin::SonarPort::Command, RangeMessage), before + 1);
    const auto body = sonar.model().lastSet(RangeMessage, 20, 0);
    ASSERT_TRUE(body && body->size() >= 4);
    EXPECT_EQ((*body)[0] + ((*body)[1] << 8) + ((*body)[2] << 16), 125'000);
    EXPECT_EQ(shown(1787), "125");

    // The installed-array item, in the third menu's seventh entry.
    auto hydrophoneItem = [&] {
        QMenu* menu = MainFrameProbe::topLevelMenu(frame, 2);
        if (!menu || menu->actions().size() <= 6 || !menu->actions()[6]->menu()) return false;
        for (QAction* a : menu->actions()[6]->menu()->actions())
            if (a->data().toInt() == cmd::kHydrophoneSelection) return true;
        return false;
    };
    ASSERT_TRUE(waitProcessing(hydrophoneItem)) << "two arrays, link up";
    held.reset();
    ASSERT_TRUE(waitProcessing([&] { return !hydrophoneItem(); })) << "the link dropped";
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Fault bit 0 (no acquisition device) opens the window within two evaluations and the window
// lists it; the fault's end hides it at the next evaluation after the sonar reported it.
TEST_F(MainFrameStandinTest, ASonarFaultOpensTheDiagnosticWindowAndItsEndHidesIt) {
    standin::SonarStandinOptions options = gantorSonar();
    options.model.health.faultFlags = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    writeSettings(75, "QuorvaneLastGantor.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    MainFrameProbe::stopUpdates(frame);  // the test drives the status update
    SonarIF& facade = *program.sonar();
    ASSERT_TRUE(waitProcessing([&] { return facade.connection() == SonarConnection::Configured; }));

    statusFourSeconds(frame);
    ASSERT_TRUE(waitProcessing([&] { return facade.getHealthBlock()[76] == 1; }));
    statusFourSeconds(frame);
    DiagnosticInfoSonar* window = sonarWindow(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->refresh();
    EXPECT_EQ(window->text().lines[0], "Connection to Towfish Electronics Good");
    EXPECT_EQ(window->text().lines[2], "No Acquisition Device");

    sonar.changeModel([](standin::SonarModel& m) { m.options().health.faultFlags = 0; });
    statusFourSeconds(frame);
    ASSERT_TRUE(waitProcessing([&] { return facade.getHealthBlock()[76] == 0; }));
    statusFourSeconds(frame);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sonarWindow(frame), window) << "hidden, not destroyed";

    // The menu command shows it again and holds it there.
    ASSERT_TRUE(frame.triggerCommand(cmd::kDiagnosticInformation));
    EXPECT_TRUE(window->isVisible());
    statusFourSeconds(frame);
    EXPECT_TRUE(window->isVisible());
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The sonar gone and slot 1 switched on: the injected pinger is asked for the command host,
// its time-out is stored as -10060 and the window's headline says so in red.
TEST_F(MainFrameStandinTest, AnUnreachableSonarIsPingedAndNamedInRed) {
    std::optional<standin::SonarStandin> held;
    ASSERT_TRUE(held.emplace(gantorSonar()).start());
    writeSettings(75, "QuorvaneLastGantor.Okg", *held);
    held.reset();
    // The echo runs on a thread of its own, so that the window never waits for it.
    std::mutex pingedMutex;
    std::vector<std::string> pinged;
    std::atomic<bool> pingedOnUiThread{false};
    const std::thread::id uiThread = std::this_thread::get_id();
    ProgramOptions options;
    options.pinger = [&](std::string_view host) {
        if (std::this_thread::get_id() == uiThread) pingedOnUiThread = true;
        std::lock_guard<std::mutex> hold(pingedMutex);
        pinged.emplace_back(host);
        return -ETIMEDOUT;
    };
    Program program(options);
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    MainFrameProbe::stopUpdates(frame);
    program.sonar()->changeSlot(1, [&](SubsystemConfig& slot1) {
        slot1.SonarOn = 1;
    });

    statusFourSeconds(frame);
    ASSERT_TRUE(test::waitUntil([&] { return program.network().getLinkStatus().pingResult == -10060; }));
    EXPECT_FALSE(pingedOnUiThread.load());
    {
        std::lock_guard<std::mutex> hold(pingedMutex);
        ASSERT_FALSE(pinged.empty());
        EXPECT_EQ(pinged.back(), "127.0.0.1");
    }
    DiagnosticInfoSonar* window = sonarWindow(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->refresh();
    EXPECT_EQ(window->text().lines[0], "Problem:  Cannot Ping Towfish Electronics");
    int red = 0;
    for (int y = 3; y < 29; ++y)
        for (int x = 4; x < 500; ++x)
            if ((window->panel().pixel(x, y) & 0xFFFFFF) == (DiagnosticWindow::kAlertRed & 0xFFFFFF)) ++red;
    EXPECT_GT(red, 20);
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The sonar named rather than numbered in the link settings, and gone: the program's own echo
// asks the host the name resolves to, as the links do, and never stores the refusal of a
// text that is no address.
TEST_F(MainFrameStandinTest, ASonarNamedByHostNameIsPingedAtItsAddress) {
    std::optional<standin::SonarStandin> held;
    ASSERT_TRUE(held.emplace(gantorSonar()).start());
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", "[MessageSonarCommand]\nHostName=localhost\nPort=" +
                                            std::to_string(held->commandPort()) +
                                            "\n[MessageSonarData]\nHostName=localhost\nPort=" +
                                            std::to_string(held->dataPort()) + "\n[Message]\nEnableTimeSync=0\n" +
                                            test::topsidePortsAnyFree());
    held.reset();
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    MainFrameProbe::stopUpdates(frame);
    const int32_t before = program.network().getLinkStatus().pingResult;
    statusFourSeconds(frame);
    ASSERT_TRUE(test::waitUntil([&] { return program.network().getLinkStatus().pingResult != before; }));
    const int32_t stored = program.network().getLinkStatus().pingResult;
    EXPECT_NE(stored, -EINVAL);
    net::IcmpEcho probe;
    if (probe.openIcmpSocket(net::kEchoTimeoutMs) >= 0) {
        probe.closeIcmpSocket(0);
        EXPECT_EQ(stored, 0) << "this computer answers an echo";
        ASSERT_TRUE(frame.triggerCommand(cmd::kDiagnosticInformation));
        DiagnosticInfoSonar* window = sonarWindow(frame);
        ASSERT_NE(window, nullptr);
        window->refresh();
        EXPECT_EQ(window->text().lines[0].rfind("Problem:  No Socket Connection to ", 0), 0u) << window->text().lines[0];
    }
    program.exit(startup::ExitKind::DontSaveSettings);
}

// With the towfish diagnostics watched, the sonar window's lamps follow the lamp word of the
// block the diagnostics interface serves.
TEST_F(MainFrameStandinTest, DiagnosticLampsFollowTheDiagnosticsInterface) {
    // The dual-frequency side-scan model, whose diagnostics follow the setting.
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    standin::DiagStandin diag;
    ASSERT_TRUE(diag.start());
    std::vector<std::uint8_t> block(standin::DiagStandin::kStatusBlockSize, 0);
    block[0] = 1;                                // status: valid
    block[4] = 1;                                // fish power on
    block[16] = 0b00'00'10'01;                   // lamp 0 on, lamp 1 blinking
    block[17] = 0b11'00;                         // lamp 5 not shown
    diag.setStatusBlock(block);
    writeSettings(4, "QuorvaneLastCalvex.Okg", sonar,
                  "[General]\nRemoteDiagnostic=1\nHalvernPort=0\n[MessageDiagnosticIO]\nHostName=127.0.0.1\nPort=" +
                      std::to_string(diag.port()) + "\n");
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    ASSERT_TRUE(frame.triggerCommand(cmd::kDiagnosticInformation));
    DiagnosticInfoSonar* window = sonarWindow(frame);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitProcessing([&] {
        window->refresh();
        return window->text().lines[5] == "Diagnostic Connected";
    })) << window->text().lines[5];
    EXPECT_EQ(window->text().lines[16], "On");
    EXPECT_EQ(window->text().lamps[0], LampState::On);
    EXPECT_EQ(window->text().lamps[1], LampState::Blinking);
    EXPECT_EQ(window->text().lamps[2], LampState::Off);
    EXPECT_EQ(window->text().lamps[5], LampState::NotShown);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
