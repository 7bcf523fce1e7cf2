// The bathymetry state as the topside peers change and read it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// A peer's record is held as a settings file's values are: each number outside its key's row
// (or its own range) keeps the value in force, and one line names them; the others are taken.
TEST(ProgramTopsideBathymetry, APeersNumbersOutsideTheirRangesAreNamedAndNotStored) {
    test::StateRig rig;
    rig.use(41, "");
    rig.state->loadSettings();
    std::vector<std::string> lines;
    net::RefusalLog refusals("quorvane");
    refusals.setSink([&](const std::string& line) { lines.push_back(line); });
    ProgramTopsideBathymetry topside(*rig.state, &refusals);
    const BathyParameters inForce = rig.state->getParameters();

    BathyParameters remote = inForce;
    remote.block.MaxAltitude = 60.0f;  // in range: taken
    remote.block.BoxcarFilterLength = std::nanf("");
    remote.block.MinProcessingRange = -1e30f;
    remote.block.maxProcessRange = INFINITY;
    remote.block.SNRImprovementLevels = 4;
    remote.block.AmplitudeThreshold = 1001 * 32;
    remote.MaxSwath = 1e30f;
    remote.tvgSource = 7;
    remote.aux[AuxPitchRoll] = 2;
    remote.aux[AuxGGA] = 257;
    remote.aux.entries[30] = 5;
    topside.takeParameters(remote.bytes());

    BathyParameters expected = inForce;
    expected.block.MaxAltitude = 60.0f;
    EXPECT_EQ(rig.state->getParameters(), expected);
    ASSERT_EQ(lines.size(), 1u);
    for (const char* named :
         {"BoxcarFilterLength nan (outside 0..50: 0.2 kept)", "MinProcessingRange -1e+30", "maxProcessRange inf",
          "SNRImprovementLevels 4 (outside 1, 3, 5: 3 kept)", "AmplitudeThreshold 32032 (outside 0..32000",
          "MaxSwath 1e+30 (outside 10..800: 150 kept)", "tvgSource 7", "AuxPitchRoll 2", "AuxGGA 257", "Aux30 5"})
        EXPECT_NE(lines[0].find(named), std::string::npos) << named << "\n" << lines[0];
    EXPECT_EQ(lines[0].find("MaxAltitude"), std::string::npos) << lines[0];

    // A record whose every number is in range says nothing.
    topside.takeParameters(expected.bytes());
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace qv
