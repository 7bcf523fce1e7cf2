#pragma once
// The pane arrangements of the display frames and the sizes their layouts give, without any
// window: per system type which arrangement the classic pane frame builds, the ideal row and
// column sizes each layout sets on which splitter and the order in which the splitters are then
// recomputed. The proportions they read, and their capture from the pane sizes the views
// recorded, are the PaneLayoutState's. Every product of a size and a fraction is truncated
// toward zero.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/app/SystemType.h"
#include "display/frames/PaneLayoutState.h"

namespace qv {


enum class PaneArrangement {
    None,                  // nothing is built
    SideScanSets,          // two side-scan sets, laid out by the pinging frequencies
    SingleSideScanSet,     // as SideScanSets, always laid out as for low frequency only
    SubBottom,             // reflection over sub-bottom waterfall, waveform beside them
    TwoSubBottomRows,      // two such rows
    SideScanAndSubBottom,  // two side-scan sets over one sub-bottom row
    WaterfallsOnly,        // two rows of port and starboard waterfalls
};

PaneArrangement paneArrangement(SystemType systemType);

// The splitters of the frames, by role. A set is a grid of views; a row set holds an inner
// set in column 0 and the sub-bottom waveform in column 1.
enum class SplitterRole : uint8_t {
    Outer,
    UpperSet,
    LowerSet,
    SubBottomRow,    // the sub-bottom row set under the side-scan sets
    SubBottomInner,  // its (or the single sub-bottom arrangement's) inner set
    UpperRow,        // the row sets of two sub-bottom rows and their inner sets
    UpperInner,
    LowerRow,
    LowerInner,
};
inline constexpr int kSplitterRoles = 9;

struct TrackSetting {
    SplitterRole splitter;
    bool row;  // a row's ideal size, else a column's
    int index;
    int ideal;
};

// What one layout does: set these ideal sizes (each with the minimum of 10), then recompute
// these splitters in this order. Empty when nothing is laid out.
struct PaneLayout {
    std::vector<TrackSetting> settings;
    std::vector<SplitterRole> recompute;
    bool empty() const { return recompute.empty(); }
    // The ideal of the last setting for a track, or -1 when the layout sets none.
    int ideal(SplitterRole splitter, bool row, int index) const;
};

// pingFlags bits: 1 low, 2 high, 4 very high frequency pinging.
struct ClassicLayoutInputs {
    int width = 0;
    int height = 0;
    uint32_t pingFlags = 0;
    int specialDisplay = 0;
    float paneFraction = 0.5f;
    float rowFraction0 = 0.16f;  // view channel 0 (lower set)
    float rowFraction1 = 0.16f;  // view channel 1 (upper set)
    float columnFraction0 = 0.5f;
    float columnFraction1 = 0.5f;
    // Two sub-bottom rows: whether the upper row (sub-bottom slot 1) gets half the height.
    bool bothSubBottomRows = true;
};

// The inputs the pane layout holds, with the ping flags in force and the given size.
ClassicLayoutInputs classicInputs(const PaneLayoutState& panes, uint32_t pingFlags, int width, int height);

// Whether both sub-bottom rows are shown, from the sub-bottom subsystem of slot 0: when it does
// not transmit, or transmits with an alternate pulse.
bool bothSubBottomRowsShown(int32_t sonarOn, std::string_view alternatePulse);

// The classic pane frame's layout. Nothing unless width > 0 and height > 0.
PaneLayout classicLayout(PaneArrangement arrangement, const ClassicLayoutInputs& in);
// The floating side-scan pane set (a 2 x 2 Outer); nothing unless width and height exceed 40.
PaneLayout floatingSideScanLayout(int width, int height, float rowFraction, float columnFraction);
// The floating sub-bottom pane set (Outer 1 x 2, SubBottomInner 2 x 1); nothing unless
// width > 0 and height > 0.
PaneLayout floatingSubBottomLayout(int width, int height);

}  // namespace qv
