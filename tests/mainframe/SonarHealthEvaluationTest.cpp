// The sonar health evaluation against a recording fake of the frame's windows: the health
// block's thresholds, the type groups, the ping while the link is down, the overflow alert and
// its latch, the depth, roll and sound-velocity warnings and the tow-link modem rule.
#include "mainframe/SonarHealthEvaluation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class FakeWindows : public HealthWindows {
public:
    struct Shown {
        ChildRow row;
        bool overflowAlert;
    };
    bool isOpen(ChildRow row) const override { return open.count(row) != 0 && open.at(row); }
    void openWarning(ChildRow row) override {
        open[row] = true;
        ++opened[row];
    }
    void closeWarning(ChildRow row) override { open[row] = false; }
    void showDiagnostic(ChildRow row, bool overflowAlert) override {
        open[row] = true;
        visible[row] = true;
        shown.push_back({row, overflowAlert});
    }
    void hideDiagnostic(ChildRow row) override { visible[row] = false; }

    std::map<ChildRow, bool> open;
    std::map<ChildRow, bool> visible;
    std::map<ChildRow, int> opened;
    std::vector<Shown> shown;
};

void put32(SonarHealthBytes& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class SonarHealthEvaluationTest : public ::testing::Test {
protected:
    SonarHealthEvaluationTest() {
        app.systemType = SystemType{75};
        general.flags = GeneralSettings::kLoaded;
        SonarHealthSources s;
        s.subsystem = [this](int slot) {
            SubsystemConfig c;
            c.SonarOn = on[static_cast<size_t>(slot)];
            return c;
        };
        s.healthBlock = [this] { return block; };
        s.commandLinkUp = [this] { return linkUp; };
        s.commandHost = [] { return std::string("10.0.0.7"); };
        s.ping = [this](std::string_view host) {
            pinged.emplace_back(host);
            return echo;
        };
        s.storePingResult = [this](int32_t r) { stored = r; };
        s.engineCheck = [this] { return check; };
        s.modemStatus = [this](ModemLinkFigures* f) {
            *f = figures;
            return modemCode;
        };
        evaluation.emplace(app, general, std::move(s), windows);
    }
    bool sonarShown() const { return windows.visible.count(ChildRow::DiagnosticInfoSonar) && windows.visible.at(ChildRow::DiagnosticInfoSonar); }
    bool halvernShown() const {
        return windows.visible.count(ChildRow::DiagnosticInfoHalvern) && windows.visible.at(ChildRow::DiagnosticInfoHalvern);
    }

    COkarn2App app;
    GeneralSettings general{app};
    FakeWindows windows;
    SonarHealthBytes block{};
    bool linkUp = true;
    std::array<int, 4> on{};
    int echo = 3;
    int32_t stored = 1;
    std::vector<std::string> pinged;
    EngineCheckStatus check;
    ModemLinkFigures figures{12.0f, 12.0f, 1.0f, 1.0f, 9600, 9600};
    int modemCode = 0;
    std::optional<SonarHealthEvaluation> evaluation;
};

// The headline reads the stored result as the socket layer's codes: -10060 no echo within
// the time-out, -10065 the host unreachable.
TEST(StoredPingResult, TranslatesTheEchoLayerOnce) {
    EXPECT_EQ(storedPingResult(0), 0);
    EXPECT_EQ(storedPingResult(17), 0);  // a later reply's sequence is still a reachable host
    EXPECT_EQ(storedPingResult(-ETIMEDOUT), -10060);
    EXPECT_EQ(storedPingResult(-EHOSTUNREACH), -10065);
    EXPECT_EQ(storedPingResult(-ENETUNREACH), -10065);
    EXPECT_EQ(storedPingResult(-EPERM), -EPERM);
}

// One health block per row, judged by a side-scan (75) and a bathymetric (41) model.
TEST_F(SonarHealthEvaluationTest, HealthBlockThresholdsByGroup) {
    struct Case {
        const char* name;
        int type;
        std::function<void(SonarHealthBytes&)> fill;
        bool fault;
    };
    const Case cases[] = {
        {"healthy", 75, [](SonarHealthBytes&) {}, false},
        {"temperature 70000", 75, [](SonarHealthBytes& b) { put32(b, 48, 70000); }, false},
        {"temperature 70001", 75, [](SonarHealthBytes& b) { put32(b, 48, 70001); }, true},
        {"service flags A", 75, [](SonarHealthBytes& b) { b[36] = 0x20; }, true},
        {"temperature state", 75, [](SonarHealthBytes& b) { b[40] = 1; }, true},
        {"time source only", 75, [](SonarHealthBytes& b) { b[41] = 0x0F; }, false},
        {"sync status", 75, [](SonarHealthBytes& b) { b[41] = 0x10; }, true},
        {"PPS error", 75, [](SonarHealthBytes& b) { b[41] = 0x80; }, true},
        {"no acquisition device", 75, [](SonarHealthBytes& b) { put32(b, 76, 1u << 0); }, true},
        {"network error side-scan", 75, [](SonarHealthBytes& b) { put32(b, 76, 1u << 1); }, false},
        {"network error bathymetric", 41, [](SonarHealthBytes& b) { put32(b, 76, 1u << 1); }, true},
        {"no calibration bathymetric", 41, [](SonarHealthBytes& b) { put32(b, 76, 1u << 14); }, true},
        {"port 9 side-scan", 75, [](SonarHealthBytes& b) { b[68] = 0x90; }, false},
        {"port 12 bathymetric", 41, [](SonarHealthBytes& b) { b[68] = 0xC1; }, false},
        {"port 9 bathymetric", 41, [](SonarHealthBytes& b) { b[75] = 0x90; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows = {};
        app.systemType = SystemType{c.type};
        block = {};
        c.fill(block);
        evaluation->evaluate();
        EXPECT_EQ(sonarShown(), c.fault);
        if (c.fault) {
            EXPECT_FALSE(windows.shown.back().overflowAlert);
        }
    }
}

TEST_F(SonarHealthEvaluationTest, TypesOutsideTheGroupsOpenNothing) {
    linkUp = false;
    on = {1, 1, 1, 1};
    put32(block, 76, 0xFFFFFFFFu);
    for (int type : {0, 2, 3, 6, 7, 8, 9, 10, 11, 16, 29, 60, 63}) {
        app.systemType = SystemType{type};
        evaluation->evaluate();
    }
    EXPECT_TRUE(windows.shown.empty());
    EXPECT_TRUE(windows.opened.empty());
    EXPECT_TRUE(pinged.empty());
}

// On the worker the echo never holds up the evaluation: while one waits for its reply the next
// evaluations start no second one, and its result is stored when it answers.
TEST(SonarHealthEvaluationWorker, AnEchoWaitingForItsReplyHoldsNothingUp) {
    COkarn2App app;
    app.systemType = SystemType{75};
    GeneralSettings general{app};
    FakeWindows windows;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int started = 0;
    std::atomic<int32_t> stored{1};
    SonarHealthSources s;
    s.commandLinkUp = [] { return false; };
    s.commandHost = [] { return std::string("10.0.0.7"); };
    s.ping = [&](std::string_view) {
        std::unique_lock<std::mutex> hold(m);
        ++started;
        cv.notify_all();
        cv.wait(hold, [&] { return release; });
        return -ETIMEDOUT;
    };
    s.storePingResult = [&](int32_t r) { stored = r; };
    s.pingOnWorker = true;
    SonarHealthEvaluation evaluation(app, general, std::move(s), windows);
    // Lets a waiting echo end when an assertion leaves early, so the evaluation's end joins.
    struct ReleaseAtExit {
        std::mutex& m;
        std::condition_variable& cv;
        bool& release;
        ~ReleaseAtExit() {
            {
                std::lock_guard<std::mutex> hold(m);
                release = true;
            }
            cv.notify_all();
        }
    } releaseAtExit{m, cv, release};

    evaluation.evaluate();  // returns with the echo still waiting
    {
        std::unique_lock<std::mutex> hold(m);
        ASSERT_TRUE(cv.wait_for(hold, std::chrono::seconds(30), [&] { return started == 1; }));
    }
    evaluation.evaluate();
    evaluation.evaluate();
    EXPECT_EQ(stored.load(), 1);
    {
        std::lock_guard<std::mutex> hold(m);
        EXPECT_EQ(started, 1);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(test::waitUntil([&] { return stored.load() == kPingTimedOut; }));
    evaluation.evaluate();  // the last echo has answered: the next one starts
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard<std::mutex> hold(m);
        return started == 2;
    }));
}

// The link down: the host is pinged and the result stored translated; a fault only while a
// subsystem that should ping is on (slot 0 for the sub-bottom models).
TEST_F(SonarHealthEvaluationTest, LinkDownPingsAndFaultsWhileASubsystemShouldPing) {
    linkUp = false;
    echo = -ETIMEDOUT;
    evaluation->evaluate();
    EXPECT_EQ(pinged, std::vector<std::string>{"10.0.0.7"});
    EXPECT_EQ(stored, kPingTimedOut);
    EXPECT_FALSE(sonarShown());
    on[0] = 1;
    evaluation->evaluate();
    EXPECT_FALSE(sonarShown()) << "slot 0 is not a side-scan slot";
    on[2] = 1;
    evaluation->evaluate();
    EXPECT_TRUE(sonarShown());

    on = {1, 0, 0, 0};
    app.systemType = SystemType{5};
    windows = {};
    evaluation->evaluate();
    EXPECT_TRUE(sonarShown());
}

// The first block after start-up and a count of 0 raise no alert; a new count does and latches
// the window until Done; a window shown for a fault alone hides at the first healthy pass.
TEST_F(SonarHealthEvaluationTest, OverflowAlertAndItsLatch) {
    put32(block, 0, 5);
    evaluation->evaluate();
    EXPECT_TRUE(windows.shown.empty()) << "first block after start-up";
    EXPECT_EQ(app.shownStatus.load(), 5);
    put32(block, 0, 0);
    evaluation->evaluate();
    EXPECT_TRUE(windows.shown.empty()) << "a count of 0";

    put32(block, 0, 9);
    evaluation->evaluate();
    ASSERT_EQ(windows.shown.size(), 1u);
    EXPECT_TRUE(windows.shown.back().overflowAlert);
    EXPECT_TRUE(evaluation->diagnosticWindowShown());
    evaluation->evaluate();
    EXPECT_TRUE(sonarShown()) << "latched until Done";

    evaluation->setDiagnosticWindowShown(false);  // Done
    evaluation->evaluate();
    EXPECT_FALSE(sonarShown());

    put32(block, 76, health::kNoAcquisitionDevice);
    evaluation->evaluate();
    EXPECT_TRUE(sonarShown());
    EXPECT_FALSE(windows.shown.back().overflowAlert);
    put32(block, 76, 0);
    evaluation->evaluate();
    EXPECT_FALSE(sonarShown()) << "a fault alone does not latch";
}

// The depth warning opens once per episode in the side-scan and bathymetric groups, not after
// it was acknowledged, never for the sub-bottom models; the flag's end closes it.
TEST_F(SonarHealthEvaluationTest, DepthWarning) {
    for (int type : {75, 41, 5}) {
        SCOPED_TRACE(type);
        app.systemType = SystemType{type};
        windows = {};
        app.sonarStatusFlag = 0;
        put32(block, 76, health::kAboveMinimumDepth);
        evaluation->evaluate();
        evaluation->evaluate();
        const int expected = type == 5 ? 0 : 1;
        EXPECT_EQ(windows.opened[ChildRow::FishOutOfWater], expected);
        windows.open[ChildRow::FishOutOfWater] = false;  // Done ...
        evaluation->acknowledgeDepthWarning();         // ... acknowledges
        evaluation->evaluate();
        EXPECT_EQ(windows.opened[ChildRow::FishOutOfWater], expected);
        app.sonarStatusFlag = 0;  // the command link's state changed
        evaluation->evaluate();
        EXPECT_EQ(windows.opened[ChildRow::FishOutOfWater], 2 * expected);
        put32(block, 76, 0);
        evaluation->evaluate();
        EXPECT_FALSE(windows.isOpen(ChildRow::FishOutOfWater));
    }
}

// Stale counts open their warnings while the bathymetric subsystem pings, each on its own;
// a count that rose while not pinging opens its warning once pinging starts.
TEST_F(SonarHealthEvaluationTest, RollAndSoundVelocityWarnings) {
    app.systemType = SystemType{41};
    app.bathyFrequency = 1;  // slot 2 pings
    check.attitudeAgePings = 4;
    evaluation->evaluate();
    EXPECT_TRUE(windows.opened.empty());
    on[2] = 1;
    evaluation->evaluate();
    EXPECT_EQ(windows.opened[ChildRow::RollWarning], 1);
    EXPECT_EQ(windows.opened[ChildRow::SoundVelocityWarning], 0);
    evaluation->evaluate();
    EXPECT_EQ(windows.opened[ChildRow::RollWarning], 1) << "the count has not moved";

    check.soundSpeedAgePings = 2;
    evaluation->evaluate();
    EXPECT_EQ(windows.opened[ChildRow::SoundVelocityWarning], 1);
    check.attitudeAgePings = 6;
    evaluation->evaluate();
    EXPECT_EQ(windows.opened[ChildRow::RollWarning], 1) << "still open";
    windows.open[ChildRow::RollWarning] = false;
    check.attitudeAgePings = 8;
    evaluation->evaluate();
    EXPECT_EQ(windows.opened[ChildRow::RollWarning], 2);

    app.systemType = SystemType{75};  // not bathymetric
    check.attitudeAgePings = 10;
    windows.open[ChildRow::RollWarning] = false;
    evaluation->evaluate();
    EXPECT_EQ(windows.opened[ChildRow::RollWarning], 2);
}

// The modem: attached once the settings are loaded and the port is 1..17, judged from the
// next pass; speed and status problems show the Halvern window; port 18 never watches it.
TEST_F(SonarHealthEvaluationTest, ModemRule) {
    general.HalvernPort = 3;
    general.flags = 0;
    modemCode = 4;
    evaluation->evaluate();
    EXPECT_FALSE(evaluation->modemAttached());
    general.flags = GeneralSettings::kLoaded;
    evaluation->evaluate();
    EXPECT_TRUE(evaluation->modemAttached());
    EXPECT_FALSE(halvernShown()) << "attaching is all that happens with the modem then";
    evaluation->evaluate();
    EXPECT_TRUE(halvernShown());
    EXPECT_FALSE(sonarShown());

    struct Case {
        int code;
        int rate;
        float snr;
        bool problem;
    };
    for (const Case& c : {Case{0, 4000, 10.0f, false}, Case{0, 3999, 10.0f, true}, Case{0, 4000, 9.99f, true},
                          Case{1, 0, 0, false}, Case{2, 0, 0, false}, Case{3, 0, 0, true}, Case{6, 0, 0, true},
                          Case{7, 0, 0, false}}) {
        SCOPED_TRACE(c.code);
        modemCode = c.code;
        figures.uplinkRate = c.rate;
        figures.uplinkSnr = c.snr;
        evaluation->evaluate();
        EXPECT_EQ(halvernShown(), c.problem);
    }
}

TEST_F(SonarHealthEvaluationTest, ModemPortAbove17IsNeverWatched) {
    general.HalvernPort = 18;
    modemCode = 4;
    for (int i = 0; i < 3; ++i) evaluation->evaluate();
    EXPECT_FALSE(evaluation->modemAttached());
    EXPECT_FALSE(halvernShown());
    put32(block, 76, health::kNoAcquisitionDevice);
    evaluation->evaluate();
    EXPECT_TRUE(halvernShown()) << "the sonar's own fault";
    EXPECT_FALSE(sonarShown());
}

}  // namespace
}  // namespace qv
