#include "bathymetry/link/BathyReorderBuffer.h"

#include <utility>

namespace qv {

void BathyReorderBuffer::clear() {
    for (Slot& s : slots_) s = Slot{};
    used_ = 0;
    last_ = -1;
    half_ = false;
}

void BathyReorderBuffer::take(int32_t ping, SonarMessagePtr message,
                              const std::function<void(SonarMessagePtr)>& release) {
    if (ping == last_ && half_) {
        half_ = false;
        release(std::move(message));
    } else if (ping == last_ + 1 && !half_) {
        half_ = true;
        last_ = ping;
        release(std::move(message));
    } else {
        store(ping, std::move(message));
    }
    while (SonarMessagePtr waiting = next()) release(std::move(waiting));
}

void BathyReorderBuffer::store(int32_t ping, SonarMessagePtr message) {
    // The first slot whose ping is not below this one (a same ping goes before the stored
    // ones), else the first empty one.
    int at = 0;
    while (at < used_ && slots_[static_cast<size_t>(at)].ping < ping) ++at;
    if (used_ == kSlots) return;  // no empty slot follows: the result is dropped
    for (int i = used_; i > at; --i) slots_[static_cast<size_t>(i)] = std::move(slots_[static_cast<size_t>(i - 1)]);
    slots_[static_cast<size_t>(at)] = Slot{ping, std::move(message)};
    ++used_;
}

SonarMessagePtr BathyReorderBuffer::next() {
    if (used_ == 0) return nullptr;
    const int32_t first = slots_[0].ping;
    if (first == last_ && half_) {
        half_ = false;
    } else if (first == last_ + 1 && !half_) {
        half_ = true;
    } else if (used_ < kForceRelease) {
        return nullptr;
    } else {
        // The pings before this one are not coming: skip them.
        half_ = true;
    }
    last_ = first;
    SonarMessagePtr out = std::move(slots_[0].message);
    for (int i = 0; i + 1 < used_; ++i) slots_[static_cast<size_t>(i)] = std::move(slots_[static_cast<size_t>(i + 1)]);
    slots_[static_cast<size_t>(used_ - 1)] = Slot{};
    --used_;
    return out;
}

}  // namespace qv
