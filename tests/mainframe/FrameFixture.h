/*
 * Builds a main frame on fakes so that tests can drive it and read back what it asked for.
 * FrameTest::make() creates a sonar facade and a frame for one system type, and wires the frame's
 * services and handlers to fixture members: some supply values the test sets, others count or list
 * the frame's requests. tick() then runs one periodic update. A test sets anything that loading
 * should see before make(), and changes the rest between ticks. The settings, counters and
 * recordings belong to the fixture, so they carry over from one make() to the next.
 */
#pragma once
// A main frame of a system type offscreen, with what it reads around it: the application
// object, the display settings, a sonar facade over a recording command sink, the engine's
// status records and the survey receiver, and a displays window that records what the frame
// asks of it.

#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/survey/ActiveSurveySource.h"
#include "core/app/COkarn2App.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarAccess.h"
#include "core/sonarif/SonarIF.h"
#include "display/frames/PaneLayoutState.h"
#include "display/store/DisplaySettings.h"
#include "display/views/DisplayState.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/FrameDisplayWindow.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/TempDir.h"

namespace qv::test {

// Most overrides only append their arguments or count the call, so a test checks both the number
// and the order of requests. Nothing clears the lists, so after a second make() compare against an
// earlier count.
class RecordingDisplayWindow final : public FrameDisplayWindow {
public:
    struct Size {
        int width;
        int height;
        // Lets a test compare a recorded size, or the whole list of them, with one expectation.
        bool operator==(const Size&) const = default;
    };

    void showControls(bool shown) override { controls.push_back(shown); }
    void layoutPanes(int width, int availableHeight) override { layouts.push_back({width, availableHeight}); }
    void place(int x, int y, int width, int height) override { places.push_back({x, y, width, height}); }
    // As the displays window does: what it lays out is recorded in the facade's state.
    void applySideScanLayout() override {
        ++sideScanLayouts;
        // Null until make() has pointed it at a facade; the call is then only counted.
        if (transmit) transmit->applyPingFlags();
    }
    void applySubBottomLayout() override {
        ++subBottomLayouts;
        if (transmit) transmit->applySinglePulse();
    }
    void refreshFloatingFrameLayout(int frame) override { frameLayouts.push_back(frame); }
    void applyFloatingFramePlacement(int frame, const settings::WindowPlacementRecord&) override {
        // Only the frame index is kept; the placement record itself is dropped.
        framePlacements.push_back(frame);
    }
    void toggleFloatingFrameMinimised(int frame, bool hideWhenMinimised) override {
        minimisedToggles.push_back({frame, hideWhenMinimised});
    }
    const CSubBottomData* document() const override { return doc; }
    DisplayState* displayState() override { return &state; }

    std::vector<bool> controls;
    std::vector<Size> layouts;
    std::vector<QRect> places;
    int sideScanLayouts = 0;
    int subBottomLayouts = 0;
    std::vector<int> frameLayouts;
    std::vector<int> framePlacements;
    std::vector<std::pair<int, bool>> minimisedToggles;
    const CSubBottomData* doc = nullptr;
    DisplayState state;
    TransmitState* transmit = nullptr;  // the sonar facade's
};

// The survey store's active survey as the frame reads it: none until a test sets one.
class FakeActiveSurvey final : public ActiveSurveySource {
public:
    std::optional<SurveyRecord> getActiveSurvey() const override { return survey; }
    std::optional<SurveyRecord> survey;
};

// The survey sentence receiver's observer list as the frame sees it.
class SurveyFeed {
public:
    uint64_t add(SurveyStatusFeed::Observer observer) {
        // Ids start at 1 and are not reused: the first add stores and returns 1 and leaves next_
        // at 2, even if observer 1 is removed later.
        observers_.emplace_back(next_, std::move(observer));
        return next_++;
    }
    void remove(uint64_t id) {
        // An unknown id removes nothing.
        std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
    }
    void publish(const TarvikKQSSS& record) const {
        // Walks the live list, so an observer must not add or remove observers while it is being
        // called.
        for (const auto& [id, observer] : observers_) observer(record);
    }
    size_t count() const { return observers_.size(); }

private:
    std::vector<std::pair<uint64_t, SurveyStatusFeed::Observer>> observers_;
    uint64_t next_ = 1;
};

class FrameTest : public TempDirTest {
protected:
    void SetUp() override { app.setProfileName(tmp.file("Profile.ini")); }
    // The frame's callbacks capture the fixture, and a derived fixture's members are destroyed
    // before this class's. Dropping the frame here ends it while everything it may call still
    // exists.
    void TearDown() override { frame.reset(); }

    // A frame of the type, loaded as start-up loads it; displays: plug the recording window.
    CMainFrame& make(int type, bool displaysPlugged = true,
                     std::function<std::vector<ToolbarItem>(int)> resources = toolbarItems) {
        // The old frame holds a raw pointer to the old facade, so it has to go before sonar is
        // replaced below.
        frame.reset();
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
        deps.pause = {};
        sonar = std::make_unique<SonarIF>(deps);
        // The transmit state belongs to the facade just made, so this pointer is renewed on every
        // make().
        displays.transmit = &sonar->transmitState();
        MainFrameServices services{.app = app};
        services.sonar = sonar.get();
        services.arrayChoiceCount = [this] { return sonar->getArrayChoiceCount(); };
        services.arrayChoicesVersion = [this] { return sonar->getArrayChoicesVersion(); };
        services.displaySettings = &store;
        services.paneLayout = &panes;
        services.commandLinkUp = [this] { return linkUp.load(); };
        services.engineStatus = &records;
        services.surveyStatus.add = [this](SurveyStatusFeed::Observer o) { return survey.add(std::move(o)); };
        services.surveyStatus.remove = [this](uint64_t id) { survey.remove(id); };
        services.toolbarResource = std::move(resources);
        services.general = &general;
        services.surveys = &activeSurvey;
        services.stopPlayback = [this] { ++playbackStops; };
        services.switchChartPrinterOff = [this] { ++printerOffs; };
        // Runs after the defaults above, so it can also replace one of them; it must be set before
        // make() to have an effect.
        if (statusSources) statusSources(services);
        MainFrameHandlers handlers;
        handlers.exit = [this](startup::ExitKind kind) { exits.push_back(kind); };
        handlers.loadConfiguration = [this] { ++loads; };
        handlers.saveConfiguration = [this] { ++saves; };
        frame = std::make_unique<CMainFrame>(std::move(services), std::move(handlers));
        // The result is kept, not asserted, so a test can also examine a load that fails.
        loaded = frame->load(systemTypeRow(SystemType{type}));
        // Plugged in after loading, so the recordings hold nothing from the load itself.
        if (displaysPlugged) frame->setDisplayWindow(&displays);
        return *frame;
    }
    void setSlot(int slot, int enableControl, int sonarOn) {
        sonar->changeSlot(slot, [&](SubsystemConfig& c) {
            c.EnableControl = enableControl;
            c.SonarOn = sonarOn;
        });
    }
    void tick() {
        // Calls the update directly instead of waiting for a timer, then lets Qt deliver the
        // events it queued.
        MainFrameProbe::updateOnTick(*frame);
        QApplication::processEvents();
    }

    // Declaration order matters: general and store are built from app, and members are destroyed
    // in reverse, so the frame, declared last, goes before all that it points to.
    COkarn2App app;
    GeneralSettings general{app};
    DisplaySettings store{app, general};
    PaneLayoutState panes;
    RecordingSink sink;
    std::atomic<int32_t> transitions{0};
    std::unique_ptr<SonarIF> sonar;
    EngineStatusRecords records;
    SurveyFeed survey;
    std::atomic<bool> linkUp{false};
    std::vector<startup::ExitKind> exits;
    int loads = 0;
    FakeActiveSurvey activeSurvey;
    int playbackStops = 0;
    int printerOffs = 0;
    int saves = 0;
    bool loaded = false;
    RecordingDisplayWindow displays;
    // Adds the status bar's sources to the frame's services.
    std::function<void(MainFrameServices&)> statusSources;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace qv::test
