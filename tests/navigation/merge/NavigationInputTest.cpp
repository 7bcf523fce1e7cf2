#include <gtest/gtest.h>

#include "common/serial/SerialDevicePath.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "core/clock/ProgramClock.h"
#include "navigation/merge/NavigationInput.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

class NavigationInputTest : public test::TempDirTest {
protected:
    void SetUp() override {
        settings::setApplicationProfile(tmp.file("settings.ini"));
        setSerialDevicePrefix(test::PseudoTerminalPort::prefixFor(tmp.path()));
    }
    void TearDown() override {
        settings::setApplicationProfile("");
        setSerialDevicePrefix("");
    }
    test::FakeNeighbours neighbours;
};

TEST_F(NavigationInputTest, SettingsLoadSaveAndChangeCount) {
    NavigationInput nav(neighbours);
    nav.saveSettings();  // before a load: nothing written
    EXPECT_EQ(settings::ProfileSection("Nav0").readInt("Baud", -1), -1);
    settings::ProfileSection("Nav1").writeInt("Enable", 1);
    settings::ProfileSection("Nav1").writeInt("Port", 6);
    nav.loadSettings();
    NavSettings s = nav.getSettings();
    EXPECT_EQ(s.ports[1].port, 6);
    EXPECT_EQ(s.blockChangeCount, 1);
    nav.updateSettings([](NavSettings& n) { n.configuredOffsets[kOffsetAft] = 3.5f; });
    EXPECT_EQ(nav.getSettings().blockChangeCount, 2);
    nav.saveSettings();
    EXPECT_FLOAT_EQ(settings::ProfileSection("Nav").readFloat("AftOffset", 0), 3.5f);
    EXPECT_EQ(settings::ProfileSection("Nav1").readInt("Port", 0), 6);
}

TEST_F(NavigationInputTest, FreshnessWithoutInput) {
    NavigationInput nav(neighbours);
    nav.start(0, nullptr);
    EXPECT_EQ(nav.navigationFreshness(), 3);  // no port enabled
    nav.updateSettings([](NavSettings& s) {
        s.ports[0] = {4800, 40, 1};  // nothing there
        s.anyPortEnabled = 1;
    });
    EXPECT_EQ(nav.navigationFreshness(), 0);
    nav.stop();
}

// The readers post through the neighbours, and a settings change moves a reader to its new
// port while the threads run.
TEST_F(NavigationInputTest, ReadersFollowTheSettings) {
    test::PseudoTerminalPort first(tmp.path(), 1);
    test::PseudoTerminalPort second(tmp.path(), 2);
    settings::ProfileSection("Nav0").writeInt("Enable", 1);
    settings::ProfileSection("Nav0").writeInt("Port", 1);
    settings::ProfileSection("Nav0").writeInt("Baud", 115200);
    NavigationInput nav(neighbours);
    SegyDataProcessor* subscribed = nullptr;
    nav.start(0, [&](SegyDataProcessor& m) { subscribed = &m; });
    EXPECT_EQ(subscribed, nav.merge());

    ASSERT_TRUE(test::waitUntil([&] {
        first.send("$GPHDT,1.0,T\r\n");
        return neighbours.postedCount() >= 1;
    }));
    nav.updateSettings([](NavSettings& s) { s.ports[0].port = 2; });
    ASSERT_TRUE(test::waitUntil([&] {
        second.send("$GPHDT,2.0,T\r\n");
        std::lock_guard lock(neighbours.mutex_);
        auto f = readNmeaTextMessage(*neighbours.posted.back());
        return f && f->text == "$GPHDT,2.0,T\n";
    }));
    nav.stop();
    std::lock_guard lock(neighbours.mutex_);
    EXPECT_EQ(neighbours.posted.back()->header.channel, 2);
}

}  // namespace
}  // namespace qv
