/*
 * Applies the channel map of a system type's table row to a fresh display settings store and reads
 * the channels back, checking which are routed, left alone or switched off.
 */
#include <gtest/gtest.h>

#include "apps/quorvane/DisplayChannelMap.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/ProgramBasics.h"

namespace qv {
namespace {

// The four routing fields of a channel, compared as one value; the order matters, as the
// expectations fill it by position: {21, 0, 1, 4} is subsystem 21, sonar channel 0, pair flag 1,
// display kind 4.
struct Route {
    int subsystemCode, sonarChannel, pairFlag, displayKind;
    bool operator==(const Route&) const = default;
};

Route routeOf(const DisplaySettings& store, int channel) {
    DisplayChannelSettings c = store.getChannel(channel);
    return {c.subsystemCode, c.sonarChannel, c.pairFlag, c.displayKind};
}

TEST(DisplayChannelMap, SideScanAndSubBottomTypeRoutesItsChannelsAndLeavesTheRest) {
    test::ProgramBasics basics;
    DisplaySettings store(basics.app, basics.general);
    // Read before the mapping, so the check holds whatever values a new store starts with.
    const Route untouched = routeOf(store, 1);
    mapDisplayChannels(store, systemTypeRow(SystemType{75}).channelMap);  // sub-bottom + three side-scan pairs
    EXPECT_EQ(routeOf(store, 0), (Route{0, 0, 0, 0}));
    EXPECT_EQ(routeOf(store, 1), untouched);
    EXPECT_EQ(routeOf(store, 2), (Route{20, 0, 1, 2}));
    EXPECT_EQ(routeOf(store, 3), (Route{21, 0, 1, 4}));
    EXPECT_EQ(routeOf(store, 4), (Route{22, 0, 1, 6}));
    // A channel that is off has subsystem code -1; its other fields are not pinned here.
    EXPECT_EQ(routeOf(store, 5).subsystemCode, -1);
}

TEST(DisplayChannelMap, SwitchedOffChannelsShowNothingAndCountAsChanged) {
    test::ProgramBasics basics;
    DisplaySettings store(basics.app, basics.general);
    const int32_t before = store.getChannel(4).changeCount;
    mapDisplayChannels(store, systemTypeRow(SystemType{29}).channelMap);  // 1 off, 4 off and paired
    EXPECT_EQ(routeOf(store, 1).subsystemCode, -1);
    EXPECT_EQ(routeOf(store, 4).subsystemCode, -1);
    // Switching a channel off does not clear its pairing.
    EXPECT_EQ(routeOf(store, 4).pairFlag, 1);
    // Only a difference is required, not a particular number of steps.
    EXPECT_NE(store.getChannel(4).changeCount, before);
    EXPECT_EQ(routeOf(store, 2), (Route{20, 0, 1, 2}));
}

}  // namespace
}  // namespace qv
