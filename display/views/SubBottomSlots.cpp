/*
 * Keeps the sub-bottom views in a fixed table: claiming fills the first empty entry, releasing
 * empties every entry holding that view, and a slot outside the table reads as null.
 */
#include "display/views/SubBottomSlots.h"

namespace qv {

int SubBottomSlots::claim(CSBWaterFallView* view) {
    for (int i = 0; i < kSlots; ++i) {
        if (!views_[static_cast<std::size_t>(i)]) {
            views_[static_cast<std::size_t>(i)] = view;
            return i;
        }
    }
    return -1;
}

void SubBottomSlots::release(const CSBWaterFallView* view) {
    for (auto& v : views_) {
        if (v == view) v = nullptr;
    }
}

CSBWaterFallView* SubBottomSlots::at(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return views_[static_cast<std::size_t>(slot)];
}

}  // namespace qv
