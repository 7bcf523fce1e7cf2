#pragma once
// What a bathymetry display reads of a point list from its queue: the plot rectangle, the
// scales and axes, the gate marks and the points. A count larger than the block holds is read
// only up to the block's end.

#include <cstdint>
#include <span>

#include "display/store/PointList.h"

namespace qv {

struct PlotRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const PlotRect&) const = default;
};

struct BathyPlotGeometry {
    PlotRect plot;
    float scaleX = 0;  // pixels per metre (per degree in the uncertainty list)
    float scaleY = 0;
    int32_t axisX = 0, axisY = 0;
    int32_t maxSwathPort = 0, maxSwathStbd = 0;
    int32_t swathPort = 0, swathStbd = 0;
    int32_t portAngleX = 0, portAngleY = 0;
    int32_t stbdAngleX = 0, stbdAngleY = 0;
    float blankingRadius = 0;  // metres
    bool clear = false;        // a new seafloor surface begins
};

struct BathyPlotPoint {
    float x, y;
    uint8_t flags;  // the results list's filter flags
};

class BathyPlotRecord {
public:
    explicit BathyPlotRecord(const PointList& list);
    const BathyPlotGeometry& geometry() const { return geometry_; }
    uint32_t count() const { return count_; }
    BathyPlotPoint point(uint32_t i) const;

private:
    const PointList& list_;
    BathyPlotGeometry geometry_;
    uint32_t count_ = 0;
};

}  // namespace qv
