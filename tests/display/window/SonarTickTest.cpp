// The display tick and the sonar facade: the tick only reads the pulse-table counters; the
// connect sequence and the changes are the facade's own heartbeat's, so a displays window
// neither drives nor doubles it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonarif/SonarIF.h"
#include "core/settings/GeneralSettings.h"
#include "display/window/DisplayWindowCore.h"
#include "display/window/SonarPulseTableVersions.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class SonarTickTest : public test::TempDirTest {};

TEST_F(SonarTickTest, TheDisplayTickLeavesTheConnectSequenceAndTheChangesToTheHeartbeat) {
    test::RecordingSink sink;
    COkarn2App app;
    app.setProfileName(tmp.file("Profile.ini"));
    GeneralSettings general(app);
    general.changeCount = 1;
    general.WaterSoundSpeed = 1500.0f;
    app.systemType = SystemType{20};
    app.applySystemTypeRow(systemTypeRow(SystemType{20}), "");
    std::atomic<int32_t> transitions{1};  // the command link is up
    SonarIFDeps deps{sink, app, general, [&] { return transitions.load(); }};
    deps.pause = {};
    SonarIF sonar(deps);
    sonar.loadSettings();
    SonarPulseTableVersions link(sonar);
    DisplayWindowCore core;
    core.setPulseTables(&link);

    for (int i = 0; i < 3; ++i) core.tick();
    EXPECT_TRUE(sink.take().empty()) << "the ticks posted nothing";
    EXPECT_EQ(sonar.connection(), SonarConnection::Down);
    EXPECT_EQ(sonar.heartbeatPasses(), 0u);

    sonar.heartbeat();  // the connect queries
    sonar.heartbeat();  // the whole configuration
    EXPECT_EQ(sonar.connection(), SonarConnection::Configured);
    sink.take();
    // Slot 2 is subsystem 21 on this type.
    const auto setForSlot2 = [](const std::vector<test::RecordedCommand>& sent) {
        return std::any_of(sent.begin(), sent.end(), [](const test::RecordedCommand& r) {
            return r.commandType == CommandSet && r.subsystem == 21;
        });
    };
    sonar.changeSlot(2, [&](SubsystemConfig& c) {
        c.PingRate = 40.0f;
    });
    core.tick();
    EXPECT_FALSE(setForSlot2(sink.take())) << "the tick does not send";
    sonar.heartbeat();
    EXPECT_TRUE(setForSlot2(sink.take())) << "the next heartbeat does";
}

}  // namespace
}  // namespace qv
