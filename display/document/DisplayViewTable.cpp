/*
 * Stores and looks up view pointers by kind and index. Each kind has its own slots; side-scan
 * waterfalls are delegated to a WaterfallSlots object, and the rest go through the bounds-checked
 * helpers here. The table never deletes a view, so a view must be released before it is destroyed
 * or its slot would keep a dangling pointer.
 */
#include "display/document/DisplayViewTable.h"

#include <span>

namespace qv {

namespace {

// A valid index overwrites whatever the slot held; an invalid one changes nothing.
template <size_t N>
bool putInto(std::array<DisplayView*, N>& slots, int index, DisplayView* view) {
    if (index < 0 || index >= static_cast<int>(N)) return false;
    slots[static_cast<size_t>(index)] = view;
    return true;
}

// Only reads: the slot keeps its view. Null means either an empty slot or an index out of range.
template <size_t N>
DisplayView* takeFrom(const std::array<DisplayView*, N>& slots, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return nullptr;
    return slots[static_cast<size_t>(index)];
}

// Goes through all slots, since a view may hold more than one.
void clearIn(std::span<DisplayView*> slots, const DisplayView* view) {
    for (auto& slot : slots) {
        if (slot == view) slot = nullptr;
    }
}

}  // namespace

bool DisplayViewTable::place(ViewKind kind, int index, DisplayView* view) {
    switch (kind) {
        case ViewKind::SubBottomWaterfall:
            return putInto(subBottomWaterfalls_, index, view);
        case ViewKind::SideScanWaterfall:
            return sideScanWaterfalls_.place(index, view);
        case ViewKind::SubBottomWaveform:
            return putInto(subBottomWaveforms_, index, view);
        case ViewKind::SideScanWaveform:
            return putInto(sideScanWaveforms_, index, view);
        case ViewKind::Reflection:
            return putInto(reflections_, index, view);
    }
    // Reached only for a value that is no ViewKind enumerator.
    return false;
}

void DisplayViewTable::release(const DisplayView* view) {
    if (!view) return;
    clearIn(subBottomWaterfalls_, view);
    sideScanWaterfalls_.release(view);
    clearIn(subBottomWaveforms_, view);
    clearIn(sideScanWaveforms_, view);
    clearIn(reflections_, view);
}

DisplayView* DisplayViewTable::at(ViewKind kind, int index) const {
    switch (kind) {
        case ViewKind::SubBottomWaterfall:
            return takeFrom(subBottomWaterfalls_, index);
        case ViewKind::SideScanWaterfall:
            return sideScanWaterfalls_.at(index);
        case ViewKind::SubBottomWaveform:
            return takeFrom(subBottomWaveforms_, index);
        case ViewKind::SideScanWaveform:
            return takeFrom(sideScanWaveforms_, index);
        case ViewKind::Reflection:
            return takeFrom(reflections_, index);
    }
    return nullptr;
}

}  // namespace qv
