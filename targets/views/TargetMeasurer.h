#pragma once
// Measuring the shown target with the right mouse button in the main view: the chosen tool
// (length, width, area or shadow height) evaluates the line from the press point to the
// mouse on every timer tick and writes its results into the target's measurement; the press
// and release points are kept per tool as (ping number, sample) pairs, so a later bottom
// confirmation can recompute them. The window forwards its mouse events and its timer here.

#include <cstdint>

#include "targets/model/Target.h"
#include "targets/views/TargetEdits.h"
#include "targets/views/ViewLayout.h"

namespace qv::glimmark {

enum MeasureTool : int32_t { ToolLength = 0, ToolWidth = 1, ToolArea = 2, ToolHeight = 3 };

struct MeasurePoint {
    int x = -1;
    int y = -1;
    bool isSet() const { return x != -1; }
    bool operator==(const MeasurePoint&) const = default;
};

enum class MeasureCursor { Arrow, Cross };

class TargetMeasurer {
public:
    int32_t measureTool = ToolLength;
    MeasurePoint measureStart;    // where the right button went down in the main view
    MeasurePoint measureCurrent;  // the mouse while the right button is held after a press
    MeasurePoint measureLast;     // the last measureCurrent evaluated
    double workX = 0;
    double workY = 0;
    double workResult = 0;

    // Clears the three points (tool change, open, save, delete, close).
    void resetMeasurePoints();
    void selectTool(int32_t tool);

    // t is the shown target or null.
    void rightButtonDown(target* t, const MainViewPlace& view, int x, int y);
    void rightButtonUp(target* t, const MainViewPlace& view, int x, int y);
    MeasureCursor mouseMove(const target* t, const ViewRect& mainView, const ViewRect& bottomView,
                            bool rightHeld, int x, int y);
    void leftButtonDown(const target* t, const ViewRect& mainView, int x, int y);

    // The timer's evaluation: true when it wrote new results (the window then updates its
    // controls and repaints).
    bool evaluateMeasurement(target* t, const MainViewPlace& view);

private:
    MeasurePoints* pointsOf(target& t) const;
    void evaluateHeight(const target& t, const MainViewPlace& view);
};

}  // namespace qv::glimmark
