// The AUV options' view of the sonar facade and the bathymetry state: the 288-byte record is
// the state's, and the options' changes reach it.

#include <gtest/gtest.h>

#include "apps/quorvane/SonarAuvTargets.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "core/sonarif/SonarIF.h"
#include "tests/bathymetry/state/StateFixture.h"
#include "tests/core/sonar/SonarTestSupport.h"

namespace qv {
namespace {

TEST(SonarAuvTargets, TheBathymetryParametersAreTheStates) {
    test::StateRig rig(54);  // an AUV type
    rig.state->loadSettings();
    test::RecordingSink sink;
    GeneralSettings general{*rig.app};
    SonarIFDeps deps{sink, *rig.app, general, [] { return 0; }};
    deps.pause = {};
    SonarIF sonar(deps);
    SonarAuvTargets targets(sonar, *rig.state);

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

}  // namespace
}  // namespace qv
