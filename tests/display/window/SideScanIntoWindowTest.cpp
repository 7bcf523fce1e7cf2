// Side-scan pings of the stand-in's synthetic scene at 10 pings a second for 10 s of fake time,
// through the display channel processing into the display queue, drained by the displays
// window's own timer into the port and starboard waterfalls, offscreen.

#include <gtest/gtest.h>

#include <QApplication>

#include "common/messages/MessageTypes.h"
#include "display/general/GeneralSettings.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/store/DisplayStore.h"
#include "display/window/DisplayWindow.h"
#include "platform/Clock.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/display/window/ViewRoutingDocument.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kChannel = 2;

int linesIn(CWaterFallView& view) {
    int n = 0;
    for (int i = 0; i < WaterfallEngine::kRingSize; ++i) n += view.engine().ringLine(i) != nullptr;
    return n;
}

TEST(SideScanIntoWindow, TenSecondsAtTenPingsASecondMakeAHundredLinesPerSide) {
    const int64_t liveAtStart = DisplayMessage::liveCount();
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);

    GeneralSettings general;
    general.changeCount = 1;  // taken as loaded: no profile is read
    general.WaterSoundSpeed = 1500;
    general.SedimentSoundSpeed = 1500;
    DisplayStore store;
    store.setGeneralChangeCount(&general.changeCount);
    {
        LockedChannel c = store.lockChannel(kChannel);
        c->pairFlag = 1;
        c->subsystemCode = SubsystemSideScan0;
        c->sonarChannel = 0;
        c.markChanged();
    }
    ProcessingServices services;
    services.store = &store;
    services.general = &general;
    DisplayChannelProcessor processor(kChannel, services);

    standin::SceneSettings sceneSettings;
    sceneSettings.sideScanSamples = 2000;
    const standin::SeafloorScene scene(sceneSettings);

    test::ViewRoutingDocument document(1, 4);
    document.frame().resize(2 * 300, 400);
    document.frame().show();
    DisplayWindow window;
    window.resize(600, 200);
    window.core().setDisplayQueue(store.displayQueue());
    window.core().setDocument(&document);
    ASSERT_TRUE(window.createPages(4, false));
    window.show();

    for (uint32_t ping = 1; ping <= 100; ++ping) {
        SonarMessagePtr port = scene.sideScanPing(ping, SubsystemSideScan0, 0);
        SonarMessagePtr stbd = scene.sideScanPing(ping, SubsystemSideScan0, 1);
        ASSERT_TRUE(port && stbd);
        SonarDataHeader h0 = *sonarDataHeader(*port), h1 = *sonarDataHeader(*stbd);
        processor.processSideScanChannel(port->header, {&h0, port->body().subspan(kSonarDataHeaderSize)},
                                         {&h1, stbd->body().subspan(kSonarDataHeaderSize)}, MessageSourceSonarData);
        const int before = window.core().tickCount();
        clock.advance(DisplayWindowCore::kTickMs);
        ASSERT_TRUE(test::waitUntil([&] {
            QApplication::processEvents();
            return window.core().tickCount() != before;
        }));
    }
    EXPECT_EQ(queueCount(store.displayQueue()), 0u);
    for (CWaterFallView* view : document.views()) EXPECT_EQ(linesIn(*view), 100);
    EXPECT_EQ(document.views()[0]->engine().newestLine()->header.pingNumber, 100u);
    EXPECT_EQ(DisplayMessage::liveCount(), liveAtStart);
}

}  // namespace
}  // namespace qv
