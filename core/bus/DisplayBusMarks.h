#pragma once
// What the display processing made of a sonar data message it posts on the displayBus, said in
// the post's `extra` word. The recorder needs it for the XTF kinds, which take a completed
// side-scan pair of a paired display channel and each trace of a single-channel display, and
// only the display processing knows which messages those are. Other observers ignore it.

#include <cstdint>

namespace qv {

enum DisplayBusMark : int32_t {
    DisplayBusUnmarked = 0,
    // A completed pair's port side; its starboard side is posted right after it.
    DisplayBusPairPort = 1,
    // A completed pair's starboard side, posted right after its port side.
    DisplayBusPairStarboard = 2,
    // A single-channel display's trace, after its processing.
    DisplayBusDisplayTrace = 3,
};

}  // namespace qv
