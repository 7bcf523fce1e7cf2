#pragma once
// The operator's interaction with a side-scan waterfall (see ViewInteraction): the settings
// exchange through which the port and starboard views of a linked channel move together, the
// fit, the drag zoom over range and rows per line, the horizontal scroll bar (slant or ground
// range, measured from the nadir edge) and the ping number under the cursor. It changes the
// engine's display settings and keeps the local changes until the next exchange.

#include "display/views/ViewInteraction.h"
#include "display/views/WaterfallEngine.h"

namespace qv {

// The settings exchange with a linked partner, the drag zoom over range (slant or ground)
// and rows per line, the horizontal scroll bar measured from the nadir edge, and the ping
// number under the cursor: -1 above the image or on a row that shows no line (a row whose
// line was overwritten leaves it). A drag needs a known document, a newest line and a start.
using WaterfallInteraction = EngineInteraction<WaterfallEngine>;

}  // namespace qv
