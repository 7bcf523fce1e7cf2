#pragma once
// The latest record of a kind that one thread receives and others read (the survey system's
// status record): the receiving thread replaces it with a new immutable copy, a reader takes a
// shared reference under the slot's mutex and then uses the record without any lock, so it
// keeps a whole record even when a newer one replaces it at once. The previous record goes
// when its last reader lets it go.

#include <memory>
#include <mutex>
#include <utility>

namespace qv {

template <class Record>
class LatestSlot {
public:
    // The latest record; empty before the first one arrived.
    std::shared_ptr<const Record> get() const {
        std::lock_guard lock(mutex_);
        return latest_;
    }
    // Keeps a copy of the record (made before the lock is taken).
    void set(const Record& record) {
        auto copy = std::make_shared<const Record>(record);
        std::lock_guard lock(mutex_);
        latest_.swap(copy);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Record> latest_;
};

}  // namespace qv
