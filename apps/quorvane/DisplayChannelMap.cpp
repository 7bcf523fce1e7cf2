/*
 * Writes each map entry into the display settings, taking the fixed route from a table indexed by
 * channel. Entries are applied in order, so a later one for the same channel overwrites the fields
 * it sets.
 */
#include "apps/quorvane/DisplayChannelMap.h"

#include <array>

#include "display/store/DisplaySettings.h"

namespace qv {

namespace {

// Channels 0 and 1 show the two sub-bottom channels, 2..4 the side-scan pairs of the low,
// high and very high frequency, 5 the bathymetric pair.
constexpr std::array<DisplayChannelRoute, 6> kRoutes{{
    {0, 0, -1, 0},
    {0, 1, -1, 1},
    {20, 0, 1, 2},
    {21, 0, 1, 4},
    {22, 0, 1, 6},
    {70, 0, 1, 8},
}};

}  // namespace

DisplayChannelRoute displayChannelRoute(int channel) {
    // The table has six rows, so channelIndex has to yield 0 to 5 here.
    return kRoutes[static_cast<size_t>(DisplaySettings::channelIndex(channel))];
}

void mapDisplayChannels(DisplaySettings& store, std::span<const ChannelMapEntry> map) {
    for (const ChannelMapEntry& entry : map) {
        store.changeChannel(entry.channel, [&](DisplayChannelSettings& record) {
            // For example, a Map entry for channel 3 stores subsystem 21, sonar channel 0, pair
            // flag 1 and display kind 4.
            if (entry.step == ChannelStep::Map) {
                const DisplayChannelRoute route = displayChannelRoute(entry.channel);
                record.subsystemCode = route.subsystemCode;
                record.sonarChannel = route.sonarChannel;
                // Channels 0 and 1 carry -1 here; without the test the cast would store 255.
                if (route.pairFlag >= 0) record.pairFlag = static_cast<uint8_t>(route.pairFlag);
                record.displayKind = route.displayKind;
            } else {
                // Only the subsystem code marks the channel as off; its sonar channel and display
                // kind stay as they were.
                record.subsystemCode = -1;
                if (entry.step == ChannelStep::SwitchOffPaired) record.pairFlag = 1;
            }
        });
    }
}

}  // namespace qv
