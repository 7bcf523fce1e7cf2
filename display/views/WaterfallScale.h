#pragma once
// The range scale of the waterfall's annotation band: tick spacing, tick positions and labels
// for the slant and ground displays, the unit labels, and the band colours by system type.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/app/SystemType.h"

namespace qv {

struct ScaleTick {
    int x = 0;      // pixel column of the tick line
    int value = 0;  // label in scale units
};

struct ScaleLayout {
    std::string_view unitLabel;
    int unitLabelX = 0;  // left edge of the unit label
    std::vector<ScaleTick> ticks;
};

// Tick spacing in scale units for T ticks over a range R: the first of 1, 2, 5, 10, 20, 25,
// 50, 100, 200, 250, 500, 1000 that reaches trunc(R / T), or that value when above 1000.
double niceStep(int tickCount, double range);

struct SlantScaleInput {
    int width = 0;  // client width W
    int side = 0;   // 0 port (nadir at the right edge), 1 starboard (nadir at the left)
    int zoom = 100;
    int scrollOffset = 0;         // samples
    int startSample = 0;          // of the newest line
    double sampleIntervalMs = 0;  // of the newest line
    float soundSpeed = 1500;
    int units = 0;
};
ScaleLayout slantScale(const SlantScaleInput& in);

struct GroundScaleInput {
    int width = 0;
    int side = 0;
    int groundOffset = 0;      // metres
    double groundScale = 0.2;  // metres per pixel
    int units = 0;
};
ScaleLayout groundScale(const GroundScaleInput& in);

// Band background for the system type and view channel; `current` when the table keeps it.
uint32_t bandBackground(SystemType systemType, int channel, uint32_t buttonFace, uint32_t current);
float luminance(uint32_t colour);
// Text colour on a band of that background given the system button-text colour.
uint32_t bandTextColour(uint32_t background, uint32_t buttonText);
// Channel label and its left edge ("" when the system type writes none).
struct ChannelLabel {
    std::string_view text;
    int x = 0;
};
ChannelLabel channelLabel(SystemType systemType, int side, int kind, bool ground, int width);

}  // namespace qv
