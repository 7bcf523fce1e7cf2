// The bathymetry state as the topside peers change and read it.

#include <gtest/gtest.h>

#include "apps/quorvane/ProgramTopsideBathymetry.h"
#include "tests/bathymetry/state/StateFixture.h"

namespace qv {
namespace {

TEST(ProgramTopsideBathymetry, APeersSwitchSwathAndRecordReachTheState) {
    test::StateRig rig;
    rig.use(41, "OutputFilters=7\n");
    rig.state->loadSettings();
    ProgramTopsideBathymetry topside(*rig.state);
    EXPECT_EQ(topside.processing(), 1);
    topside.setProcessing(0);
    EXPECT_EQ(rig.state->getProcessingBlock().Processing, 0);
    EXPECT_EQ(topside.savedProcessing(), 1) << "switched on again, processing restores this kind";

    rig.takeBinningMessages();
    topside.setSwathWidth(300);
    EXPECT_FLOAT_EQ(rig.state->getParameters().MaxSwath, 300);
    EXPECT_FLOAT_EQ(rig.binning->swathLimitPort.load(), 150) << "the gates follow";
    EXPECT_GE(rig.takeBinningMessages(), 1);

    const topside::BathyOutputState out = topside.outputState();
    EXPECT_EQ(out.processing, 0);
    EXPECT_EQ(out.soundingMask, 7);
    EXPECT_EQ(out.processingFlags, 40u);

    BathyParameters remote = rig.state->getParameters();
    remote.block.Processing = 2;
    remote.MaxSwath = 90;
    BathyProcessingState& st = *rig.state;
    const int32_t changes = st.getChangeCount(), aux = st.getAuxChangeCount(), resets = st.getResetRequests();
    const int32_t calibration0 = st.calibrationCountOf(0), calibration1 = st.calibrationCountOf(1);
    topside.takeParameters(remote.bytes());
    EXPECT_EQ(st.getProcessingBlock().Processing, 2);
    EXPECT_FLOAT_EQ(topside.swathWidth(), 90);
    // Every reader refreshes: the engine link sends the parameters, the options, both
    // calibration records and a reset again.
    EXPECT_EQ(st.getChangeCount(), changes + 2) << "the store and the refresh";
    EXPECT_EQ(st.getAuxChangeCount(), aux + 1);
    EXPECT_EQ(st.calibrationCountOf(0), calibration0 + 1);
    EXPECT_EQ(st.calibrationCountOf(1), calibration1 + 1);
    EXPECT_EQ(st.getResetRequests(), resets + 1);
}

}  // namespace
}  // namespace qv
