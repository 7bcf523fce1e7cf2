#pragma once
// Target export from a side-scan waterfall: the operator clicks a row, and the lines around it
// go to the target logger as one target. The standard export (right button) needs target
// logging on and a window of 41..999 rows; the survey edition's export (left button) always
// takes the whole visible image. Nothing is reported to the operator; a click that selects
// nothing sends nothing. User-interface thread only (the ring and row map change there).

#include <cstdint>
#include <optional>

#include "display/targetexport/TargetExportServices.h"

namespace qv {

class WaterfallEngine;
struct WaterfallLine;

struct WaterfallTargetSelection {
    int clicked = -1;    // ring index of the clicked line
    int first = -1;      // ring index of the first line exported
    uint32_t count = 0;  // lines exported from first on (ring order)
};

inline constexpr int kTargetWindowMin = 41;
inline constexpr int kTargetWindowMax = 999;
inline constexpr int kTargetMinImageRows = 40;

// The lines around the click at client row y: a window of `window` rows, or the whole image
// when wholeView is set. Nullopt when nothing is to be sent.
std::optional<WaterfallTargetSelection> selectWaterfallTarget(const WaterfallEngine& engine, int y,
                                                              int window, bool wholeView);

// Sample index of the clicked line under client column x, clamped to 0 .. its sample count.
int32_t waterfallSampleIndex(const WaterfallEngine& engine, const WaterfallLine& clicked, int x);

// The right-button export (nothing unless "TargetLogging" is on and "TargetWindow" is in
// range) and the survey edition's left-button export of the whole image. The client size is
// the engine's canvas.
void sendWaterfallTarget(const WaterfallEngine& engine, int x, int y,
                         const TargetExportServices& services);
void sendWholeViewWaterfallTarget(const WaterfallEngine& engine, int x, int y,
                                  const TargetExportServices& services);

}  // namespace qv
