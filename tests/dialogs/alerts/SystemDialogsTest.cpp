// The network, companion-program and system time dialogs driven without their windows: the
// network dialog over recorded services, the other two over the real general settings and
// time synchronisation with a clock setter that refuses.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dialogs/alerts/SystemDialogs.h"
#include "tests/support/RefusingClockSetter.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

// The network manager and the sonar facade as the dialog sees them, recording the order of
// what it does.
struct FakeNetwork {
    NetworkSettings settings;
    uint32_t version = 1;
    std::array<SubsystemConfig, 4> slots{};
    std::vector<std::string> steps;

    NetworkDialogServices services() {
        return {.settings = [this] { return settings; },
                .setSettings =
                    [this](const NetworkSettings& s) {
                        settings = s;
                        ++version;
                        steps.push_back("links " + std::to_string(s.sonarCommand.port) + "/" +
                                        std::to_string(s.sonarData.port) + " " + s.sonarCommand.hostName + "/" +
                                        s.sonarData.hostName);
                    },
                .settingsVersion = [this] { return version; },
                .subsystemCount = [] { return 4; },
                .subsystem = [this](int slot) { return slots[static_cast<size_t>(slot)]; },
                .changeSubsystem =
                    [this](int slot, const std::function<void(SubsystemConfig&)>& change) {
                        SubsystemConfig& c = slots[static_cast<size_t>(slot)];
                        change(c);
                        steps.push_back("slot " + std::to_string(slot) + " on " + std::to_string(c.SonarOn));
                    },
                .update = [this] { steps.push_back("update"); },
                .wait = [this](int64_t ms) { steps.push_back("wait " + std::to_string(ms)); }};
    }
};

class ConfigNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        net.settings.sonarCommand = {.hostName = "192.168.0.7", .port = 1600};
        net.settings.sonarData = {.hostName = "192.168.0.7", .port = 1601};
        for (SubsystemConfig& c : net.slots) c = SubsystemConfig{};
    }
    FakeNetwork net;
};

TEST_F(ConfigNetworkTest, ShowsTheLinksAndLocksWhileTransmitting) {
    ConfigNetwork d(net.services());
    d.refresh();
    EXPECT_EQ(d.find(netctl::kAddress)->text, "192.168.0.7");
    EXPECT_EQ(d.find(netctl::kPort)->text, "1600");
    EXPECT_TRUE(d.find(netctl::kPort)->enabled);
    EXPECT_FALSE(d.find(netctl::kTransmitNote)->visible);
    EXPECT_EQ(d.toolTip(netctl::kPort), "Sonar Control Port");

    net.slots[2].SonarOn = 1;
    d.refresh();
    EXPECT_FALSE(d.find(netctl::kPort)->enabled);
    EXPECT_FALSE(d.find(netctl::kAddress)->enabled);
    EXPECT_TRUE(d.find(netctl::kTransmitNote)->visible);
    EXPECT_EQ(d.find(netctl::kTransmitNote)->text, "Transmit must be off to change network settings");
    net.slots[2].SonarOn = 0;
    d.refresh();
    EXPECT_TRUE(d.find(netctl::kAddress)->enabled);
    EXPECT_FALSE(d.find(netctl::kTransmitNote)->visible);

    // A change made elsewhere shows at the next refresh.
    net.settings.sonarCommand.port = 2000;
    ++net.version;
    d.refresh();
    EXPECT_EQ(d.find(netctl::kPort)->text, "2000");
}

// A new port: every subsystem off, sent, the wait, then both links moved at once. Ports the
// links cannot use give 1600/1601; the port in force and a text that is no number change
// nothing and show the port in force.
TEST_F(ConfigNetworkTest, PortCommitSwitchesTheSonarOffThenMovesBothLinks) {
    ConfigNetwork d(net.services());
    d.refresh();
    net.slots[1].SonarOn = 1;
    net.slots[3].SonarOn = 1;
    EXPECT_EQ(d.commitBox(netctl::kPort, 1700.0), "1700");
    EXPECT_EQ(net.steps, (std::vector<std::string>{"slot 0 on 0", "slot 1 on 0", "slot 2 on 0", "slot 3 on 0", "update",
                                                   "wait 100", "links 1700/1701 192.168.0.7/192.168.0.7"}));

    struct Case {
        std::optional<double> typed;
        int32_t port;
        const char* shown;
    };
    const Case cases[] = {{0.0, 1600, "1600"},   {-5.0, 1600, "1600"},   {499.0, 1600, "1600"},
                          {500.0, 500, " 500"},  {64999.0, 64999, "64999"}, {65000.0, 1600, "1600"},
                          {1e12, 1600, "1600"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(*k.typed);
        net.settings.sonarCommand.port = 3000;
        net.settings.sonarData.port = 3001;
        EXPECT_EQ(d.commitBox(netctl::kPort, k.typed), k.shown);
        EXPECT_EQ(net.settings.sonarCommand.port, k.port);
        EXPECT_EQ(net.settings.sonarData.port, k.port + 1);
    }

    net.steps.clear();
    const uint32_t version = net.version;
    EXPECT_EQ(d.commitBox(netctl::kPort, 1600.0), "1600") << "the port in force";
    EXPECT_EQ(d.commitBox(netctl::kPort, std::nullopt), "1600") << "no number: the port in force";
    EXPECT_TRUE(net.steps.empty());
    EXPECT_EQ(net.version, version);
}

// An address goes to both links unchecked, without switching the sonar off; the address in
// force again rebuilds nothing.
TEST_F(ConfigNetworkTest, AddressCommitMovesBothLinksWithoutSwitchOff) {
    ConfigNetwork d(net.services());
    d.refresh();
    d.enterText(netctl::kAddress, "10.0.0.9");
    d.commitText(netctl::kAddress);
    EXPECT_EQ(net.steps, (std::vector<std::string>{"links 1600/1601 10.0.0.9/10.0.0.9"}));
    d.commitText(netctl::kAddress);
    EXPECT_EQ(net.steps.size(), 1u);
}

TEST(ConfigTarget2Test, SwitchesStoreAndMarkTheGeneralSettings) {
    test::ProgramBasics basics;
    GeneralSettings& general = basics.general;
    general.TargetLogging = 1;
    ConfigTarget2 d(general, SystemType{4});
    d.refresh();
    EXPECT_EQ(d.find(appsctl::kTargetLogging)->value, 1);
    EXPECT_TRUE(d.find(appsctl::kTargetLogging)->visible);
    EXPECT_EQ(d.toolTip(appsctl::kCoverageMapping), "Automatically Start Coverage Mapper when checked");

    const int32_t changes = general.changeCount.load();
    d.enterState(appsctl::kCoverageMapping, 1);
    d.click(appsctl::kCoverageMapping);
    EXPECT_EQ(general.CoverageMapping.load(), 1);
    EXPECT_GT(general.changeCount.load(), changes);
    d.enterState(appsctl::kTargetLogging, 0);
    d.click(appsctl::kTargetLogging);
    EXPECT_EQ(general.TargetLogging.load(), 0);

    general.CoverageMapping = 0;  // a configuration load
    d.refresh();
    EXPECT_EQ(d.find(appsctl::kCoverageMapping)->value, 0);

    for (int type : {5, 48, 49, 64, 65, 68}) {
        ConfigTarget2 sub(general, SystemType{type});
        EXPECT_FALSE(sub.find(appsctl::kTargetLogging)->visible) << type;
        EXPECT_FALSE(sub.find(appsctl::kTargetLogging)->enabled) << type;
        EXPECT_TRUE(sub.find(appsctl::kCoverageMapping)->visible) << type;
    }
}

TEST(ConfigTimeSetTest, AllowingTheClockTestsItAndKeepsTheBoxCheckedWhenRefused) {
    test::RefusingClockSetter refusing;
    test::ProgramBasics basics;
    TimeSync& sync = basics.timeSync;
    sync.setAllowSetClock(false);
    ConfigTimeSet d(sync);
    d.refresh();
    EXPECT_EQ(d.find(timectl::kAllowSetClock)->value, 0);
    EXPECT_EQ(d.toolTip(timectl::kAllowSetClock), "Quorvane will attempt to set the system time when checked");
    d.enterState(timectl::kAllowSetClock, 1);
    d.click(timectl::kAllowSetClock);
    EXPECT_TRUE(sync.getAllowSetClock());
    EXPECT_EQ(d.find(timectl::kStatus)->text, "Cannot set computer time. Try running as administrator.");
    EXPECT_EQ(d.find(timectl::kAllowSetClock)->value, 1) << "the box stays checked";
    d.enterState(timectl::kAllowSetClock, 0);
    d.click(timectl::kAllowSetClock);
    EXPECT_FALSE(sync.getAllowSetClock());
    EXPECT_EQ(d.find(timectl::kStatus)->text, "");

    sync.setAllowSetClock(true);  // changed elsewhere
    d.refresh();
    EXPECT_EQ(d.find(timectl::kAllowSetClock)->value, 1);
    EXPECT_EQ(d.find(timectl::kStatus)->text, "Cannot set computer time. Try running as administrator.");
}

}  // namespace
}  // namespace qv
