// The main frame's status update: the lines on the bars, the call counter with the panes, the
// health query and the health evaluation, the pane looks, and the altitude alarm.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/settings/StorageIF.h"
#include "display/document/CSubBottomData.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CommandIds.h"
#include "alarms/StatusMonitor.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/mainframe/FrameFixture.h"
#include "tests/alarms/AlarmsFixture.h"

namespace qv::test {
namespace {

class StatusBarTest : public FrameTest {
protected:
    StatusBarTest() { bus.start(kDefaultProcessorQueueSize, MessageProcessor::WorkerMode::Manual); }
    void SetUp() override {
        FrameTest::SetUp();
        general.changeCount = 1;  // nothing to load from a profile
        storage.modifyStatus([](StorageStatus& s) { s.freeDiskSpace = int64_t{500} << 20; });
    }
    void TearDown() override {
        frame.reset();
        doc.reset();
    }
    // A frame of the type with the status sources and a display document.
    CMainFrame& makeStatus(int type, bool withDocument = true) {
        statusSources = [this](MainFrameServices& s) {
            s.alarms = &monitor;
            s.storage = &storage;
            s.general = &general;
            s.navigationFreshness = [this] { return freshness; };
            s.bathymetryProcessing = [this] { return processing; };
        };
        CMainFrame& f = make(type);
        doc.reset();
        displays.doc = nullptr;
        if (withDocument) {
            DocumentSetup setup{store, general, app.profile(), SystemType{type}, 0, {}};
            doc = std::make_unique<CSubBottomData>(bank.table, setup);
            displays.doc = doc.get();
        }
        return f;
    }
    // Shows a side-scan trace with the header's altitude (mm).
    void showAltitude(int32_t millimetres) {
        auto record = traceRecord(20, 0, 2);
        record->header.altitude = millimetres;
        record->header.validityFlags = ValidAltitude;
        doc->update(std::move(record));
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) frame->statusBarUpdater().update();
    }
    // Whether the alarm sounds after the next sonar data message.
    bool soundsAfterPing() {
        EXPECT_EQ(bus.postMessage(makePing({}), MessageSourceDisplay), kPostQueued);
        while (bus.step() == MessageProcessor::StepResult::Message) {
        }
        return monitor.getAlerterControl().sound.load() != 0;
    }
    QString pane(int index) const { return frame->statusBar()->paneText(index); }
    const CStatusPaneInfo& look(int index) const { return *frame->statusBar()->getPaneInfo(index); }

    StorageIF storage{app};
    MessageProcessor bus{"displayBus"};
    RecordingToneSink tones;
    StatusMonitor monitor{{.profile = app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [] { return 2; },
                           .tones = tones}};
    int freshness = 2;
    bool processing = true;
    CallLog log;
    ViewBank bank{log};
    std::unique_ptr<CSubBottomData> doc;
};

TEST_F(StatusBarTest, WithoutADocumentNothingChangesAndTheCounterStays) {
    makeStatus(4, false);
    frame->statusBar()->setPaneText(0, "before");
    ticks(25);
    EXPECT_EQ(frame->statusBarUpdater().state().statusTick, 0);
    EXPECT_EQ(pane(0), "before");
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(sonar->getSubsystemConfig(slot).HealthQueryRequest, 0);
    EXPECT_EQ(frame->statusBarUpdater().state().shownPaneState[0], -1000) << "no pane was written";
}

TEST_F(StatusBarTest, LineAOnTheSecondBarAndLineBOnTheMainBar) {
    makeStatus(4);
    ASSERT_NE(MainFrameProbe::statusBar2(*frame), nullptr);
    ticks(1);
    const QString lineA = MainFrameProbe::statusBar2(*frame)->paneText(0);
    EXPECT_TRUE(lineA.startsWith(" SSL: 0  SSH: 0   ")) << lineA.toStdString();
    EXPECT_TRUE(pane(0).contains("Free Space: 500 MB")) << pane(0).toStdString();

    // The survey edition has one bar: line A goes there.
    makeStatus(62);
    EXPECT_EQ(MainFrameProbe::statusBar2(*frame), nullptr);
    ticks(1);
    EXPECT_TRUE(pane(0).startsWith(" SSL: 0  SSH: 0  ")) << pane(0).toStdString();
}

TEST_F(StatusBarTest, TheCounterRunsPanesHealthAndTheHealthQuery) {
    // No link here: the request stays on the slot record, where the facade would send it from
    // (the program test sees it reach the sonar).
    struct Case {
        int type;
        int slot;  // -1: no query
    } cases[] = {{4, 1}, {75, 1}, {5, 0}, {48, 0}, {68, 0}, {0, -1}, {52, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        makeStatus(c.type);
        int evaluations = 0;
        frame->statusBarUpdater().setHealthEvaluation([&] { ++evaluations; });
        ticks(1);
        EXPECT_NE(frame->statusBarUpdater().state().shownPaneState[2], -1000) << "the panes at call 1";
        auto requested = [&] {
            std::vector<int> asked;
            for (int slot = 0; slot < 4; ++slot)
                if (sonar->getSubsystemConfig(slot).HealthQueryRequest != 0) asked.push_back(slot);
            return asked;
        };
        ticks(8);
        EXPECT_TRUE(requested().empty());
        ticks(1);
        EXPECT_EQ(requested(), c.slot < 0 ? std::vector<int>{} : std::vector<int>{c.slot}) << "the health query at call 10";
        EXPECT_EQ(evaluations, 0);
        ticks(10);
        EXPECT_EQ(evaluations, 1) << "the health evaluation at call 20";
    }
}

TEST_F(StatusBarTest, SonarRecordAndNetPanes) {
    makeStatus(4);
    app.displayLayout = 1;
    ticks(1);
    EXPECT_EQ(pane(1), "Sonar: OFF");
    EXPECT_TRUE(look(1).fill);
    EXPECT_EQ(look(1).background, kPaneRed);
    EXPECT_EQ(look(1).textColour, 0xFFFFFFu);
    EXPECT_EQ(pane(3), "Record: OFF");
    EXPECT_EQ(look(3).background, kPaneRed);
    EXPECT_EQ(pane(4), "NET: OFF ");
    EXPECT_EQ(general.sonarNetworkFlag.load(), 0);

    // Playback with nothing pinging: a yellow "Playback" and a stopped recording in the normal look.
    storage.modifyStatus([](StorageStatus& s) { s.playbackState = StorageStatus::kPlaybackPlaying; });
    linkUp = true;
    ticks(10);
    EXPECT_EQ(pane(1), "Playback");
    EXPECT_EQ(look(1).background, kPaneYellow);
    EXPECT_EQ(look(1).textColour, 0u);
    EXPECT_EQ(pane(3), "Record: OFF");
    EXPECT_FALSE(look(3).fill);
    EXPECT_EQ(pane(4), "NET: ON ");
    EXPECT_EQ(general.sonarNetworkFlag.load(), 1);

    // Recording with the disk nearly full: yellow "Record: ON ".
    storage.modifyStatus([](StorageStatus& s) {
        s.playbackState = StorageStatus::kPlaybackLive;
        s.recordState = StorageStatus::kRecording;
        s.freeDiskSpace = int64_t{50} << 20;
    });
    monitor.start();
    AlertSettings alerts = monitor.getAlertSettings();
    alerts.diskEnable = 1;
    alerts.navigationEnable = 0;
    monitor.setAlertSettings(alerts);
    ticks(1);
    ASSERT_EQ(bus.postMessage(makePing({}), MessageSourceDisplay), kPostQueued);
    while (bus.step() == MessageProcessor::StepResult::Message) {
    }
    ASSERT_NE(monitor.getAlarmFlags() & AlarmDiskNearlyFull, 0u);
    ticks(9);
    EXPECT_EQ(pane(3), "Record: ON ");
    EXPECT_TRUE(look(3).fill);
    EXPECT_EQ(look(3).background, kPaneYellow);

    // The disk falls behind the recording: red "Record: BEHIND" at the next update, not two
    // seconds later; and "Record: ON " again as soon as it caught up.
    storage.modifyStatus([](StorageStatus& s) { s.recordBehind = true; });
    ticks(1);
    EXPECT_EQ(pane(3), "Record: BEHIND");
    EXPECT_EQ(look(3).background, kPaneRed);
    storage.modifyStatus([](StorageStatus& s) { s.recordBehind = false; });
    ticks(1);
    EXPECT_EQ(pane(3), "Record: ON ");
}

TEST_F(StatusBarTest, PowerPane) {
    struct Case {
        float power;
        bool pinging;
        const char* text;
        bool red;
    } cases[] = {
        {100, false, "Power: OFF", false}, {-1, false, "Power: ERROR", true}, {100, true, "Power: FULL", false},
        {50, true, "Power: LOW", true},    {0, true, "Power: OFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        makeStatus(4);
        app.displayLayout = 1;
        for (int slot : {1, 2}) {
            sonar->changeSlot(slot, [&](SubsystemConfig& config) {
                config.PulsePower[0] = c.power;
                config.SonarOn = c.pinging ? 1 : 0;
            });
        }
        ticks(1);
        EXPECT_EQ(pane(5), c.text);
        EXPECT_EQ(look(5).fill, c.red);
    }
}

// With bathymetry the second pane follows the processing switch instead of the navigation.
TEST_F(StatusBarTest, BathymetryPaneFollowsTheProcessingSwitch) {
    makeStatus(4);
    app.bathyFrequency = 3;
    ticks(1);
    EXPECT_EQ(pane(2), "Bathymetry: ON");
    EXPECT_FALSE(look(2).fill);
    // A missing engine input reads ERR in red for as long as it is missing; the warning
    // windows play no part.
    bool missing = true;
    frame->statusBarUpdater().setEngineInputMissing([&] { return missing; });
    ticks(10);
    EXPECT_EQ(pane(2), "Bathymetry: ERR");
    EXPECT_EQ(look(2).background, kPaneRed);
    frame->children().open(ChildRow::RollWarning);
    missing = false;
    ticks(10);
    EXPECT_EQ(pane(2), "Bathymetry: ON") << "the input is back, its warning still open";
    missing = true;
    processing = false;
    ticks(10);
    EXPECT_EQ(pane(2), "Bathymetry: OFF") << "processing off outranks a missing input";
    EXPECT_EQ(look(2).background, kPaneRed);
}

// A new colour scheme rewrites every pane with the new button-text colour.
TEST_F(StatusBarTest, ANewColourSchemeRewritesThePanes) {
    makeStatus(4);
    app.displayLayout = 1;
    linkUp = true;
    ticks(1);
    ASSERT_EQ(pane(4), "NET: ON ");
    QPalette palette = frame->statusBar()->palette();
    palette.setColor(QPalette::ButtonText, QColor(10, 20, 30));
    frame->statusBar()->setPalette(palette);
    ticks(10);
    EXPECT_EQ(look(0).textColour, colourRgb(10, 20, 30));
    EXPECT_EQ(look(4).textColour, colourRgb(10, 20, 30)) << "the unchanged NET pane is rewritten";
    EXPECT_EQ(frame->statusBarUpdater().state().shownTextColour, colourRgb(10, 20, 30));
}

// Types with a pulse mode judge the signal only in pulse mode 1; a good signal is told either way.
TEST_F(StatusBarTest, SignalPaneOfThePulseModeTypes) {
    struct Case {
        int16_t peak;
        int pulseMode;
        const char* text;
        bool filled;
    } cases[] = {
        {32767, 0, "Signal: NA", false},  {32767, 1, "Signal: MAX", true}, {5000, 0, "Signal: GOOD", false},
        {5000, 1, "Signal: GOOD", false}, {10, 1, "Signal: NONE", true},   {10, 0, "Signal: NA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " pulse mode " + std::to_string(c.pulseMode));
        makeStatus(13);
        app.displayLayout = 1;
        monitor.start();
        sonar->changeSlot(1, [&](SubsystemConfig& config) {
            config.SonarOn = 1;
            config.PulseMode = c.pulseMode;
        });
        for (uint8_t channel : {0, 1}) {
            ASSERT_EQ(bus.postMessage(makePing({.channel = channel, .peak = c.peak}), MessageSourceDisplay), kPostQueued);
            while (bus.step() == MessageProcessor::StepResult::Message) {
            }
        }
        ticks(1);
        EXPECT_EQ(pane(6), c.text);
        EXPECT_EQ(look(6).fill, c.filled);
    }
}

TEST_F(StatusBarTest, AltitudeAlarmOpensItsReadoutOnceAndSounds) {
    makeStatus(4);
    monitor.start();
    AlertSettings alerts = monitor.getAlertSettings();
    alerts.altitudeEnable = 1;
    alerts.altitudeAudible = 1;
    alerts.altitudeLevel = 10.0f;
    alerts.navigationEnable = 0;
    alerts.diskEnable = 0;
    monitor.setAlertSettings(alerts);

    showAltitude(10000);  // exactly the level: nothing
    ticks(1);
    EXPECT_FALSE(frame->children().isOpen(ChildRow::FloatingAltitude));
    EXPECT_FALSE(soundsAfterPing());

    showAltitude(9999);
    ASSERT_EQ(doc->latest().altitude, 9999);
    ticks(10);
    ASSERT_TRUE(frame->children().isOpen(ChildRow::FloatingAltitude));
    ui::ChildWindow* readout = frame->children().window(ChildRow::FloatingAltitude);
    EXPECT_TRUE(MainFrameProbe::isViewMenuItemChecked(*frame, cmd::kAltitudeReadout));
    EXPECT_TRUE(soundsAfterPing());
    EXPECT_EQ(monitor.getAlarmFlags() & AlarmAltitude, 0u) << "the altitude bit stays the frame's own";
    ticks(10);
    EXPECT_EQ(frame->children().window(ChildRow::FloatingAltitude), readout) << "opened once";

    showAltitude(0);  // no altitude: no alarm
    ticks(10);
    EXPECT_FALSE(soundsAfterPing());
}

}  // namespace
}  // namespace qv::test
