/*
 * Decodes the header words of a point list once, at construction, into the plot geometry, and the
 * points one by one on request. The record keeps a reference to the list, not a copy, so the list
 * must outlive it.
 */
#include "bathymetry/ui/BathyPlotRecord.h"

#include <algorithm>

namespace qv {

BathyPlotRecord::BathyPlotRecord(const PointList& list) : list_(list) {
    const auto w = list.words();
    auto i32 = [&](uint32_t word) { return static_cast<int32_t>(w[word]); };
    geometry_.plot = {i32(kListLeft), i32(kListTop), i32(kListRight), i32(kListBottom)};
    geometry_.scaleX = list.floatWord(kListScaleX);
    geometry_.scaleY = list.floatWord(kListScaleY);
    geometry_.axisX = i32(kListAxisX);
    geometry_.axisY = i32(kListAxisY);
    geometry_.maxSwathPort = i32(kListMaxSwathPort);
    geometry_.maxSwathStbd = i32(kListMaxSwathStbd);
    geometry_.swathPort = i32(kListSwathPort);
    geometry_.swathStbd = i32(kListSwathStbd);
    geometry_.portAngleX = i32(kListPortAngleX);
    geometry_.portAngleY = i32(kListPortAngleY);
    geometry_.stbdAngleX = i32(kListStbdAngleX);
    geometry_.stbdAngleY = i32(kListStbdAngleY);
    geometry_.blankingRadius = list.floatWord(kListBlankingRadius);
    geometry_.clear = (w[kListClearFlag] & 0xFF) == 1;
    // The producer's count is trusted no further than the block it wrote.
    const int32_t announced = i32(kListCount);
    // A negative or zero count gives no points; one above pointCapacity() is cut to it, so a loop
    // up to count() stays inside the block.
    count_ = announced <= 0 ? 0 : std::min(static_cast<uint32_t>(announced), list.pointCapacity());
}

// Does not check the index: i must be below count(). Only the low byte of the third word carries
// the flags.
BathyPlotPoint BathyPlotRecord::point(uint32_t i) const {
    const uint32_t base = PointList::kHeaderWords + i * PointList::kWordsPerPoint;
    return {list_.floatWord(base), list_.floatWord(base + 1), static_cast<uint8_t>(list_.words()[base + 2] & 0xFF)};
}

}  // namespace qv
