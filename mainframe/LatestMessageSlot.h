#pragma once
// The latest survey status record received from the outside survey system, as the main frame
// keeps it: the receiver's thread replaces it with a new immutable copy, readers take a shared
// reference and use the record without the lock, so a reader keeps a whole record even when
// a newer one replaces it at once.

#include <memory>
#include <mutex>

#include "navigation/network/TarvikSentences.h"

namespace qv {

class LatestMessageSlot {
public:
    // The current record; empty before the first one arrived.
    std::shared_ptr<const TarvikKQSSS> get() const;
    // Publishes a copy of the record (the receiver's thread).
    void onExternalMessage(const TarvikKQSSS& record);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const TarvikKQSSS> latest_;
};

}  // namespace qv
