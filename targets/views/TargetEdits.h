#pragma once
// The two clicks that change a target's geometry, and the conversion of a main-view point
// into a ping and a sample that they share with the measurement: moving the target point
// (right double-click in the main view) and confirming the bottom (left double-click in the
// bottom view), which recomputes the stored measurements over the new altitude.

#include <cstdint>
#include <optional>

#include "targets/image/MainViewImage.h"
#include "targets/model/Target.h"
#include "targets/views/BottomViewImage.h"
#include "targets/views/ViewLayout.h"

namespace qv::glimmark {

// The main view as the mouse handling reads it.
struct MainViewPlace {
    ViewRect rect;
    double viewPixelSize = 0.1;
    const MainViewImage* image = nullptr;
};

struct ViewPoint {
    int slot = -1;          // ping slot under the point
    int32_t pingNumber = 0;
    int32_t sample = 0;     // limited to 0..the ping's sample count
};

// The ping and sample under a main-view point (client coordinates, borders included), or
// nothing when the line there shows no ping. The altitude over which a side-scan ground range
// becomes a slant range is the confirmed one when useConfirmed and the bottom was confirmed,
// else the ping's own bottom.
std::optional<ViewPoint> viewPointAt(const target& t, const MainViewPlace& view, int x, int y,
                                     bool useConfirmed);

// Right double-click: the clicked ping becomes the centre and main ping, the clicked sample
// the centre sample. False (nothing changed) outside the view or on a line without a ping.
bool moveTargetPoint(target& t, const MainViewPlace& view, int x, int y);

// Left double-click in the bottom view: confirms the bottom at the clicked sample of the
// clicked row's ping and recomputes the measurements. False (nothing changed) outside the
// view or on a row without a ping.
bool confirmBottom(target& t, const BottomViewImage& bottom, const ViewRect& bottomRect, int x, int y);

// Zeroes the nine measurement values and recomputes each measurement whose points were
// made, over the confirmed altitude.
void recomputeMeasurements(target& t);

}  // namespace qv::glimmark
