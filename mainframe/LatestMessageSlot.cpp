#include "mainframe/LatestMessageSlot.h"

namespace qv {

std::shared_ptr<const TarvikKQSSS> LatestMessageSlot::get() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

void LatestMessageSlot::onExternalMessage(const TarvikKQSSS& record) {
    // The copy is made before the lock; the previous record goes when its last reader lets it go.
    auto copy = std::make_shared<const TarvikKQSSS>(record);
    std::lock_guard lock(mutex_);
    latest_.swap(copy);
}

}  // namespace qv
