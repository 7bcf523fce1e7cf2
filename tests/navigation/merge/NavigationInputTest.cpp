#include <gtest/gtest.h>

#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "navigation/merge/NavigationInput.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// What the observers after the merge see: a copy of every message and its source.
class RecordingObserver : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m) seen.push_back({copyMessage(*m), source});
    }
    struct Seen {
        SonarMessagePtr message;
        int32_t source;
    };
    std::vector<Seen> seen;  // bus worker only: the test steps the bus itself
};

class NavigationInputTest : public test::TempDirTest {
protected:
    void SetUp() override {
        profile.setApplicationProfile(tmp.file("settings.ini"));
        setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
        ASSERT_TRUE(bus.start(100, MessageProcessor::WorkerMode::Manual));
    }
    void TearDown() override { setSerialDevicePrefix(""); }
    // Steps the bus until an observed message satisfies cond; sends again before each try.
    template <class Send, class Cond>
    bool pumpUntil(Send send, Cond cond) {
        return test::waitUntil([&] {
            send();
            while (bus.queueLength() > 0) bus.step();
            for (const auto& s : recorder.seen) {
                if (cond(s)) return true;
            }
            return false;
        });
    }

    test::FakeNeighbours neighbours;
    settings::Profile profile;
    MessageProcessor bus{"sonarInputBus"};
    RecordingObserver recorder;
};

TEST_F(NavigationInputTest, SettingsLoadSaveAndChangeCount) {
    NavigationInput nav(neighbours, profile);
    nav.saveSettings();  // before a load: nothing written
    EXPECT_EQ(settings::ProfileSection(profile, "Nav0").readInt("Baud", -1), -1);
    settings::ProfileSection(profile, "Nav1").writeInt("Enable", 1);
    settings::ProfileSection(profile, "Nav1").writeInt("Port", 6);
    nav.loadSettings();
    NavSettings s = nav.getSettings();
    EXPECT_EQ(s.ports[1].port, 6);
    EXPECT_EQ(s.blockChangeCount, 1);
    nav.updateSettings([](NavSettings& n) { n.configuredOffsets[kOffsetAft] = 3.5f; });
    EXPECT_EQ(nav.getSettings().blockChangeCount, 2);
    nav.saveSettings();
    EXPECT_FLOAT_EQ(settings::ProfileSection(profile, "Nav").readFloat("AftOffset", 0), 3.5f);
    EXPECT_EQ(settings::ProfileSection(profile, "Nav1").readInt("Port", 0), 6);
}

TEST_F(NavigationInputTest, FreshnessWithoutInput) {
    NavigationInput nav(neighbours, profile);
    nav.start(0, bus);
    EXPECT_EQ(nav.navigationFreshness(), 3);  // no port enabled
    nav.updateSettings([](NavSettings& s) {
        s.ports[0] = {4800, 40, 1};  // nothing there
        s.anyPortEnabled = 1;
    });
    EXPECT_EQ(nav.navigationFreshness(), 0);
    nav.stop();
}

// Sentences written into a navigation port reach the bus as NMEA text messages from the
// sensor readers, the merge completes the next ping before the other observers see it, and
// a settings change moves a reader to its new port while the threads run.
TEST_F(NavigationInputTest, FromThePortToTheBusAndThroughTheMerge) {
    test::PseudoTerminalPort first(tmp.path(), 1);
    test::PseudoTerminalPort second(tmp.path(), 2);
    settings::ProfileSection(profile, "Nav0").writeInt("Enable", 1);
    settings::ProfileSection(profile, "Nav0").writeInt("Port", 1);
    settings::ProfileSection(profile, "Nav0").writeInt("Baud", 115200);
    neighbours.ping.speedOverride = true;
    neighbours.ping.manualSpeed = 4.26f;
    NavigationInput nav(neighbours, profile);
    nav.start(0, bus);
    bus.addObserver(&recorder);

    auto isText = [](const char* text, uint8_t channel) {
        return [=](const RecordingObserver::Seen& s) {
            auto f = readNmeaTextMessage(*s.message);
            return f && f->text == text && s.source == MessageSourceSensor &&
                   s.message->header.channel == channel && f->sourceClass == 3;
        };
    };
    ASSERT_TRUE(pumpUntil([&] { first.send("$GPHDT,1.0,T\r\n"); }, isText("$GPHDT,1.0,T\n", 1)));

    SonarMessagePtr ping = makeMessage(MessageType::SonarDataMessage, kSonarDataHeaderSize, CommandReply);
    ping->header.subsystem = SubsystemSideScan0;
    ASSERT_EQ(bus.postMessage(std::move(ping), MessageSourceSonarData), kPostQueued);
    while (bus.queueLength() > 0) bus.step();
    const SonarDataHeader* seen = sonarDataHeader(*recorder.seen.back().message);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->speed, 42);
    EXPECT_TRUE(seen->validityFlags & ValidSpeed);

    nav.updateSettings([](NavSettings& s) { s.ports[0].port = 2; });
    ASSERT_TRUE(pumpUntil([&] { second.send("$GPHDT,2.0,T\r\n"); }, isText("$GPHDT,2.0,T\n", 2)));
    nav.stop();
    bus.stop();
}

}  // namespace
}  // namespace qv
