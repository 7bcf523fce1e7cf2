/*
 * Turns mouse positions in the target views into ping and sample numbers, and those into changes
 * to the target. A click in the main view sets the target point; one in the bottom view fixes the
 * bottom sample and altitude, after which the measurements are worked out again from their stored
 * points. The click functions report a position they can't use by false or an empty result.
 */
#include "targets/views/TargetEdits.h"

#include <cmath>

#include "targets/geometry/PingFields.h"
#include "targets/geometry/TargetGeometry.h"

namespace qv::glimmark {

namespace {

// Ping numbers must be above zero, while sample 0 is a valid end point.
bool made(const MeasurePoints& p) {
    return p.startPing > 0 && p.endPing > 0 && p.startSample >= 0 && p.endSample >= 0;
}

double across(const target& t, const MeasurePoints& p) {
    double x = 0;
    measureDistance(t, p.startPing, p.endPing, p.startSample, p.endSample, &x, nullptr);
    return x;
}

}  // namespace

std::optional<ViewPoint> viewPointAt(const target& t, const MainViewPlace& view, int x, int y,
                                     bool useConfirmed) {
    const ViewRect& r = view.rect;
    if (!view.image || !r.containsWithBorders(x, y)) return std::nullopt;
    // Sub-bottom pings run across the view as columns, other pings down it as rows. The range
    // check below guards the table lookup.
    const int line = isSubBottom(t) ? x - r.left : y - r.top;
    if (line < 0 || line >= kLineToPingSize) return std::nullopt;
    const int slot = view.image->lineToPing[static_cast<size_t>(line)].first;
    const PingRecord* ping = pingAt(t, slot);
    if (!ping) return std::nullopt;

    const double m = metresPerSample(*ping, t.record.soundSpeed);
    const double p = view.viewPixelSize;
    const double start = view.image->viewStartRange;
    const int count = sampleCount(*ping);
    double s = 0;
    if (isSubBottom(t)) {
        s = ((y - r.top) * p + start) / m + bottomIndex(*ping) + 0.9;
    } else {
        const bool port = t.mainPing() && portBySide(*t.mainPing());
        // On the port side range grows leftwards from the right edge, otherwise rightwards from
        // the left edge.
        const double g = (port ? r.right - x : x - r.left) * p + start;
        const double a = useConfirmed && t.record.bottomConfirmed ? t.record.confirmedAltitude
                                                                  : bottomIndex(*ping) * m;
        // Ground range and altitude are the legs of a right triangle, slant range its long side:
        // 30 m and 40 m give 50 m, which at 0.1 m a sample is 500, plus 0.9.
        s = std::sqrt(g * g + a * a) / m + 0.9;
    }
    // Without sample spacing every point lies beyond the ping.
    return ViewPoint{slot, pingNumber(*ping), m > 0 ? clampToInt(s, 0, count) : count};
}

bool moveTargetPoint(target& t, const MainViewPlace& view, int x, int y) {
    if (!view.rect.contains(x, y)) return false;
    const std::optional<ViewPoint> at = viewPointAt(t, view, x, y, true);
    // The slot is set first, so a refused slot leaves the centre ping and sample untouched.
    if (!at || !t.setMainPingSlot(at->slot)) return false;
    t.record.centrePing = at->pingNumber;
    t.record.centreSample = at->sample;
    return true;
}

bool confirmBottom(target& t, const BottomViewImage& bottom, const ViewRect& rect, int x, int y) {
    if (!rect.contains(x, y) || bottom.bottomViewFirstPing < 0) return false;
    // Rows rise from the bottom edge, one ping each: five pixels above it is five slots after the
    // first drawn.
    const int slot = bottom.bottomViewFirstPing + (rect.bottom - y);
    const PingRecord* ping = pingAt(t, slot);
    const PingRecord* main = t.mainPing();
    if (!ping || !main) return false;
    const int32_t base = t.record.bottomConfirmed ? t.record.bottomSample : bottomIndex(*ping);
    const int32_t offset = bottomRowOffset(*ping, t, rect.width(), base);
    const bool port = !isSubBottom(t) && portByChannel(*ping);
    // Two samples to a pixel, mirrored for port. With offset 200, 50 pixels right of the left edge
    // gives 300; on port, 51 left of the right edge gives 200 + 102 - 2 = 300.
    t.record.bottomSample = port ? offset + (rect.right - x) * 2 - 2 : offset + (x - rect.left) * 2;
    t.record.confirmedAltitude =
        (static_cast<double>(startSample(*main)) + t.record.bottomSample) * metresPerSample(*main, t.record.soundSpeed);
    t.record.bottomConfirmed = 1;
    // Has to follow the new altitude, which the shadow height is worked out from.
    recomputeMeasurements(t);
    return true;
}

// Results are cleared first, so a measurement whose points are not set reads 0. The stored
// along-track parts, such as lengthYDistance, are inputs and are kept.
void recomputeMeasurements(target& t) {
    TargetMeasurement& m = t.measurement;
    m.xDistance = m.yDistance = m.totalDistance = 0;
    m.shadowRange = m.shadowLength = 0;
    m.length = m.width = m.area = m.height = 0;
    // The two parts are at right angles: 3 across and 4 along give 5.
    if (made(m.lengthPoints)) m.length = std::hypot(m.lengthYDistance, across(t, m.lengthPoints));
    if (made(m.widthPoints)) m.width = std::hypot(m.widthYDistance, across(t, m.widthPoints));
    if (made(m.areaPoints)) m.area = m.areaYDistance * across(t, m.areaPoints);
    if (made(m.heightPoints) && !isSubBottom(t)) {
        const ShadowHeight h = shadowHeight(t, m.heightPoints.startSample, m.heightPoints.endSample,
                                            t.record.confirmedAltitude);
        m.shadowRange = h.shadowRange;
        m.shadowLength = h.shadowLength;
        m.height = h.height;
    }
}

}  // namespace qv::glimmark
