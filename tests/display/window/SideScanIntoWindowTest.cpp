// Dual-frequency side-scan pings of the stand-in's synthetic scene at 10 pings a second for
// 10 s of fake time, through the display channel processing into the display queue, drained
// by the displays window's own timer through the display document into the four waterfalls
// (low and high frequency, port and starboard), offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "display/window/ControlPageWidget.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/display/window/WaterfallWindow.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

struct Frequency {
    int displayChannel;
    uint8_t subsystem;
    int displayKind;
};
constexpr Frequency kFrequencies[] = {{2, SubsystemSideScan0, 2}, {3, SubsystemSideScan1, 4}};

TEST(SideScanIntoWindow, TenSecondsAtTenPingsASecondMakeAHundredLinesPerSide) {
    const int64_t liveAtStart = DisplayMessage::liveCount();
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);

    test::ProgramBasics basics;
    GeneralSettings& general = basics.general;
    general.changeCount = 1;  // taken as loaded: no profile is read
    general.WaterSoundSpeed = 1500;
    general.SedimentSoundSpeed = 1500;
    DisplaySettings store(basics.app, general);
    DisplayDataQueues queues;
    const ProcessingServices services{
        .app = basics.app, .displaySettings = store, .displayQueues = queues, .general = general};
    display::BottomTracker tracker;
    std::vector<std::unique_ptr<DisplayChannelProcessor>> processors;
    for (const Frequency& f : kFrequencies) {
        store.changeChannel(f.displayChannel, [&](DisplayChannelSettings& c) {
            c.pairFlag = 1;
            c.subsystemCode = f.subsystem;
            c.sonarChannel = 0;
            c.displayKind = f.displayKind;
        });
        processors.push_back(std::make_unique<DisplayChannelProcessor>(f.displayChannel, services, tracker));
    }

    standin::SceneSettings sceneSettings;
    sceneSettings.sideScanSamples = 2000;
    const standin::SeafloorScene scene(sceneSettings);

    test::WaterfallWindow w(4, store, queues, general, basics.app.profile());
    ASSERT_TRUE(w.created);

    for (uint32_t ping = 1; ping <= 100; ++ping) {
        for (size_t f = 0; f < processors.size(); ++f) {
            SonarMessagePtr port = scene.sideScanPing(ping, kFrequencies[f].subsystem, 0);
            SonarMessagePtr stbd = scene.sideScanPing(ping, kFrequencies[f].subsystem, 1);
            ASSERT_TRUE(port && stbd);
            SonarDataHeader h0 = *sonarDataHeader(*port), h1 = *sonarDataHeader(*stbd);
            processors[f]->processSideScanChannel(
                port->header, {&h0, port->body().subspan(kSonarDataHeaderSize)},
                {&h1, stbd->body().subspan(kSonarDataHeaderSize)}, MessageSourceSonarData);
        }
        ASSERT_TRUE(w.tick(clock));
    }
    EXPECT_EQ(queueCount(queues.displayQueue()), 0u);
    for (CWaterFallView* view : w.views) {
        EXPECT_EQ(test::WaterfallWindow::linesIn(*view), 100) << "view slot " << view->slot();
        ASSERT_NE(view->engine().newestLine(), nullptr);
        EXPECT_EQ(view->engine().newestLine()->header.pingNumber, 100u);
        EXPECT_FALSE(view->isDirty());  // copied to the screen by the tick
    }
    // The signal page took the levels of the shown traces.
    auto* signal =
        dynamic_cast<ControlPageWidget*>(w.window.core().controlBar().page(ControlPageId::Receive));
    ASSERT_NE(signal, nullptr);
    EXPECT_GT(signal->meters().levelsUsed, 0);
    EXPECT_EQ(DisplayMessage::liveCount(), liveAtStart);
}

}  // namespace
}  // namespace qv
