#pragma once
// Target export from the sub-bottom waterfall: a right click sends the traces of the columns
// around the clicked one to the target logger, in the side-scan export's format with the
// sub-bottom differences (subsystem and channel 0, the sub-bottom flag, the zoom always, no
// ground scale; the ping headers keep their channel word). User-interface thread only.

#include <cstdint>
#include <optional>

#include "display/targetexport/TargetExportServices.h"

namespace qv {

class SubBottomEngine;

struct SubBottomTargetSelection {
    int clicked = -1;  // ring index of the clicked trace
    int first = -1;    // ring index of the first trace exported
    uint32_t count = 0;
};

// The columns around client column x: `window` columns, or one less than the image width when
// the image is narrower; each end moved inwards to the first column that shows a trace.
std::optional<SubBottomTargetSelection> selectSubBottomTarget(const SubBottomEngine& engine, int x,
                                                              int window);

// Nothing unless "TargetLogging" is on and "TargetWindow" is in 41..999. A start message that
// cannot be built ends the program (-904); a ping message that cannot be built ends the pings.
void sendSubBottomTarget(const SubBottomEngine& engine, int x, int y,
                         const TargetExportServices& services);

}  // namespace qv
