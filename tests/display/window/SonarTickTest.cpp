// The sonar facade's update on every display tick: a setting written without an update of its
// own goes to the sonar on the next tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonarif/SonarIF.h"
#include "core/settings/GeneralSettings.h"
#include "display/window/DisplayWindowCore.h"
#include "display/window/SonarIFTickLink.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

class SonarTickTest : public test::TempDirTest {};

TEST_F(SonarTickTest, AChangedSettingGoesOutWithinOneTick) {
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
    SonarIFTickLink link(sonar);
    DisplayWindowCore core;
    core.setSonar(&link);

    core.tick();  // the connect queries
    core.tick();  // the whole configuration
    sink.take();
    // Slot 2 is subsystem 21 on this type; the periodic queries are gets.
    const auto setForSlot2 = [](const std::vector<test::RecordedCommand>& sent) {
        return std::any_of(sent.begin(), sent.end(), [](const test::RecordedCommand& r) {
            return r.commandType == CommandSet && r.subsystem == 21;
        });
    };
    core.tick();
    EXPECT_FALSE(setForSlot2(sink.take())) << "nothing changed, nothing set";

    sonar.changeSlot(2, [&](SubsystemConfig& c) {
        c.PingRate = 40.0f;
    });
    core.tick();  // an odd tick: no page refresh, the sonar update all the same
    EXPECT_TRUE(setForSlot2(sink.take())) << "the change of slot 2 went out";
}

}  // namespace
}  // namespace qv
