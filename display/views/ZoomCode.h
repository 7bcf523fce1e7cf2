#pragma once
// Zoom codes of the waterfalls: below 100 the number of samples per pixel (2..75), from 100
// the magnification in percent in whole hundreds (100..800).

namespace qv {

// The code for a magnification in percent: the largest of 800, 700, .., 100 that the percent
// reaches; below 100 the smallest N of 2..75 with percent >= 99 / N (99 rather than 100 lets
// a typed 33 reach 3 and 49.5 reach 2); 75 when none fits (zero, negative, not a number).
int zoomCodeFromPercent(float percent);

// One rung along the ladder 75, 74, .., 3, 2, 100, 200, .., 800: direction -1 zooms out, +1
// zooms in; the ends stay. A code off the ladder is pulled onto it at 75 (out) or 100 (in).
int stepZoomCode(int code, int direction);

// Pixels per sample of a zoom code from 100 (such codes are whole hundreds).
constexpr int pixelsPerSample(int zoomCode) {
    return zoomCode / 100;
}

}  // namespace qv
