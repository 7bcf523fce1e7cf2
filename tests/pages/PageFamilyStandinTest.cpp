// The page family's shared machinery on a page of its own, in its window, against the real
// sonar facade over the network manager and the sonar stand-in: what a value box, a commit of
// two slots, a refresh and a transmit box send to the sonar (or do not), as the sonar sees it.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/SystemTypeTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonar/NetworkSonarCommands.h"
#include "core/sonarif/SonarIF.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PageFormat.h"
#include "core/sonarif/SonarAccess.h"
#include "pages/SonarPage.h"
#include "pages/proppagePlayback.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::SonarPort;

// A page of the family with two range boxes (slots 1 and 2), a box that sets both ranges at
// once, a transmit box for slot 1 and two level meters.
class TestPage final : public SonarPage {
public:
    // These ids tie together the registration in the constructor, the form layout built in SetUp
    // and the lookups in the tests. LowSpin is registered with the transmit row but has no place
    // in that layout.
    enum : int { On = 255, Low = 258, LowSpin = 259, High = 260, Both = 262, PortLevel = 265, StarboardLevel = 266 };

    // Controls are registered first and loadSettings comes last, because it writes through
    // member() to boxes that must already exist. Two meter levels are asked for, so the valid
    // meter channels are 0 and 1.
    TestPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services)
        : SonarPage(args, context, services, MeterRules{.levels = 2}) {
        addTransmitRow(On, "Sonar On", Low, LowSpin);
        addControl(High, ui::ControlKind::Box);
        addControl(Both, ui::ControlKind::Box);
        setMeterTexts(sideLevels(PortLevel, StarboardLevel));
        loadSettings();
    }
    // Fills the boxes from the slot records and takes a copy of both records, which refresh later
    // compares with. The box for both slots shows slot 1's range only, even when slot 2 differs.
    // Setting pushPending_ leaves the showing to the next pushIfPending.
    void loadSettings() override {
        const SubsystemConfig low = slot(1);
        showSlot(On, Low, low);
        member(High).text = formatRange(slot(2).PingRate);
        member(Both).text = formatRange(low.PingRate);
        low_.take(low);
        high_.take(slot(2));
        pushPending_ = true;
    }
    // The boxes are reloaded only when a slot record differs from the copy last shown; reloading
    // on every tick would wipe text the operator is still typing. The reload precedes
    // pushIfPending so that new values appear in the same tick. The meters are redrawn either way.
    void refresh() override {
        if (low_.differs(slot(1)) || high_.differs(slot(2))) loadSettings();
        pushIfPending();
        showSignalMeters();
    }

private:
    // The value is empty when the typed text is no number. The single-slot boxes take back
    // whatever commitRange returns, so a refused entry turns into the range in force and a bounded
    // one into its limit: 2000 typed comes back as 1500.
    void onCommitBox(int id, std::optional<double> value) override {
        auto bound = [this](float r) { return limitRange(r, 0); };
        if (id == Low) member(Low).text = formatRange(commitRange(1, value, bound));
        if (id == High) member(High).text = formatRange(commitRange(2, value, bound));
        if (id == Both && value) {
            const float range = limitRange(static_cast<float>(*value), 0);
            // Both records change inside one changeBoth call, so the facade is asked for a single
            // send; two separate commits would ask twice. PingRate is the field the range boxes
            // show, and 300 here reaches the sonar as 300000 for each side.
            changeBoth([range](SubsystemConfig& low, SubsystemConfig& high) {
                low.PingRate = high.PingRate = range;
                low.RangeOrRate = high.RangeOrRate = 1;
            });
        }
        // Stands outside the value check so that unusable text is replaced as well, by slot 1's
        // stored range.
        if (id == Both) member(Both).text = formatRange(slot(1).PingRate);
    }
    // Runs for checking and unchecking alike; switchTransmit works out which of the two happened.
    void onClick(int id) override {
        if (id == On) switchTransmit(On, 1, 0);
    }
    // The slot records as last shown, written by loadSettings alone. A commit makes them differ,
    // so the next refresh reloads the boxes.
    ShownSlot low_, high_;
};

// The Disk page's stop, counted, over the Disk page.
class CountingStop final : public DiskTransport {
public:
    void OnPlay() override { inner->OnPlay(); }
    void OnPause() override {}
    // Counts first, then forwards, so playback really ends and a test can check both the number of
    // stops and the storage state. inner must be set before this or OnPlay is called.
    void OnStopPlayback() override {
        ++stops;
        inner->OnStopPlayback();
    }
    void OnFastForward() override {}
    void OnRecord() override {}
    void OnStopRecord() override {}
    void OnNewFile() override {}
    int stops = 0;
    DiskTransport* inner = nullptr;
};

class PageFamilyStandinTest : public test::TempDirTest {
protected:
    void SetUp() override {
        app.applySystemTypeRow(systemTypeRow(SystemType{4}), "");
        basics.general.changeCount = 1;
        basics.general.WaterSoundSpeed = 1500.0f;
        ASSERT_TRUE(sonar.start());
        network = std::make_unique<NetworkManager>(app, basics.clock, basics.timeSync);
        sink = std::make_unique<NetworkSonarCommands>(*network);
        SonarIFDeps deps{*sink, app, basics.general, [this] { return commandLinkTransitions(*network); }};
        deps.sonarInputBus = &network->sonarInputBus();
        deps.pause = {};
        // A wake is only counted here and sends nothing. The send itself happens when drain calls
        // sendAsked, so a test can check how many sends were asked for before any goes out.
        deps.wakeSend = [this] { wakes.fetch_add(1); };
        facade = std::make_unique<SonarIF>(deps);
        facade->start();
        // The facade is attached to the command bus before the link settings are given, so it is
        // in place when the connection comes up.
        facade->attach(network->commandBus());
        network->setSettings(test::standinLinkSettings(app.profile(), 4, sonar));
        ASSERT_TRUE(test::waitUntil([&] { return network->getLinkStatus().links[0].up(); }));
        // The connect sequence: the queries, then the whole configuration.
        facade->heartbeat();
        ASSERT_TRUE(test::waitUntil([&] { return received(SystemTableMessage) == 1; }));
        facade->heartbeat();
        // This wait fixes the baseline the tests count from: the connect sequence delivers one
        // RangeMessage per side-scan subsystem, so one later commit makes the count 2.
        ASSERT_TRUE(test::waitUntil([&] { return received(RangeMessage, SubsystemSideScan1) == 1; }));
        // Drops the wakes of the connect sequence, so each test counts only its own.
        wakes.store(0);

        disk = std::make_unique<proppagePlayback>(
            test::PageHarness::argsOf(ControlPageId::Playback), ControlPageContext{},
            PageServices{.app = &app, .sonar = facade.get(), .storage = &storage, .binning = &binning});
        // A stop asked for by the page passes through the link to the counter and on to the real
        // Disk page, which acts on the storage.
        stop.inner = disk.get();
        link.attach(&stop);
        const PageServices services{.app = &app, .sonar = facade.get(), .disk = &link};
        page = std::make_unique<ControlBarPageWidget>(
            std::make_unique<TestPage>(test::PageHarness::argsOf(ControlPageId::Transmit), ControlPageContext{}, services),
            ui::FormLayout{{{0, {}, {{{TestPage::On, {}}, {TestPage::Low, {}}, {TestPage::High, {}}, {TestPage::Both, {}}},
                                 {{TestPage::PortLevel, {}}, {TestPage::StarboardLevel, {}}}}}}});
        page->show();
        page->refresh();  // the first tick shows what the construction loaded
    }
    // The page goes first because it holds pointers to the facade and the Disk page link. The
    // network is checked for null since TearDown also runs when SetUp gave up before creating it.
    void TearDown() override {
        page.reset();
        if (network) network->commandBus().stop();  // before the facade's controller goes
    }

    size_t received(uint16_t type, int subsystem = -1) const {
        size_t n = 0;
        for (const auto& m : sonar.received(SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            n += h.type == type && (subsystem < 0 || h.subsystem == subsystem);
        }
        return n;
    }
    // The newest matching message wins, and 0 means none arrived. The result is in thousandths of
    // the box's unit: 1500 m reads as 1500000.
    int32_t lastRange(int subsystem) const {
        int32_t v = 0;
        for (const auto& m : sonar.received(SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            if (h.type == RangeMessage && h.subsystem == subsystem && m.body().size() >= 4) std::memcpy(&v, m.body().data(), 4);
        }
        return v;
    }
    // Everything posted so far has reached the sonar: a marker query posted last has arrived.
    // What the program's woken send does, then everything sent has reached the stand-in.
    void drain() {
        facade->sendAsked();
        const size_t before = received(ExtendedStatusMessage, 99);
        NetworkManagerProbe::postSonarCommand(*network, {}, ExtendedStatusMessage, 0, CommandGet, 99);
        // A failed ASSERT leaves only this helper; the calling test goes on and its own checks
        // then run.
        ASSERT_TRUE(test::waitUntil([&] { return received(ExtendedStatusMessage, 99) == before + 1; }));
    }
    ui::ValueBox* box(int id) const { return qobject_cast<ui::ValueBox*>(page->control(id)); }
    void type(int id, const char* text) {
        box(id)->setFocus();
        box(id)->selectAll();
        QTest::keyClicks(box(id), QString::fromLatin1(text));
    }
    void enter(int id, const char* text) {
        type(id, text);
        QTest::keyClick(box(id), Qt::Key_Return);
    }
    QString text(int id) const {
        if (auto* b = box(id)) return b->text();
        return qobject_cast<QLabel*>(page->control(id))->text();
    }

    // Declaration order matters from here on: app refers into basics, and destruction runs
    // backwards, so the facade goes before the sink and network it uses, and the Disk page before
    // its storage.
    test::ProgramBasics basics{tmp.file("Profile.ini"), 4};
    COkarn2App& app = basics.app;
    standin::SonarStandin sonar{{.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}, {21, true}}}}};
    std::unique_ptr<NetworkManager> network;
    std::unique_ptr<NetworkSonarCommands> sink;
    std::unique_ptr<SonarIF> facade;
    // The facade's wakes of its sender (the program posts one send per wake).
    std::atomic<int> wakes{0};
    BathyBinningSettings binning{app};
    StorageIF storage{app};
    std::unique_ptr<proppagePlayback> disk;
    CountingStop stop;
    DiskPageLink link;
    std::unique_ptr<ControlBarPageWidget> page;
};

TEST_F(PageFamilyStandinTest, TextThatIsNoRangeShowsTheRangeInForceAndSendsNothing) {
    const QString inForce = text(TestPage::Low);
    const size_t ranges = received(RangeMessage);
    for (const char* typed : {"abc", "", "-"}) {
        enter(TestPage::Low, typed);
        EXPECT_EQ(text(TestPage::Low), inForce) << typed;
    }
    drain();
    EXPECT_EQ(received(RangeMessage), ranges);
    EXPECT_EQ(wakes.load(), 0);

    enter(TestPage::Low, "2000");  // bounded by the model: 1500 m
    EXPECT_EQ(text(TestPage::Low), "1500");
    drain();
    // One message from the connect sequence and one from the bounded commit; the three refused
    // entries added none.
    EXPECT_EQ(received(RangeMessage, SubsystemSideScan0), 2u);
    EXPECT_EQ(lastRange(SubsystemSideScan0), 1'500'000);
}

TEST_F(PageFamilyStandinTest, ACommitOfTwoSlotsReachesTheSonarAsOneSend) {
    enter(TestPage::Both, "300");
    EXPECT_EQ(wakes.load(), 1) << "one send asked for both slots";
    drain();
    EXPECT_EQ(lastRange(SubsystemSideScan0), 300'000);
    EXPECT_EQ(lastRange(SubsystemSideScan1), 300'000);
    EXPECT_EQ(received(RangeMessage, SubsystemSideScan0), 2u);
    EXPECT_EQ(received(RangeMessage, SubsystemSideScan1), 2u);
}

TEST_F(PageFamilyStandinTest, TypedTextSurvivesARefreshOfTheMetersUntilAShownValueChanges) {
    type(TestPage::Low, "77");
    // A meter level is no part of a slot record, so the next refresh finds nothing different and
    // leaves the typed 77 alone.
    page->page().setSignalLevel(1200, 0);
    page->refresh();
    EXPECT_EQ(text(TestPage::PortLevel), " 1200   ");
    EXPECT_EQ(text(TestPage::Low), "77") << "typed, not committed";
    // The typed text still commits.
    QTest::keyClick(box(TestPage::Low), Qt::Key_Return);
    EXPECT_EQ(text(TestPage::Low), "77");
    drain();
    EXPECT_EQ(lastRange(SubsystemSideScan0), 77'000);

    // A range changed elsewhere rewrites the page's boxes, a half-typed one included.
    type(TestPage::High, "12");
    // Changes the record past the page. The next refresh sees slot 2 differ from its copy and
    // reloads all the boxes, so the typed 12 gives way to 150.
    facade->changeSlot(2, [&](SubsystemConfig& c) {
        c.PingRate = 150;
    });
    page->refresh();
    EXPECT_EQ(text(TestPage::High), "150");
}

// Values out of range are ignored, not clamped: after 40000 the port meter still shows 100, and
// after -1 the starboard meter still shows 0. A level of 0 is accepted, which is what lets a meter
// be reset.
TEST_F(PageFamilyStandinTest, SettersTakeOnlyWhatTheMetersShow) {
    ControlBarPage& p = page->page();
    p.setSignalLevel(100, 0);
    p.setSignalLevel(40000, 0);
    p.setSignalLevel(-1, 1);
    p.setSignalLevel(50, 2);  // beyond the page's meters
    page->refresh();
    EXPECT_EQ(text(TestPage::PortLevel), "  100   ");
    EXPECT_EQ(text(TestPage::StarboardLevel), "    0   ");
    EXPECT_EQ(p.signalLevel(2), 0);
    // The meter reset.
    p.setSignalLevel(0, 0);
    p.setSignalLevel(0, 1);
    page->refresh();
    EXPECT_EQ(text(TestPage::PortLevel), "    0   ");
}

TEST_F(PageFamilyStandinTest, CheckingATransmitBoxWhileAFilePlaysStopsThePlaybackOnce) {
    // Called on the Disk page directly, so the stop counter is still 0 when the box is checked.
    disk->OnPlay();
    ASSERT_TRUE(storage.isPlayback());
    qobject_cast<QCheckBox*>(page->control(TestPage::On))->click();
    EXPECT_EQ(stop.stops, 1);
    EXPECT_FALSE(storage.isPlayback());
    EXPECT_EQ(facade->transmitState().pingFlags() & 1u, 1u);
    drain();
    EXPECT_GE(received(PingEnableMessage, SubsystemSideScan0), 1u);
    // Switching it off leaves playback alone.
    qobject_cast<QCheckBox*>(page->control(TestPage::On))->click();
    EXPECT_EQ(stop.stops, 1);
}

}  // namespace
}  // namespace qv
