#pragma once
// Where Quorvane's windows stand on a screen without stored placements, in one place for the
// two programs that share the screen: Quorvane opens its main window and its floating
// waterfalls there, and Glimmark, started beside it, opens on the part of the screen they use
// least, clear of the waterfalls that transmit.
//
// The main window and the sub-bottom waterfall share the screen's top band; under it the
// side-scan waterfalls take the quarters: the low and high frequencies (the ones transmitting
// on every multi-frequency sonar) the right half, the very high frequency the top left, the
// motion tolerant frame (opened only on request) the bottom left. On a screen too narrow for the
// main window's 1100 pixels and the sub-bottom frame beside it, the main window takes the band
// (its toolbars and status lines need every pixel of a narrow screen) and the sub-bottom frame
// the left half of the bottom-left quarter, beside the motion tolerant frame in its right half:
// no two frames open on each other.

#include <cstdint>

namespace qv::settings {

// A rectangle as the placement records hold it: right and bottom one past the last pixel.
struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenArrangement {
    ScreenRect mainFrame;
    ScreenRect subBottom;
    ScreenRect lowFrequency, highFrequency, veryHighFrequency, motionTolerant;
    // The part of the screen under the top band that covers no waterfall transmitting by
    // default: the left half (the very-high-frequency frame and the empty bottom-left quarter),
    // or its top quarter where the sub-bottom frame takes the bottom one; it ends above the rows
    // that a maximised main window's status lines take at the screen's bottom.
    ScreenRect leastUsed;
};

inline constexpr int32_t kTopBandHeight = 300;
inline constexpr int32_t kMainFrameWidth = 1100;
// The least width the sub-bottom frame keeps beside the main window in the top band.
inline constexpr int32_t kLeastSubBottomWidth = 400;
// The rows at the screen's bottom under the waterfalls, and those a maximised main window's
// status lines take.
inline constexpr int32_t kBottomMargin = 40;
inline constexpr int32_t kStatusBand = 60;

// The arrangement on a screen of the given size, from its top-left corner.
ScreenArrangement screenArrangement(int32_t width, int32_t height);

}  // namespace qv::settings
