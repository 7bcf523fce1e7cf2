#pragma once
// The parts of a model's toolbar value display that are the frame's own.
//
// The advanced sonar control and pulse calibration windows that a model's toolbar value
// display refreshes or closes inside the periodic update (the general child-window pass does
// not visit them): per printer the steps in order. Where a model names several advanced
// control windows they form a chain: only the first open one is handled, the ones behind it
// wait until it is closed.

#include <span>

#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindowTable.h"

namespace qv {

std::span<const ChildPassStep> sonarModelWindowSteps(ToolbarPrinter printer);

// What a printer does with the toolbars before it prints its values: show the idle set, swap
// the transmitting and idle sets by the transmit state of a sonar slot, arrange the toolbars
// by the ping state, or arrange the frequency toolbar.
enum class PrinterArrangement { None, IdleSet, SwapBySlot0, SwapBySlot1, ByPingState, FrequencyToolbar };
PrinterArrangement printerArrangement(ToolbarPrinter printer);

}  // namespace qv
