#pragma once
// One line of a target view (a side-scan row or a sub-bottom column) drawn from one ping or
// from several merged pings: pixel k stands for the range base + (k + 1) x pixel size, turned
// into a sample index (over the altitude for side-scan rows), and takes the largest or the
// mean of the samples between it and the previous pixel's index.

#include <cstdint>
#include <span>

#include "common/messages/SonarDataHeader.h"

namespace qv::glimmark {

// What a line is drawn from: the header of its (first) ping and the samples, whose low bytes
// are the display values. The span never reaches past the samples held.
struct LineSource {
    const SonarDataHeader* header = nullptr;
    std::span<const uint16_t> samples;
};

enum class WindowValue { Largest, Mean };

struct LineGeometry {
    double metresPerSample = 0;  // 0 or less: a ping without data
    double base = 0;             // range of the line's start, metres
    double pixelSize = 0;        // metres per pixel
    double altitude = 0;         // metres; side-scan rows turn ground range into slant range over it
    bool overAltitude = false;   // side-scan row
};

// Writes values.size() pixels: values[k] and overlay[k] (ViewRaster::kShowData where the value
// shows, OverlayBeyondPing from the first pixel beyond the last sample on).
void drawLine(const LineSource& source, const LineGeometry& geometry, WindowValue mode,
              std::span<uint8_t> values, std::span<uint8_t> overlay);

}  // namespace qv::glimmark
