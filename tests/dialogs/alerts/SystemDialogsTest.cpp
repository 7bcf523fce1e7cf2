// The network, companion-program and system time dialogs driven without their windows: the
// network dialog over recorded services, the other two over the real general settings and
// time synchronisation with a clock setter that refuses.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/alerts/SystemDialogs.h"
#include "tests/support/RefusingClockSetter.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/Wait.h"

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
                    }};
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

// A new port: every subsystem off, sent, the wait, then both links moved at once. A port the
// links cannot use is refused with a word, switches nothing off and keeps the port in force
// (it used to become 1600, the program's own topside port by default); the port in force and a
// text that is no number change nothing and show the port in force.
TEST_F(ConfigNetworkTest, PortCommitSwitchesTheSonarOffThenMovesBothLinks) {
    ConfigNetwork d(net.services());
    d.refresh();
    net.slots[1].SonarOn = 1;
    net.slots[3].SonarOn = 1;
    EXPECT_EQ(d.commitBox(netctl::kPort, 1700.0), "1700");
    EXPECT_EQ(net.steps, (std::vector<std::string>{"slot 0 on 0", "slot 1 on 0", "slot 2 on 0", "slot 3 on 0",
                                                   "links 1700/1701 192.168.0.7/192.168.0.7"}));

    struct Case {
        double typed;
        int32_t port;
        const char* shown;
        const char* status;
    };
    const char* const kept = " refused: the sonar port must lie between 500 and 64999. Port 3000 is kept.";
    const Case cases[] = {{0.0, 3000, "3000", "Port 0"},        {-5.0, 3000, "3000", "Port -5"},
                          {499.0, 3000, "3000", "Port 499"},    {500.0, 500, " 500", ""},
                          {64999.0, 64999, "64999", ""},        {65000.0, 3000, "3000", "Port 65000"},
                          {70000.0, 3000, "3000", "Port 70000"}, {1e30, 3000, "3000", "Port 1e+30"},
                          {-1e30, 3000, "3000", "Port -1e+30"},  {std::nan(""), 3000, "3000", "Port nan"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        net.settings.sonarCommand.port = 3000;
        net.settings.sonarData.port = 3001;
        net.steps.clear();
        EXPECT_EQ(d.commitBox(netctl::kPort, k.typed), k.shown);
        EXPECT_EQ(net.settings.sonarCommand.port, k.port);
        EXPECT_EQ(net.settings.sonarData.port, k.port + 1);
        const std::string status = *k.status ? std::string(k.status) + kept : std::string();
        EXPECT_EQ(d.find(netctl::kStatus)->text, status);
        // A refused port switches no subsystem off.
        EXPECT_EQ(net.steps.empty(), *k.status != 0);
    }

    net.steps.clear();
    const uint32_t version = net.version;
    net.settings.sonarCommand.port = 1600;
    net.settings.sonarData.port = 1601;
    EXPECT_EQ(d.commitBox(netctl::kPort, 1600.0), "1600") << "the port in force";
    EXPECT_EQ(d.commitBox(netctl::kPort, std::nullopt), "1600") << "no number: the port in force";
    EXPECT_TRUE(net.steps.empty());
    EXPECT_EQ(net.version, version);
}

// An address goes to both links without switching the sonar off; the address in force again
// rebuilds nothing.
TEST_F(ConfigNetworkTest, AddressCommitMovesBothLinksWithoutSwitchOff) {
    ConfigNetwork d(net.services());
    d.refresh();
    d.enterText(netctl::kAddress, "10.0.0.9");
    d.commitText(netctl::kAddress);
    EXPECT_EQ(net.steps, (std::vector<std::string>{"links 1600/1601 10.0.0.9/10.0.0.9"}));
    d.commitText(netctl::kAddress);
    EXPECT_EQ(net.steps.size(), 1u);
}

// An address that is neither a dotted quad nor a name that resolves is refused with a word and
// the address in force stays; a name that resolves is taken. Digits and dots that make no
// dotted quad are never looked up: the system's lookup would read "99999" as 0.1.134.159.
TEST_F(ConfigNetworkTest, AnAddressThatCannotWorkIsRefused) {
    std::mutex lookedUpMutex;
    std::vector<std::string> lookedUp;
    NetworkDialogServices services = net.services();
    services.nameResolves = [&](const std::string& name) {
        std::lock_guard lock(lookedUpMutex);
        lookedUp.push_back(name);
        return name == "sonar.survey";
    };
    ConfigNetwork d(services);
    d.refresh();
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"99999", false},   {"10.0.0", false},      {"192.168.0.300", false}, {"", false},
                          {"no-such-host", false}, {"sonar.survey", true}, {"10.0.0.9", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        const std::string before = net.settings.sonarCommand.hostName;
        net.steps.clear();
        d.enterText(netctl::kAddress, k.typed);
        d.commitText(netctl::kAddress);
        // A name's answer is taken at a refresh.
        EXPECT_TRUE(test::waitUntil([&] {
            d.refresh();
            return d.find(netctl::kStatus)->text.rfind("Checking", 0) != 0;
        }));
        if (k.taken) {
            EXPECT_EQ(net.settings.sonarCommand.hostName, k.typed);
            EXPECT_EQ(net.settings.sonarData.hostName, k.typed);
            EXPECT_EQ(d.find(netctl::kStatus)->text, "");
            EXPECT_EQ(d.find(netctl::kAddress)->text, k.typed);
        } else {
            EXPECT_TRUE(net.steps.empty());
            EXPECT_EQ(net.settings.sonarCommand.hostName, before);
            EXPECT_EQ(d.find(netctl::kAddress)->text, before);
            EXPECT_EQ(d.find(netctl::kStatus)->text,
                      "Address \"" + std::string(k.typed) +
                          "\" refused: it is neither a dotted IPv4 address nor a name that resolves. Address " + before +
                          " is kept.");
        }
    }
    std::lock_guard lock(lookedUpMutex);
    EXPECT_EQ(lookedUp, (std::vector<std::string>{"no-such-host", "sonar.survey"}));
}

// A lookup the test lets answer: the resolver waits until the gate opens (at most a few
// seconds, so that a lookup made on the caller's thread fails the test instead of hanging it).
class LookupGate {
public:
    bool wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool waitForLookups(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

// A name is looked up off the window's thread (a slow name server must not stop the program):
// the commit returns while the lookup runs, the dialog says it is checking and the links stay;
// the answer is taken at the next refresh. "Done" waits for an answer still on its way.
TEST_F(ConfigNetworkTest, ANameIsLookedUpOffTheWindowsThread) {
    LookupGate first, second;
    NetworkDialogServices services = net.services();
    services.nameResolves = [&](const std::string& name) {
        (name == "sonar.survey" ? first : second).wait();
        return name != "no-such-host";
    };
    ConfigNetwork d(services);
    d.refresh();
    d.enterText(netctl::kAddress, "sonar.survey");
    d.commitText(netctl::kAddress);
    EXPECT_EQ(d.find(netctl::kStatus)->text, "Checking the address \"sonar.survey\"...");
    EXPECT_TRUE(net.steps.empty());
    d.refresh();
    EXPECT_EQ(net.settings.sonarCommand.hostName, "192.168.0.7") << "taken before the lookup answered";
    first.open();
    EXPECT_TRUE(test::waitUntil([&] {
        d.refresh();
        return net.settings.sonarCommand.hostName == "sonar.survey";
    }));
    EXPECT_EQ(d.find(netctl::kStatus)->text, "");
    EXPECT_EQ(net.steps, (std::vector<std::string>{"links 1600/1601 sonar.survey/sonar.survey"}));

    // Done with a lookup on its way: it waits for the answer and acts on it.
    d.enterText(netctl::kAddress, "no-such-host");
    d.commitText(netctl::kAddress);
    std::thread answer([&] {
        if (second.waitForLookups(1)) second.open();
    });
    d.done();
    answer.join();
    EXPECT_EQ(net.settings.sonarCommand.hostName, "sonar.survey");
    EXPECT_NE(d.status.find("\"no-such-host\" refused"), std::string::npos) << d.status;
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
