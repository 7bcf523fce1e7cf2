// The AUV options' view of the sonar facade and the bathymetry state: the options' changes
// reach the state's record; the side-scan transmit options reach the facade's ping flags.

#include <gtest/gtest.h>

#include "apps/quorvane/SonarAuvTargets.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "core/sonarif/SonarIF.h"
#include "tests/bathymetry/state/StateFixture.h"
#include "tests/core/sonar/SonarTestSupport.h"

namespace qv {
namespace {

// The facade and the bathymetry state of an AUV type, and the options' view of them.
class SonarAuvTargetsTest : public ::testing::Test {
protected:
    static SonarIFDeps deps(test::RecordingSink& sink, COkarn2App& app, GeneralSettings& general) {
        SonarIFDeps d{sink, app, general, [] { return 0; }};
        d.pause = {};
        return d;
    }
    test::StateRig rig{54};
    test::RecordingSink sink;
    GeneralSettings general{*rig.app};
    SonarIF sonar{deps(sink, *rig.app, general)};
    SonarAuvTargets targets{sonar, *rig.state};
};

// "DisableBathymetry" and "NoBathymetry" switch the state's processing off and nothing else: the
// other fields stay as the state has them, and the engine gets the change.
TEST_F(SonarAuvTargetsTest, SwitchingTheProcessingOffChangesOnlyTheProcessingModes) {
    rig.state->loadSettings();
    const BathyParameters before = rig.state->getParameters();
    ASSERT_EQ(before.block.Processing, 2) << "the faster processing of the AUV types";
    ASSERT_NE(before.processingCopy, 0);

    const int32_t changes = rig.state->getChangeCount();
    targets.switchProcessingOff(false);
    BathyParameters expected = before;
    expected.block.Processing = 0;
    EXPECT_EQ(rig.state->getParameters(), expected) << "the saved mode stays for the processing switch";
    EXPECT_GT(rig.state->getChangeCount(), changes) << "the engine gets it";

    targets.switchProcessingOff(true);
    expected.processingCopy = 0;
    EXPECT_EQ(rig.state->getParameters(), expected);
}

// A side-scan section's "TransmitOn" sets its frequency's ping flag in the facade.
TEST_F(SonarAuvTargetsTest, SideScanTransmitOnReachesTheFacadesPingFlags) {
    targets.startPinging(2);
    targets.startPinging(0);
    EXPECT_EQ(sonar.transmitState().pingFlags(), TransmitState::kLowFrequency | TransmitState::kVeryHighFrequency);
}

}  // namespace
}  // namespace qv
