// End to end, offscreen: the sonar stand-in streams dual-frequency side-scan pings at 10 pings
// a second for 10 s of fake time on its data port; the network manager puts them on the
// sonarInputBus, the display data processor queues the display records, and the displays
// window's timer, driven by the fake clock, drains them through the display document into the
// four waterfalls, which then hold 100 lines each.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <set>
#include <vector>

#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkManager.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/display/window/WaterfallWindow.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kType = 4;
constexpr int kPings = 100;

class StandinIntoWindowTest : public test::ProcessingFixture {};

TEST_F(StandinIntoWindowTest, TenSecondsOfPingsMakeAHundredLinesInEveryWaterfall) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    test::mapDisplayChannels(store, systemTypeRow(SystemType{kType}).channelMap);

    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    NetworkManager manager(app, basics.clock, basics.timeSync);
    BathyBinningSettings binning(app);
    const DataProcessorServices dp =
        test::busServices(services, manager.displayBus(), manager.sonarInputBus(), app, binning);
    auto processor = std::make_unique<OkarnDisplaysDataProcessor>(dp);

    test::WaterfallWindow w(kType, store, queues, general, app.profile());
    ASSERT_TRUE(w.created);

    manager.setSettings(test::standinLinkSettings(app.profile(), kType, sonar));
    ASSERT_TRUE(test::waitUntil([&] {
        return manager.getLinkStatus().links[1].up() && sonar.connected(standin::SonarPort::Data);
    }));

    standin::SceneSettings scene;
    scene.sideScanSamples = 1024;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(
        seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(20, true, 100);
    pinger.setPinging(21, true, 100);
    for (int n = 0; n < kPings; ++n) {
        pinger.step(n * 100);
        // The four records of the ping reach the queue before the window's next tick.
        ASSERT_TRUE(test::waitUntil([&] { return queueCount(queues.displayQueue()) >= 4; }))
            << "ping " << n;
        ASSERT_TRUE(w.tick(clock));
    }
    processor.reset();
    for (CWaterFallView* view : w.views)
        EXPECT_EQ(test::WaterfallWindow::linesIn(*view), kPings) << "view slot " << view->slot();

    // What the operator would see: the stand-in's seafloor in the newest 100 rows below the
    // band of every waterfall. A view that drew nothing there is one flat colour.
    for (CWaterFallView* view : w.views) {
        const QImage image = view->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 20; y < std::min(image.height(), 17 + kPings); y += 7)
            for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20u) << "view slot " << view->slot();
    }
    const auto shot = test::testOutputDir() / "display_window_standin_scene.png";
    EXPECT_TRUE(w.window.grab().save(QString::fromStdString(shot.string())));
}

}  // namespace
}  // namespace qv
