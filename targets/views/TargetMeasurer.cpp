/*
 * Turns a right-button drag in the main view into a length, width, area or shadow height. A press
 * sets the start point, moves with the button held set the current one, and each evaluation
 * compares that with the point evaluated last, so a resting mouse writes nothing. The live values
 * come from pixel distances, while the press and release are stored apart in the target as ping
 * and sample pairs. The work fields carry the results from the height calculation to the code that
 * stores them.
 */
#include "targets/views/TargetMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "targets/geometry/PingFields.h"

namespace qv::glimmark {

void TargetMeasurer::resetMeasurePoints() {
    measureStart = measureCurrent = measureLast = MeasurePoint{};
}

void TargetMeasurer::selectTool(int32_t tool) {
    resetMeasurePoints();
    measureTool = tool;
}

// Points into the target itself, so the pointer must not outlive it. An unknown tool gives null,
// and the callers then store no ping and sample.
MeasurePoints* TargetMeasurer::pointsOf(target& t) const {
    switch (measureTool) {
        case ToolLength: return &t.measurement.lengthPoints;
        case ToolWidth: return &t.measurement.widthPoints;
        case ToolArea: return &t.measurement.areaPoints;
        case ToolHeight: return &t.measurement.heightPoints;
        default: return nullptr;
    }
}

void TargetMeasurer::rightButtonDown(target* t, const MainViewPlace& view, int x, int y) {
    if (!t) return;
    const std::optional<ViewPoint> at = viewPointAt(*t, view, x, y, false);
    if (!at) return;  // no ping there: the previous press stands
    if (MeasurePoints* p = pointsOf(*t)) {
        p->startSample = at->sample;
        p->startPing = at->pingNumber;
    }
    measureStart = {x, y};
    // Clearing the last point too lets the first move of the new drag be evaluated even at the
    // pixel where the previous drag ended.
    measureCurrent = measureLast = MeasurePoint{};
}

void TargetMeasurer::rightButtonUp(target* t, const MainViewPlace& view, int x, int y) {
    if (!t) return;
    const std::optional<ViewPoint> at = viewPointAt(*t, view, x, y, false);
    if (!at) return;
    if (MeasurePoints* p = pointsOf(*t)) {
        p->endSample = at->sample;
        p->endPing = at->pingNumber;
    }
}

MeasureCursor TargetMeasurer::mouseMove(const target* t, const ViewRect& mainView,
                                        const ViewRect& bottomView, bool rightHeld, int x, int y) {
    // Set again below only during a drag inside the main view. After a release the next move
    // leaves it unset, which stops the evaluation, while measureLast still holds the end of the
    // finished line.
    measureCurrent = MeasurePoint{};
    if (t && mainView.containsWithBorders(x, y)) {
        if (rightHeld && measureStart.isSet()) measureCurrent = {x, y};
        return MeasureCursor::Cross;
    }
    if (t && bottomView.containsWithBorders(x, y)) return MeasureCursor::Cross;
    return MeasureCursor::Arrow;
}

void TargetMeasurer::leftButtonDown(const target* t, const ViewRect& mainView, int x, int y) {
    // Dropping the start alone ends the measurement, because both mouseMove and
    // evaluateMeasurement test it. Values already written to the target stay.
    if (t && mainView.containsWithBorders(x, y)) measureStart = MeasurePoint{};
}

bool TargetMeasurer::evaluateMeasurement(target* t, const MainViewPlace& view) {
    if (!t || !measureStart.isSet() || measureCurrent == measureLast || !measureCurrent.isSet()) return false;
    measureLast = measureCurrent;
    const double dx = measureLast.x - measureStart.x;
    const double dy = measureLast.y - measureStart.y;
    const double p = view.viewPixelSize;
    TargetMeasurement& m = t->measurement;
    switch (measureTool) {
        case ToolLength:
        case ToolWidth:
            workX = std::fabs(p * dx);
            workY = std::fabs(p * dy);
            // With 0.1 per pixel, a drag of 30 columns and 40 rows gives distances of 3 and 4 and
            // a length of 5; the area tool would make 12 of the same drag.
            workResult = p * std::sqrt(dx * dx + dy * dy);
            m.xDistance = workX;
            m.yDistance = workY;
            m.totalDistance = workResult;
            if (measureTool == ToolLength) {
                m.length = workResult;
                m.lengthYDistance = workY;
            } else {
                m.width = workResult;
                m.widthYDistance = workY;
            }
            break;
        case ToolArea:
            workX = std::fabs(p * dx);
            workY = std::fabs(p * dy);
            workResult = workX * workY;
            // A rectangle has no single line length, so the value of an earlier length or width
            // drag is cleared.
            m.totalDistance = 0;
            m.xDistance = workX;
            m.yDistance = workY;
            m.area = workResult;
            m.areaYDistance = workY;
            break;
        case ToolHeight:
            evaluateHeight(*t, view);
            m.totalDistance = 0;
            m.xDistance = 0;
            m.yDistance = 0;
            m.height = workResult;
            m.shadowLength = workX;
            m.shadowRange = workY;
            break;
        default:
            break;
    }
    return true;
}

void TargetMeasurer::evaluateHeight(const target& t, const MainViewPlace& view) {
    // Without a ping under both rows there is no height: nothing of another tool's or an
    // earlier evaluation's values is stored as a shadow.
    workX = workY = workResult = 0;
    // lineToPing is indexed by row within the view, so the view's top is taken off first and both
    // rows are checked against the table's size before use.
    const ViewRect& r = view.rect;
    const int a = measureStart.y - r.top;
    const int b = measureLast.y - r.top;
    if (!view.image || a < 0 || a >= kLineToPingSize || b < 0 || b >= kLineToPingSize) return;
    const PingRecord* pingA = pingAt(t, view.image->lineToPing[static_cast<size_t>(a)].first);
    const PingRecord* pingB = pingAt(t, view.image->lineToPing[static_cast<size_t>(b)].first);
    if (!pingA || !pingB) return;
    const double m = metresPerSample(*pingA, t.record.soundSpeed);
    // An unconfirmed bottom is taken from the start row's ping only: a bottom index of 400 at 0.05
    // m per sample gives 20 m.
    const double H = t.record.bottomConfirmed == 1 ? t.record.confirmedAltitude : bottomIndex(*pingA) * m;
    // On the port side range grows leftwards, so columns are counted from the right edge.
    const bool port = t.mainPing() && portBySide(*t.mainPing());
    const int xa = port ? r.right - measureStart.x : measureStart.x - r.left;
    const int xb = port ? r.right - measureLast.x : measureLast.x - r.left;
    const double p = view.viewPixelSize;
    const double start = view.image->viewStartRange;
    const double ra = xa * p + start;
    const double rb = xb * p + start;
    const double farEnd = std::max(ra, rb);
    workX = std::fabs(rb - ra);
    workY = std::min(ra, rb);
    // Similar triangles: the shadow is to its far end as the height is to the altitude. Ends at 20
    // m and 30 m with an altitude of 15 m give 10 * 15 / 30 = 5 m. The test keeps a far end of
    // zero out of the division.
    workResult = farEnd > 0 ? workX * H / farEnd : 0.0;
}

}  // namespace qv::glimmark
