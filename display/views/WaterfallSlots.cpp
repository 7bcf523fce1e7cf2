/*
 * Keeps a fixed table of view pointers it does not own. Views enter through claim, which searches
 * an arrangement's order, or through place, which names the slot directly. A view must be released
 * before it is destroyed, or at would return a dangling pointer.
 */
#include "display/views/WaterfallSlots.h"

namespace qv {

namespace {

constexpr int kOrder0[] = {2, 3, 0, 1, 4, 5};
constexpr int kOrder1[] = {6, 7, 4, 5};
constexpr int kOrder2[] = {8, 9, 6, 7, 4, 5};
constexpr int kOrder3[] = {10, 11, 8, 9, 6, 7, 4, 5};

}  // namespace

std::span<const int> WaterfallSlots::claimOrder(int arrangement) {
    switch (arrangement) {
        case 0:
            return kOrder0;
        case 1:
            return kOrder1;
        case 2:
            return kOrder2;
        case 3:
            return kOrder3;
        default:
            return {};
    }
}

int WaterfallSlots::claim(DisplayView* view, int arrangement) {
    for (int slot : claimOrder(arrangement)) {
        if (!views_[static_cast<size_t>(slot)]) {
            views_[static_cast<size_t>(slot)] = view;
            return slot;
        }
    }
    return -1;
}

bool WaterfallSlots::place(int slot, DisplayView* view) {
    if (slot < 0 || slot >= kSlots) return false;
    // Replaces whatever view held the slot, unlike claim, which takes free slots only.
    views_[static_cast<size_t>(slot)] = view;
    return true;
}

void WaterfallSlots::release(const DisplayView* view) {
    // Scans the whole table, since neither claim nor place stops a view from holding several
    // slots.
    for (auto& v : views_) {
        if (v == view) v = nullptr;
    }
}

DisplayView* WaterfallSlots::at(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return views_[static_cast<size_t>(slot)];
}

}  // namespace qv
