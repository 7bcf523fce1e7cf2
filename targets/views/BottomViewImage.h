#pragma once
// The bottom view: under the main view, one row per ping within 20 ping numbers of the
// centre ping (the first drawn at the bottom), showing the near range two samples to a pixel
// with a red mark at the bottom sample; the operator confirms the bottom in it.

#include <cstdint>

#include "targets/image/ViewRaster.h"
#include "targets/model/Target.h"

namespace qv::glimmark {

struct BottomViewImage {
    ViewRaster raster;  // the bottom view's size; its width is the main view's
    int32_t bottomViewOffset = 0;      // first sample shown in the rows
    int32_t bottomViewFirstPing = -1;  // slot drawn in the lowest row, -1 when none
};

// Fills the view with the button face and draws the rows of t with its main view width.
void buildBottomView(BottomViewImage& view, const target& t);

// The first sample a bottom-view row of this ping shows: 800 samples before the bottom
// sample b when the ping holds at least two samples a pixel across the view and the target
// point lies that far out, else 0.
int32_t bottomRowOffset(const PingRecord& ping, const target& t, int viewWidth, int32_t b);

// The bottom sample the rows are drawn around: the confirmed one, else the main ping's.
int32_t viewBottomSample(const target& t);

}  // namespace qv::glimmark
