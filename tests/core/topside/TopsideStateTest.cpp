// The request state of a topside link: requests and releases of single pairs, the default
// sets, the release of everything with the output mode, and the connection halves.
#include <gtest/gtest.h>

#include "core/topside/TopsideState.h"

namespace qv::topside {
namespace {

TEST(TopsideState, RequestsAndReleasesSinglePairs) {
    TopsideState state;
    EXPECT_EQ(state.channelState(20, 0), 0);  // nothing touched yet
    state.requestChannel(20, 1);
    EXPECT_EQ(state.channelState(20, 1), 1);
    EXPECT_EQ(state.requestTable(20, 1), 1);
    state.releaseChannel(20, 1);
    EXPECT_EQ(state.channelState(20, 1), 0);
    EXPECT_EQ(state.requestTable(20, 1), 0);
    // Channels 64..255 make the subsystem's record but request nothing.
    state.requestChannel(21, 64);
    state.requestChannel(21, 255);
    EXPECT_EQ(state.channelState(21, 64), 0);
    EXPECT_EQ(state.requestedCount(), 0);
    // Subsystems 254 and 255 are ignored.
    state.requestChannel(254, 0);
    state.requestChannel(255, 0);
    EXPECT_EQ(state.channelState(254, 0), 0);
    EXPECT_EQ(state.channelState(255, 0), 0);
    // Releasing a pair never requested leaves the table at 0.
    state.releaseChannel(22, 5);
    EXPECT_EQ(state.channelState(22, 5), 0);
    EXPECT_EQ(state.requestTable(22, 5), 0);
}

TEST(TopsideState, DefaultSetsAndTheReleaseOfEverything) {
    std::atomic<int32_t> outputMode{4};
    TopsideState state;
    state.setOutputModeWord(&outputMode);
    state.requestDefaultChannels();
    EXPECT_EQ(state.requestedCount(), 11 * 64);
    for (int s : {0, 20, 21, 22, 70, 71, 72, 100, 101, 120, 50}) EXPECT_EQ(state.channelState(s, 63), 1) << s;
    EXPECT_EQ(state.channelState(40, 0), 0);
    state.releaseAllChannels();
    EXPECT_EQ(state.requestedCount(), 0);
    EXPECT_EQ(outputMode.load(), 0);

    TopsideState subBottom;
    subBottom.requestSubBottomChannels();
    EXPECT_EQ(subBottom.requestedCount(), 3 * 64);
    EXPECT_EQ(subBottom.channelState(101, 7), 1);
    EXPECT_EQ(subBottom.channelState(20, 7), 0);
}

TEST(TopsideState, AHalfCountsEachTransitionOnce) {
    TopsideState state;
    EXPECT_TRUE(state.markConnected(Half::Command));
    EXPECT_FALSE(state.markConnected(Half::Command));
    EXPECT_EQ(state.commandStats.connects.load(), 1u);
    EXPECT_TRUE(state.markDisconnected(Half::Command));
    EXPECT_FALSE(state.markDisconnected(Half::Command));
    EXPECT_EQ(state.commandStats.disconnects.load(), 1u);
    EXPECT_FALSE(state.markDisconnected(Half::Data));
    EXPECT_EQ(state.dataStats.disconnects.load(), 0u);
    state.countSent(Half::Data, 20);
    EXPECT_EQ(state.dataStats.bytesSent.load(), 20u);
    EXPECT_EQ(state.dataStats.messagesSent.load(), 1u);
}

}  // namespace
}  // namespace qv::topside
