#pragma once
// The parts of a model's toolbar value display that are the frame's own.
//
// The advanced sonar control and pulse calibration windows that a model's toolbar value
// display refreshes or closes inside the periodic update (the general child-window pass does
// not visit them): per printer row the steps in order. Where a model names several advanced
// control windows they form a chain: only the first open one is handled, the ones behind it
// wait until it is closed.

#include <span>

#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindowTable.h"

namespace qv {

std::span<const ChildPassStep> sonarModelWindowSteps(const ToolbarPrinterRow& printer);

}  // namespace qv
