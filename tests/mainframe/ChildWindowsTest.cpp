// The main frame's modeless child windows offscreen: the life of every row's window through
// the toggle, "Done", Escape and the passes; the groups, the chains, the floating readouts,
// the bathymetry displays, the periodic update's title and close request, the installed-array
// prompt, the saved layout and Load Configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "mainframe/CommandIds.h"
#include "mainframe/LeastChildWindow.h"
#include "tests/mainframe/FrameFixture.h"

namespace qv {
namespace {

using test::FrameTest;

LeastChildWindow* least(CMainFrame& f, ChildRow row, int channel = 0) {
    return dynamic_cast<LeastChildWindow*>(f.children().window(row, channel));
}

// Writes the frame's layout into the settings file at path, as the program does at exit.
void saveLayout(CMainFrame& frame, settings::Profile& profile, const std::string& path) {
    config::LiveLayout live;
    frame.fillLiveLayout(live);
    profile.setApplicationProfile(path);
    config::writeWindowLayout(profile, live);
}

void pressDone(ui::ChildWindow* window) {
    auto* least = dynamic_cast<LeastChildWindow*>(window);
    ASSERT_NE(least, nullptr);
    QTest::mouseClick(least->doneButton(), Qt::LeftButton);
}

// Every row's least window: a toggle opens it; "Done", Escape and the close box each hide it
// and clear its flag, and the row's next pass closes it; a window put aside (hidden, its flag
// still set) is not refreshed yet is reloaded after Load Configuration, the next toggle closes
// it and the one after opens a fresh one.
TEST_F(FrameTest, EveryRowOpensAndEndsAlikeWithDoneEscapeAndItsCloseBox) {
    CMainFrame& f = make(4);
    ChildWindows& c = f.children();
    for (const ChildRowSpec& spec : childRowSpecs()) {
        SCOPED_TRACE(std::string(spec.className));
        const ChildRow row = spec.row;
        EXPECT_TRUE(c.toggle(row));
        LeastChildWindow* window = least(f, row);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), std::string(spec.caption));
        EXPECT_EQ(window->dialogId(), spec.dialogId);
        if (spec.hasKeepOpenFlag) { EXPECT_TRUE(c.keepOpen(row)); }

        EXPECT_FALSE(window->hasCloseBox()) << "a window is ended by its \"Done\"";

        if (spec.hasKeepOpenFlag) {
            pressDone(window);
            EXPECT_FALSE(window->isVisible());
            EXPECT_FALSE(c.keepOpen(row));
            EXPECT_TRUE(c.isOpen(row)) << "the window stays until the next pass";
            c.apply(spec.perTick, row);
            EXPECT_FALSE(c.isOpen(row));
            const std::function<void(ui::ChildWindow&)> endings[] = {
                [](ui::ChildWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
                [](ui::ChildWindow& w) { w.close(); },
            };
            for (const auto& end : endings) {
                c.toggle(row);
                ASSERT_NE(c.window(row), nullptr);
                end(*c.window(row));
                EXPECT_FALSE(c.window(row)->isVisible());
                EXPECT_FALSE(c.keepOpen(row)) << "ended as by \"Done\"";
                c.apply(spec.perTick, row);
                EXPECT_FALSE(c.isOpen(row));
            }
        } else {
            // The diagnostic windows are only shown and hidden; the frame's end deletes them.
            window->hide();
            c.apply(spec.perTick, row);
            EXPECT_TRUE(c.isOpen(row));
            EXPECT_EQ(window->refreshes(), 0) << "hidden: not refreshed";
            window->show();
            c.apply(spec.perTick, row);
            EXPECT_EQ(window->refreshes(), 1);
            c.deleteChild(row);
            continue;
        }

        c.toggle(row);
        QPointer<ui::ChildWindow> first = c.window(row);
        ASSERT_NE(first, nullptr);
        first->hide();
        EXPECT_TRUE(c.keepOpen(row));
        const int refreshes = least(f, row)->refreshes();
        c.refreshOrCloseChild(row);
        EXPECT_EQ(least(f, row)->refreshes(), refreshes) << "hidden: not refreshed";
        c.reloadOrCloseChild(row);
        EXPECT_EQ(least(f, row)->loads() + least(f, row)->textUpdates(), spec.hasKeepOpenFlag ? 1 : 0);
        EXPECT_FALSE(c.toggle(row)) << "the next toggle only closes the hidden window";
        EXPECT_TRUE(first.isNull());
        EXPECT_TRUE(c.toggle(row));
        EXPECT_TRUE(c.window(row)->isVisible());
        c.toggle(row);
    }
}

TEST_F(FrameTest, PeriodicUpdateRefreshesVisibleWindowsAndClosesDoneOnes) {
    CMainFrame& f = make(4);
    ChildWindows& c = f.children();
    c.toggle(ChildRow::ConfigNav);
    c.toggle(ChildRow::ConfigAlerts);
    tick();
    EXPECT_EQ(least(f, ChildRow::ConfigNav)->refreshes(), 1);
    EXPECT_EQ(least(f, ChildRow::ConfigAlerts)->refreshes(), 1);
    pressDone(c.window(ChildRow::ConfigNav));
    tick();
    EXPECT_FALSE(c.isOpen(ChildRow::ConfigNav));
    EXPECT_EQ(least(f, ChildRow::ConfigAlerts)->refreshes(), 2);
    // Minimised, the frame's windows are not on the screen: not refreshed.
    f.showMinimized();
    tick();
    EXPECT_EQ(least(f, ChildRow::ConfigAlerts)->refreshes(), 2);
}

// Rows of a variant group: only the first listed that is open is handled.
TEST_F(FrameTest, OnlyTheFirstOpenWindowOfAGroupIsHandled) {
    CMainFrame& f = make(4);
    ChildWindows& c = f.children();
    c.open(ChildRow::ConfigDisplaySS);
    c.open(ChildRow::ConfigDisplaySB);  // listed first in the periodic group
    tick();
    EXPECT_EQ(least(f, ChildRow::ConfigDisplaySB)->refreshes(), 1);
    EXPECT_EQ(least(f, ChildRow::ConfigDisplaySS)->refreshes(), 0);
    f.triggerCommand(cmd::kLoadConfiguration);
    EXPECT_EQ(least(f, ChildRow::ConfigDisplaySB)->loads(), 1);
    EXPECT_EQ(least(f, ChildRow::ConfigDisplaySS)->loads(), 0);
    // The three recording dialogs share one keep-open flag.
    c.open(ChildRow::ConfigRecordSBPP);
    EXPECT_TRUE(c.keepOpen(ChildRow::ConfigRecord));
    pressDone(c.window(ChildRow::ConfigRecordSBPP));
    EXPECT_FALSE(c.keepOpen(ChildRow::ConfigRecord));
    tick();
    EXPECT_FALSE(c.isOpen(ChildRow::ConfigRecordSBPP));
}

// Type 4's advanced controls are a chain: the first open one alone is handled.
TEST_F(FrameTest, TheAdvancedControlsChainHandlesItsFirstOpenWindow) {
    CMainFrame& f = make(4);
    ChildWindows& c = f.children();
    c.open(ChildRow::AdvancedSSControls);
    c.open(ChildRow::AdvancedLumiroControls);
    tick();
    EXPECT_EQ(least(f, ChildRow::AdvancedSSControls)->refreshes(), 1);
    EXPECT_EQ(least(f, ChildRow::AdvancedLumiroControls)->refreshes(), 0);
    pressDone(c.window(ChildRow::AdvancedSSControls));
    tick();
    EXPECT_FALSE(c.isOpen(ChildRow::AdvancedSSControls));
    EXPECT_EQ(least(f, ChildRow::AdvancedLumiroControls)->refreshes(), 0);
    tick();
    EXPECT_EQ(least(f, ChildRow::AdvancedLumiroControls)->refreshes(), 1);

    // A row the type does not name is neither refreshed nor closed by the update.
    c.open(ChildRow::AdvancedNemtor3Controls);
    pressDone(c.window(ChildRow::AdvancedNemtor3Controls));
    tick();
    EXPECT_TRUE(c.isOpen(ChildRow::AdvancedNemtor3Controls));

    // A printer plugged in replaces the default; it runs the chain itself.
    const int lumiro = least(f, ChildRow::AdvancedLumiroControls)->refreshes();
    int printed = 0;
    MainFrameProbe::setToolbarValueDisplay(f, [&](const ToolbarPrinterRow& printer) {
        ++printed;
        EXPECT_EQ(&printer, &frameTraits(SystemType{4}).printer);
    });
    tick();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(least(f, ChildRow::AdvancedLumiroControls)->refreshes(), lumiro);
}

TEST_F(FrameTest, CaptureWindowsByTypeInTheUpdate) {
    struct Case {
        int type;
        std::vector<int> refreshed;
    } cases[] = {{4, {0, 1, 2, 3, 4, 5}}, {5, {0}}, {12, {1}}, {29, {}}, {62, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CMainFrame& f = make(c.type);
        for (int channel = 0; channel < kCaptureChannels; ++channel)
            MainFrameProbe::imageCaptures(f).toggle(channel, QStringLiteral("C"));
        tick();
        for (int channel = 0; channel < kCaptureChannels; ++channel) {
            const bool expected = std::ranges::find(c.refreshed, channel) != c.refreshed.end();
            EXPECT_EQ(least(f, ChildRow::ConfigImageCapture, channel)->refreshes(), expected ? 1 : 0) << channel;
        }
    }
}

TEST_F(FrameTest, AReadoutEndedWithDoneLosesItsCheckMarksAndPosition) {
    for (int type : {4, 18}) {
        SCOPED_TRACE(type);
        CMainFrame& f = make(type);
        ChildWindows& c = f.children();
        const int command = type == 18 ? cmd::kIceClearanceReadout : cmd::kAltitudeReadout;
        c.position(ChildRow::FloatingAltitude) = {300, 200};
        ASSERT_TRUE(f.triggerCommand(command));
        ui::ChildWindow* window = c.window(ChildRow::FloatingAltitude);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->pos(), QPoint(300, 200));
        EXPECT_TRUE(MainFrameProbe::isViewMenuItemChecked(f, command));
        pressDone(window);
        tick();
        EXPECT_FALSE(c.isOpen(ChildRow::FloatingAltitude));
        EXPECT_FALSE(MainFrameProbe::isViewMenuItemChecked(f, command));
        EXPECT_EQ(c.position(ChildRow::FloatingAltitude), (ReadoutPosition{0, 43}));
        // Reopened, it goes to its default place, clear of the main window's menus, toolbars
        // and status lines (not over the menu bar at (0, 43)).
        ASSERT_TRUE(f.triggerCommand(command));
        const QRect reopened = c.window(ChildRow::FloatingAltitude)->frameGeometry();
        EXPECT_NE(reopened.topLeft(), QPoint(0, 43));
        for (const QRect& part : MainFrameProbe::placement(f).framePartsOnScreen())
            EXPECT_FALSE(reopened.intersects(part));

        // One closed by its command keeps its place.
        c.position(ChildRow::FloatingAltitude) = {300, 200};
        ASSERT_TRUE(f.triggerCommand(command));
        EXPECT_FALSE(c.isOpen(ChildRow::FloatingAltitude));
        EXPECT_FALSE(MainFrameProbe::isViewMenuItemChecked(f, command));
        EXPECT_EQ(c.position(ChildRow::FloatingAltitude), (ReadoutPosition{300, 200}));
    }
}

TEST_F(FrameTest, BathymetryDisplaysKeepTheirOpenFieldsAndTheEngineRecords) {
    CMainFrame& f = make(27);
    ChildWindows& c = f.children();
    c.toggle(ChildRow::BathyInterferometryDisplay);
    c.toggle(ChildRow::SeafloorDisplay);
    EXPECT_EQ(store.getBathyDisplay().interferometryOpen, 1);
    EXPECT_EQ(store.getBathyDisplay().seafloorOpen, 1);
    const int32_t changes = store.getBathyDisplay().changeCount;

    // The engine status reaches the records only while the results display is open.
    const std::array<uint8_t, kEngineStatusBodySize> body{1};
    records.takeEngineStatus(body);
    EXPECT_EQ(records.engineStatus().updates, 1u);

    tick();
    EXPECT_EQ(least(f, ChildRow::BathyInterferometryDisplay)->refreshes(), 1) << "painted";
    pressDone(c.window(ChildRow::BathyInterferometryDisplay));
    tick();
    EXPECT_FALSE(c.isOpen(ChildRow::BathyInterferometryDisplay));
    EXPECT_EQ(store.getBathyDisplay().interferometryOpen, 0);
    EXPECT_GT(store.getBathyDisplay().changeCount, changes);
    records.takeEngineStatus(body);
    EXPECT_EQ(records.engineStatus().updates, 1u);

    // The auxiliary sensor dialog keeps the sensor record while it exists.
    c.toggle(ChildRow::SituationDisplaysAndOptions);
    const std::array<uint8_t, kEngineSensorStatusBodySize> sensors{1};
    records.takeSensorStatus(sensors);
    EXPECT_EQ(records.sensorStatus().updates, 1u);
    c.toggle(ChildRow::SituationDisplaysAndOptions);
    records.takeSensorStatus(sensors);
    EXPECT_EQ(records.sensorStatus().updates, 1u);

    // The advanced bathymetry dialog replaces the basic one; the basic one leaves it alone.
    c.toggle(ChildRow::BathyBasicConfiguration);
    c.toggle(ChildRow::BathyAdvancedConfiguration);
    EXPECT_FALSE(c.isOpen(ChildRow::BathyBasicConfiguration));
    c.toggle(ChildRow::BathyBasicConfiguration);
    EXPECT_TRUE(c.isOpen(ChildRow::BathyAdvancedConfiguration));

    // The frame's end takes the open displays' fields with them.
    ASSERT_EQ(store.getBathyDisplay().seafloorOpen, 1);
    frame.reset();
    EXPECT_EQ(store.getBathyDisplay().seafloorOpen, 0);
}

TEST_F(FrameTest, TitleChangesCloseRequestsAndLayoutsInTheUpdate) {
    CMainFrame& f = make(4);
    app.setModelTitle("first", true);
    app.setModelTitle("second", true);
    tick();
    EXPECT_EQ(f.title(), "second");
    f.setTitle("mine");
    tick();
    EXPECT_EQ(f.title(), "mine") << "applied once";

    // The close request reaches the frame at every update until it closed.
    app.closeRequest[1] = 1;
    tick();
    tick();
    EXPECT_EQ(exits, (std::vector<startup::ExitKind>{startup::ExitKind::Close, startup::ExitKind::Close}));
    app.closeRequest[1] = 0;

    // The displays' layouts follow the pinging frequencies and the single-pulse display.
    const int sideScan = displays.sideScanLayouts;
    const int subBottom = displays.subBottomLayouts;
    sonar->transmitState().setPingFlags(1);
    sonar->transmitState().setSinglePulseDisplay(true);
    tick();
    EXPECT_EQ(displays.sideScanLayouts, sideScan + 1);
    EXPECT_EQ(displays.subBottomLayouts, subBottom + 1);
    tick();
    EXPECT_EQ(displays.sideScanLayouts, sideScan + 1);
    EXPECT_EQ(displays.subBottomLayouts, subBottom + 1);
}

TEST_F(FrameTest, InstalledArrayPromptWaitsForTheLinkAndComesOnce) {
    CMainFrame& f = make(68);
    MainFrameProbe::installedArray(f).prompt();
    EXPECT_FALSE(f.children().isOpen(ChildRow::SonarConfigSelection)) << "link down";
    linkUp = true;
    MainFrameProbe::installedArray(f).prompt();
    ui::ChildWindow* prompt = f.children().window(ChildRow::SonarConfigSelection);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), "Select Installed Array");
    EXPECT_FALSE(f.state().hydrophoneSelectionSettled);
    MainFrameProbe::installedArray(f).prompt();
    EXPECT_EQ(f.children().window(ChildRow::SonarConfigSelection), prompt) << "once";
    // Its OK confirms the array: no prompt again in this run.
    pressDone(prompt);
    EXPECT_TRUE(f.state().hydrophoneSelectionConfirmed);
    EXPECT_TRUE(f.state().hydrophoneSelectionSettled);
    tick();
    MainFrameProbe::installedArray(f).prompt();
    EXPECT_FALSE(f.children().isOpen(ChildRow::SonarConfigSelection));

    // Without "popupKavrin", or on another type, no prompt.
    CMainFrame& quiet = make(68);
    quiet.state().popupKavrin = false;
    MainFrameProbe::installedArray(quiet).prompt();
    EXPECT_FALSE(quiet.children().isOpen(ChildRow::SonarConfigSelection));
    CMainFrame& other = make(65);
    MainFrameProbe::installedArray(other).prompt();
    EXPECT_FALSE(other.children().isOpen(ChildRow::SonarConfigSelection));
}

// The layout written at exit and read at the next start: the readouts, the bathymetry
// windows and the option flags.
TEST_F(FrameTest, SavedLayoutRoundTrip) {
    CMainFrame& f = make(27);
    f.children().position(ChildRow::FloatingAltitude) = {300, 200};
    ASSERT_TRUE(f.triggerCommand(cmd::kAltitudeReadout));
    f.children().toggle(ChildRow::BathyBasicConfiguration);
    f.children().toggle(ChildRow::BathyUncertaintyDisplay);
    f.state().onePPSWendrik = true;
    settings::Profile profile;
    saveLayout(f, profile, tmp.file("Layout.Okg"));
    // The advanced dialog saved as visible as well: only the basic one reopens.
    settings::ProfileSection(profile, "AdvBathyParametersPosition").writeInt("visible", 1);

    const config::WindowLayout layout = config::readWindowLayout(profile, {});
    CMainFrame& next = make(27);
    next.applyLayout(layout);
    next.restoreSavedWindows();
    next.restoreFloatingReadouts();
    ui::ChildWindow* readout = next.children().window(ChildRow::FloatingAltitude);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->pos(), QPoint(300, 200));
    EXPECT_TRUE(MainFrameProbe::isViewMenuItemChecked(next, cmd::kAltitudeReadout));
    EXPECT_TRUE(next.children().isOpen(ChildRow::BathyBasicConfiguration));
    EXPECT_FALSE(next.children().isOpen(ChildRow::BathyAdvancedConfiguration));
    EXPECT_FALSE(next.children().isOpen(ChildRow::BathyUncertaintyDisplay));
    EXPECT_TRUE(next.state().onePPSWendrik);
    EXPECT_EQ(displays.framePlacements, (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // A closed readout is saved at left 0, top 43; a file without "popupKavrin" asks for the
    // installed array.
    next.children().closeChild(ChildRow::FloatingAltitude);
    next.children().setKeepOpen(ChildRow::FloatingAltitude, 0, false);
    config::LiveLayout closed;
    next.fillLiveLayout(closed);
    EXPECT_EQ(closed.readouts[1], (config::FloatingReadoutPlacement{false, 0, 43}));
    settings::Profile empty;
    empty.setApplicationProfile(tmp.file("Empty.Okg"));
    CMainFrame& kavrin = make(68);
    kavrin.applyLayout(config::readWindowLayout(empty, {}));
    linkUp = true;
    MainFrameProbe::installedArray(kavrin).prompt();
    EXPECT_TRUE(kavrin.children().isOpen(ChildRow::SonarConfigSelection));
}

// The bathymetry windows open at exit reopen where they stood at the next start (each whole on
// the offscreen platform's 800 x 600 screen), a closed one stays closed, and the layout saved
// again after the restore is the same file.
TEST_F(FrameTest, SavedBathyWindowsReopenWhereTheyStood) {
    struct Placed {
        ChildRow row;
        QRect rect;
    };
    const Placed placed[] = {
        {ChildRow::BathyInterferometryDisplay, QRect(40, 300, 320, 240)},
        {ChildRow::BathyBinningDisplay, QRect(380, 310, 330, 250)},
        {ChildRow::SeafloorDisplay, QRect(460, 320, 300, 260)},
        {ChildRow::BathyBasicConfiguration, QRect(100, 120, 400, 300)},
    };
    CMainFrame& f = make(27);
    // Opened and closed again: not reopened.
    f.children().toggle(ChildRow::BathyAdvancedConfiguration);
    f.children().toggle(ChildRow::BathyAdvancedConfiguration);
    for (const Placed& p : placed) {
        f.children().toggle(p.row);
        ui::ChildWindow* window = f.children().window(p.row);
        ASSERT_NE(window, nullptr);
        window->setGeometry(p.rect);
    }
    settings::Profile profile;
    const std::string first = tmp.file("First.Okg");
    saveLayout(f, profile, first);

    CMainFrame& next = make(27);
    next.applyLayout(config::readWindowLayout(profile, {}));
    next.restoreSavedWindows();
    for (const Placed& p : placed) {
        const ui::ChildWindow* window = next.children().window(p.row);
        ASSERT_NE(window, nullptr) << static_cast<int>(p.row);
        EXPECT_EQ(window->geometry(), p.rect) << static_cast<int>(p.row);
    }
    EXPECT_FALSE(next.children().isOpen(ChildRow::BathyAdvancedConfiguration));
    settings::Profile second;
    saveLayout(next, second, tmp.file("Second.Okg"));
    EXPECT_EQ(test::TempDir::read(tmp.file("Second.Okg")), test::TempDir::read(first));
}

// Load Configuration reloads every open window from the settings, whether or not a file was
// chosen, and removes those ended with "Done".
TEST_F(FrameTest, LoadConfigurationReloadsOpenWindowsAndRemovesDoneOnes) {
    CMainFrame& f = make(27);
    ChildWindows& c = f.children();
    c.open(ChildRow::ConfigNav);
    c.open(ChildRow::ConfigAlerts);
    c.open(ChildRow::SonarConfigSelection);
    c.open(ChildRow::FloatingDepth);
    c.open(ChildRow::BathyBinningDisplay);
    for (int channel : {0, 4})
        MainFrameProbe::imageCaptures(f).toggle(channel, QStringLiteral("C"));
    c.open(ChildRow::TopsideStatusInfoTesmir);
    c.window(ChildRow::ConfigAlerts)->hide();  // put aside, its flag set: reloaded all the same
    pressDone(c.window(ChildRow::ConfigNav));
    pressDone(c.window(ChildRow::FloatingDepth));

    f.triggerCommand(cmd::kLoadConfiguration);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(c.isOpen(ChildRow::ConfigNav));
    EXPECT_EQ(least(f, ChildRow::ConfigAlerts)->loads(), 1);
    EXPECT_FALSE(c.isOpen(ChildRow::SonarConfigSelection)) << "always closed";
    EXPECT_FALSE(c.isOpen(ChildRow::FloatingDepth));
    EXPECT_EQ(c.position(ChildRow::FloatingDepth), (ReadoutPosition{0, 43}));
    EXPECT_EQ(least(f, ChildRow::BathyBinningDisplay)->refreshes(), 1) << "painted";
    EXPECT_EQ(least(f, ChildRow::ConfigImageCapture, 0)->loads(), 1);
    EXPECT_EQ(least(f, ChildRow::ConfigImageCapture, 4)->loads(), 1);
    EXPECT_EQ(least(f, ChildRow::TopsideStatusInfoTesmir)->loads(), 0) << "closed only when done";

    // A readout open with its flag set reprints its value.
    c.open(ChildRow::FloatingAltitude);
    f.triggerCommand(cmd::kLoadConfiguration);
    EXPECT_EQ(least(f, ChildRow::FloatingAltitude)->textUpdates(), 1);
    f.triggerCommand(cmd::kSaveConfiguration);
    EXPECT_EQ(saves, 1);
}

// The frame's end closes every window still open; a late survey record is harmless.
TEST_F(FrameTest, TheFrameClosesItsWindowsAndLeavesTheSurveyReceiver) {
    CMainFrame& f = make(4);
    QPointer<ui::ChildWindow> dialog = f.children().open(ChildRow::ConfigNav);
    f.children().open(ChildRow::DiagnosticInfoSonar);
    MainFrameProbe::imageCaptures(f).toggle(3, QStringLiteral("C"));
    QPointer<ui::ChildWindow> capture = f.children().window(ChildRow::ConfigImageCapture, 3);
    EXPECT_EQ(survey.count(), 1u);
    TarvikKQSSS record;
    record.eventNumber = 42;
    survey.publish(record);
    ASSERT_NE(f.latestExternalMessage()->get(), nullptr);
    EXPECT_EQ(f.latestExternalMessage()->get()->eventNumber, 42u);
    const std::shared_ptr<LatestMessageSlot> slot = f.latestExternalMessage();
    frame.reset();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(capture.isNull());
    EXPECT_EQ(survey.count(), 0u);
    survey.publish(record);
    EXPECT_EQ(slot->get()->eventNumber, 42u);
}

}  // namespace
}  // namespace qv
