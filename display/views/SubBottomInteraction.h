#pragma once
// The operator's interaction with a sub-bottom waterfall (see ViewInteraction): the settings
// exchange with the document's sub-bottom setting set of the view, the fit, the drag zoom
// (vertically the depth range, horizontally the columns per trace), the vertical scroll bar
// and the trace and depth under the cursor.

#include "display/views/SubBottomEngine.h"
#include "display/views/ViewInteraction.h"

namespace qv {

// The exchange with the view's sub-bottom setting set; a vertical drag of more than 4 rows
// zooms into its rows, a horizontal one of more than 20 columns inside the image sets the
// columns per trace (a drag needs a known document and a trace); the vertical scroll bar
// counts pixels of the current zoom up to the largest trace end of the visible columns (a
// line is a quarter page); the cursor readout gives the trace under the mouse and the depth
// of its row, -1 for both away from a trace.
using SubBottomInteraction = EngineInteraction<SubBottomEngine>;

}  // namespace qv
