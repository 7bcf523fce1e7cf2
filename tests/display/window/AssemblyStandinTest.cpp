// The displays window as the program makes it, offscreen, for a side-scan and sub-bottom type
// with floating frames: the sonar stand-in streams three side-scan frequencies and a sub-bottom
// channel through the network manager and the display data processor, the window's timer on
// the fake clock drains them through the document, and every floating frame's views show the
// stand-in's pings. Also: which displays each arrangement makes, and the layouts following
// the pinging frequencies.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include <memory>
#include <set>

#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonar/TransmitState.h"
#include "display/frames/MiniFrame.h"
#include "display/frames/PaneLayoutState.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/CWaterFallView.h"
#include "display/window/DisplayWindowAssembly.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class AssemblyTest : public test::ProcessingFixture {
protected:
    void TearDown() override {
        assembly.reset();
        ProcessingFixture::TearDown();
    }
    // The application set up as start-up does for the type.
    DisplayWindowAssembly& make(int type) {
        const SystemTypeRow& row = systemTypeRow(SystemType{type});
        app.systemType = SystemType{type};
        app.waterfallArrangement = row.waterfallArrangement;
        app.subBottomArrangement = row.subBottomArrangement;
        app.displayLayout = row.displayLayout;
        test::mapDisplayChannels(store, row.channelMap);
        DisplayWindowServices s{
            .app = app, .displaySettings = store, .displayQueues = queues, .general = general, .paneLayout = panes};
        s.transmit = &transmit;
        assembly = std::make_unique<DisplayWindowAssembly>(std::move(s));
        parent.resize(1100, 300);
        EXPECT_TRUE(assembly->create(&parent, false));
        parent.show();
        return *assembly;
    }
    bool tick(platform::FakeClock& clock) {
        const int before = assembly->window()->core().tickCount();
        clock.advance(DisplayWindowCore::kTickMs);
        return test::waitUntil([&] {
            QApplication::processEvents();
            return assembly->window()->core().tickCount() != before;
        });
    }
    // Distinct colours in the rows `rows` of a view as the operator sees it.
    static size_t coloursIn(QWidget& view, int firstRow, int lastRow) {
        const QImage image = view.grab().toImage();
        std::set<QRgb> colours;
        for (int y = firstRow; y < std::min(image.height(), lastRow); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        return colours.size();
    }

    PaneLayoutState panes;
    QWidget parent;
    TransmitState transmit;  // the sonar facade's, which the layouts follow
    std::unique_ptr<DisplayWindowAssembly> assembly;

    // The side-scan waterfalls in the document's table.
    std::vector<CWaterFallView*> sideScanWaterfalls() const {
        std::vector<CWaterFallView*> out;
        for (int slot = 0; slot < DisplayViewTable::kSideScanSlots; ++slot)
            if (auto* v = dynamic_cast<CWaterFallView*>(assembly->views().at(ViewKind::SideScanWaterfall, slot)))
                out.push_back(v);
        return out;
    }
};

TEST_F(AssemblyTest, EachArrangementMakesItsDisplaysAndTheirViewsLeaveWithTheWindow) {
    struct Case {
        int type;
        bool paneFrame;
        std::vector<FloatingFrameSlot> frames;
        size_t sideScanWaterfalls;
    };
    using S = FloatingFrameSlot;
    const Case cases[] = {
        {4, true, {}, 4},   // dual-frequency side-scan
        {29, true, {}, 4},  // side-scan and sub-bottom tiled
        {75, false, {S::LowFrequency, S::HighFrequency, S::VeryHighFrequency, S::SubBottom}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DisplayWindowAssembly& a = make(c.type);
        ASSERT_NE(a.window(), nullptr);
        EXPECT_EQ(a.window()->parentWidget(), &parent);
        EXPECT_EQ(a.paneFrame() != nullptr, c.paneFrame);
        EXPECT_GT(a.window()->controlSheet()->count(), 0);
        int made = 0;
        for (int slot = 0; slot < 6; ++slot) made += a.floatingFrame(static_cast<S>(slot)) != nullptr;
        EXPECT_EQ(made, static_cast<int>(c.frames.size()));
        for (S slot : c.frames) {
            MiniFrame* frame = a.floatingFrame(slot);
            ASSERT_NE(frame, nullptr) << static_cast<int>(slot);
            EXPECT_TRUE(frame->isVisible());
            EXPECT_TRUE(frame->isWindow());
        }
        EXPECT_EQ(sideScanWaterfalls().size(), c.sideScanWaterfalls);
        if (c.type != 4) { EXPECT_NE(a.views().at(ViewKind::SubBottomWaterfall, 0), nullptr); }

        // The window may go first (its parent closing): every view in it, floating frames
        // included, leaves the document's table with it, and the assembly then has no window
        // to take down.
        delete a.window();
        EXPECT_EQ(a.window(), nullptr);
        EXPECT_TRUE(sideScanWaterfalls().empty());
        for (ViewKind kind : {ViewKind::SubBottomWaterfall, ViewKind::Reflection, ViewKind::SubBottomWaveform})
            EXPECT_EQ(a.views().at(kind, 0), nullptr) << static_cast<int>(kind);
        assembly.reset();
    }
}

// The main frame's periodic update applies the layout when the pinging frequencies change.
TEST_F(AssemblyTest, ApplyingTheSideScanLayoutLaysThePanesOutForThePingingFrequencies) {
    DisplayWindowAssembly& a = make(4);
    ASSERT_NE(a.paneFrame(), nullptr);
    // Both frequencies: both side-scan sets have rows.
    transmit.setPingFlags(3);
    a.applySideScanLayout();
    EXPECT_EQ(transmit.appliedPingFlags(), 3);
    auto* high = dynamic_cast<QWidget*>(a.views().at(ViewKind::SideScanWaterfall, 2));
    auto* low = dynamic_cast<QWidget*>(a.views().at(ViewKind::SideScanWaterfall, 0));
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    const int lowHeight = low->height();
    // Only the low frequency pings: its set takes the frame, the other is hidden.
    transmit.setPingFlags(1);
    a.applySideScanLayout();
    EXPECT_EQ(transmit.appliedPingFlags(), 1);
    EXPECT_GT(low->height(), lowHeight);
    EXPECT_FALSE(high->isVisible() && high->height() > 0);
}

TEST_F(AssemblyTest, StandinPingsReachEveryFloatingFrameOfTheSideScanAndSubBottomType) {
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    constexpr int kType = 75;
    constexpr int kPings = 60;

    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    NetworkManager manager(app, basics.clock, basics.timeSync);
    BathyBinningSettings binning(app);
    const DataProcessorServices dp =
        test::busServices(services, manager.displayBus(), manager.sonarInputBus(), app, binning);
    app.systemType = SystemType{kType};
    auto processor = std::make_unique<OkarnDisplaysDataProcessor>(dp);
    DisplayWindowAssembly& a = make(kType);
    for (FloatingFrameSlot slot : {FloatingFrameSlot::LowFrequency, FloatingFrameSlot::HighFrequency,
                                   FloatingFrameSlot::VeryHighFrequency, FloatingFrameSlot::SubBottom})
        a.floatingFrame(slot)->resize(500, 400);

    manager.setSettings(test::standinLinkSettings(app.profile(), kType, sonar));
    ASSERT_TRUE(test::waitUntil([&] {
        return manager.getLinkStatus().links[1].up() && sonar.connected(standin::SonarPort::Data);
    }));

    standin::SceneSettings scene;
    scene.sideScanSamples = 1024;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(
        seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    for (uint8_t subsystem : {20, 21, 22, 0}) pinger.setPinging(subsystem, true, 100);
    for (int n = 0; n < kPings; ++n) {
        pinger.step(n * 100);
        // Three side-scan pairs and one sub-bottom trace a ping.
        ASSERT_TRUE(test::waitUntil([&] { return queueCount(queues.displayQueue()) >= 7; })) << "ping " << n;
        ASSERT_TRUE(tick(clock));
    }
    processor.reset();

    const std::vector<CWaterFallView*> waterfalls = sideScanWaterfalls();
    ASSERT_EQ(waterfalls.size(), 6u);
    for (CWaterFallView* view : waterfalls) {
        int lines = 0;
        for (int i = 0; i < WaterfallEngine::kRingSize; ++i) lines += view->engine().ringLine(i) != nullptr;
        EXPECT_EQ(lines, kPings) << "side-scan slot " << view->slot();
        EXPECT_GT(coloursIn(*view, 20, 17 + kPings), 20u) << "side-scan slot " << view->slot();
    }
    auto* subBottom = dynamic_cast<CSBWaterFallView*>(a.views().at(ViewKind::SubBottomWaterfall, 0));
    ASSERT_NE(subBottom, nullptr);
    int traces = 0;
    for (int i = 0; i < SubBottomEngine::kRingSize; ++i) traces += subBottom->engine().ringColumn(i) != nullptr;
    EXPECT_EQ(traces, kPings);
    EXPECT_GT(coloursIn(*subBottom, 0, subBottom->height()), 4u);

    const auto dir = test::testOutputDir();
    EXPECT_TRUE(a.floatingFrame(FloatingFrameSlot::SubBottom)->grab().save(
        QString::fromStdString((dir / "displays_subbottom_frame.png").string())));
    EXPECT_TRUE(a.floatingFrame(FloatingFrameSlot::LowFrequency)->grab().save(
        QString::fromStdString((dir / "displays_low_frequency_frame.png").string())));
}

}  // namespace
}  // namespace qv
