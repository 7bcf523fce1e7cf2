#pragma once
// The global view table: every view of the displays registers itself here when it is made
// and leaves when it is destroyed; the display document and the main frame reach the views
// only through it. A slot is null until its view exists.
//
// Side-scan views have a slot per view channel (0..5) and side: index view channel x 2 +
// side. The side-scan waterfalls claim their slots through sideScanWaterfalls() in the order
// of the waterfall arrangement. User-interface thread only.

#include <array>
#include <cstdint>

#include "display/views/WaterfallSlots.h"

namespace qv {

class DisplayView;

enum class ViewKind : uint8_t {
    SubBottomWaterfall,  // 0..1
    SideScanWaterfall,   // 0..11
    SubBottomWaveform,   // 0..1
    SideScanWaveform,    // 0..11
    Reflection,          // 0..1
};

struct ViewRef {
    ViewKind kind;
    int index;
    friend bool operator==(const ViewRef&, const ViewRef&) = default;
};

class DisplayViewTable {
public:
    static constexpr int kSideScanSlots = WaterfallSlots::kSlots;
    static constexpr int kSubBottomSlots = 2;

    static constexpr int slotCount(ViewKind kind) {
        return kind == ViewKind::SideScanWaterfall || kind == ViewKind::SideScanWaveform
                   ? kSideScanSlots
                   : kSubBottomSlots;
    }

    // Puts a view into its slot (side-scan waterfalls may also claim through
    // sideScanWaterfalls()); false for an index outside the kind's slots.
    bool place(ViewKind kind, int index, DisplayView* view);
    // Empties every slot that holds the view.
    void release(const DisplayView* view);
    DisplayView* at(ViewKind kind, int index) const;
    DisplayView* at(ViewRef ref) const { return at(ref.kind, ref.index); }

    WaterfallSlots& sideScanWaterfalls() { return sideScanWaterfalls_; }
    const WaterfallSlots& sideScanWaterfalls() const { return sideScanWaterfalls_; }

private:
    std::array<DisplayView*, kSubBottomSlots> subBottomWaterfalls_{};
    WaterfallSlots sideScanWaterfalls_;
    std::array<DisplayView*, kSubBottomSlots> subBottomWaveforms_{};
    std::array<DisplayView*, kSideScanSlots> sideScanWaveforms_{};
    std::array<DisplayView*, kSubBottomSlots> reflections_{};
};

}  // namespace qv
