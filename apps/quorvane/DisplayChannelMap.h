#pragma once
// Routes the display settings' channels for the system type at start-up: each mapped channel
// shows a fixed subsystem and sonar channel (a paired one, the port channel and the next as
// starboard); a switched-off channel shows nothing. Channels the type's map does not name
// keep what they hold.

#include <span>

#include "core/app/SystemTypeTable.h"

namespace qv {

class DisplaySettings;

struct DisplayChannelRoute {
    int subsystemCode;
    int sonarChannel;
    int pairFlag;  // -1: left as it is
    int displayKind;
};

// The fixed route of display channel 0..5.
DisplayChannelRoute displayChannelRoute(int channel);

void mapDisplayChannels(DisplaySettings& store, std::span<const ChannelMapEntry> map);

}  // namespace qv
