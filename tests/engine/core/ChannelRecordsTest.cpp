/*
 * Checks the values that a freshly built EngineRecords holds for each channel, and what its
 * accessors return for an index out of range and once the channel records are freed. A table of
 * member pointers compares the float fields of both blocks of a channel, because the parameter
 * block and the state block start from different defaults. The freeing step comes last, since the
 * accessors give null from then on.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineRecords.h"

namespace qv::engine {
namespace {

// Before the first parameter message every channel is disabled and holds the defaults.
TEST(ChannelRecords, DefaultsBeforeAnyParameterMessage) {
    EngineRecords records;
    // One float field with the start value expected in each of the two blocks; the member pointer
    // lets a single loop read that field from both.
    struct Row {
        const char* field;
        float parameters;  // ChannelParameters
        float state;       // ChannelState
        float ProcessingParameterBlock::*member;
    } rows[] = {
        {"PortInstallAngle", 30.0f, 30.0f, &ProcessingParameterBlock::PortInstallAngle},
        {"StbdInstallAngle", 30.0f, 30.0f, &ProcessingParameterBlock::StbdInstallAngle},
        {"PortElementSpacing", 0.0032512f, 0.00315f, &ProcessingParameterBlock::PortElementSpacing},
        {"StbdElementSpacing", 0.0032512f, 0.00315f, &ProcessingParameterBlock::StbdElementSpacing},
        {"BoxcarFilterLength", 0.5f, 0.0f, &ProcessingParameterBlock::BoxcarFilterLength},
        {"maxProcessRange", 0.0f, 75.0f, &ProcessingParameterBlock::maxProcessRange},
        {"MinProcessingRange", 0.0f, 0.5f, &ProcessingParameterBlock::MinProcessingRange},
        {"MaxAltitude", 0.0f, 50.0f, &ProcessingParameterBlock::MaxAltitude},
        {"MinAltitude", 0.0f, -5.0f, &ProcessingParameterBlock::MinAltitude},
        {"AutoAmplitudeSensitivity", 0.0f, 1.4f, &ProcessingParameterBlock::AutoAmplitudeSensitivity},
        {"MaxCrossTrackAverage", 0.0f, 0.1f, &ProcessingParameterBlock::MaxCrossTrackAverage},
        {"MinQualityFactor", 0.0f, 0.75f, &ProcessingParameterBlock::MinQualityFactor},
        {"MaxOutputAngle", 0.0f, 100.0f, &ProcessingParameterBlock::MaxOutputAngle},
        {"SpikeFilterZDelta", 0.0f, 2.0f, &ProcessingParameterBlock::SpikeFilterZDelta},
        {"AveragingStartAngle", 0.0f, 20.0f, &ProcessingParameterBlock::AveragingStartAngle},
    };
    for (int k = 0; k < kChannelCount; ++k) {
        // These are ASSERTs because the lines below dereference both pointers.
        ASSERT_NE(records.channelParameters(k), nullptr);
        ASSERT_NE(records.channelState(k), nullptr);
        const ProcessingParameterBlock p = records.channelParameters(k)->block.get();
        const ProcessingParameterBlock s = records.channelState(k)->block.get();
        EXPECT_EQ(p.Processing, 0);
        EXPECT_EQ(s.Processing, 0);
        for (const Row& r : rows) {
            // Adds the field name to a failure message, which otherwise would not tell the rows
            // apart.
            SCOPED_TRACE(r.field);
            EXPECT_FLOAT_EQ(p.*r.member, r.parameters);
            EXPECT_FLOAT_EQ(s.*r.member, r.state);
        }
        EXPECT_EQ(s.SNRImprovementLevels, 3);
        EXPECT_EQ(s.AmplitudeThreshold, 320);
        EXPECT_EQ(s.SNRThreshold, 12);
        EXPECT_EQ(s.DecimationFactor, 0);
        EXPECT_EQ(records.channelState(k)->calibration(), nullptr);
    }
    // An index past the last channel and a negative one both give null.
    EXPECT_EQ(records.channelParameters(7), nullptr);
    EXPECT_EQ(records.channelState(-1), nullptr);
    EXPECT_FALSE(records.closeRequested.load());
    EXPECT_FALSE(records.assembler(0).parametersReceived.load());

    records.freeChannelRecords();
    // The same accessors that were non-null in the loop now give null for valid indexes.
    EXPECT_EQ(records.channelParameters(0), nullptr);
    EXPECT_EQ(records.channelState(6), nullptr);
}

}  // namespace
}  // namespace qv::engine
