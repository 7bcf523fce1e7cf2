#pragma once

#include "core/app/SystemType.h"
// The display settings of one side-scan waterfall view: identity, geometry and marks. The
// engine draws with them; WaterfallInteraction changes them for the operator and exchanges
// them with the display document.

namespace qv {

struct WaterfallViewState {
    // Identity.
    int channel = -1;  // view channel 0..5
    int side = 0;      // 0 port, 1 starboard
    int kind = -1;     // 2 low, 3 high, 4 very high frequency, 5 motion tolerant
    bool surveyEdition = false;
    SystemType systemType{};

    // Geometry.
    int zoom = 100;        // below 100 samples per pixel, from 100 the magnification in percent
    int scrollOffset = 0;  // samples
    bool groundDisplay = false;
    int groundOffset = 0;      // whole metres
    double groundScale = 0.2;  // metres per pixel
    int pixelDisplay = 2;
    float soundSpeed = 1500.0f;
    bool speedCorrect = false;
    int rowsPerLine = 1;

    // Marks.
    bool distanceMarks = false;
    int distanceInterval = 25;
    bool rangeGrid = false;
    int gridInterval = 25;
    int units = 0;  // 0 metres, 1 milliseconds, 2 feet, 3 samples, 4 yards
};

}  // namespace qv
