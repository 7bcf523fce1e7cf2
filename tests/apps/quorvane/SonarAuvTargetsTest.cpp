// The AUV options' view of the sonar facade and the bathymetry state: the 288-byte record is
// the state's, and the options' changes reach it; the side-scan transmit options reach the
// facade's ping flags.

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

TEST_F(SonarAuvTargetsTest, TheBathymetryParametersAreTheStates) {
    rig.state->loadSettings();

    config::AuvTargets::BathyParameters bytes = targets.bathyParameters();
    EXPECT_EQ(bytes, rig.state->getParameters().bytes());
    EXPECT_EQ(bytes[config::AuvTargets::kProcessingModeOffset], 2) << "the faster processing of the AUV types";

    // "DisableBathymetry": the block with processing 0 goes back.
    ProcessingParameterBlock block = rig.state->getProcessingBlock();
    block.Processing = 0;
    const int32_t changes = rig.state->getChangeCount();
    targets.setProcessingBlock(block);
    EXPECT_EQ(rig.state->getProcessingBlock().Processing, 0);
    EXPECT_GT(rig.state->getChangeCount(), changes) << "the engine gets it";

    bytes[config::AuvTargets::kSecondModeOffset] = 0;
    bytes[config::AuvTargets::kSecondModeOffset + 1] = 0;
    targets.setBathyParameters(bytes);
    EXPECT_EQ(rig.state->getParameters().processingCopy, 0);
}

// A side-scan section's "TransmitOn" sets its frequency's ping flag in the facade.
TEST_F(SonarAuvTargetsTest, SideScanTransmitOnReachesTheFacadesPingFlags) {
    targets.startPinging(2);
    targets.startPinging(0);
    EXPECT_EQ(sonar.transmitState().pingFlags(), TransmitState::kLowFrequency | TransmitState::kVeryHighFrequency);
}

}  // namespace
}  // namespace qv
