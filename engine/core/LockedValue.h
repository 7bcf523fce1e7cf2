#pragma once
// A record that one thread rewrites while others read it: every read is a whole copy taken
// under the lock, so a reader never sees half of an update.

#include <mutex>

namespace qv::engine {

template <class T>
class LockedValue {
public:
    LockedValue() = default;
    explicit LockedValue(const T& value) : value_(value) {}
    LockedValue(const LockedValue&) = delete;
    LockedValue& operator=(const LockedValue&) = delete;

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(const T& value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }
    // Changes the record in place under the lock; change must not call back into it.
    template <class Change>
    void update(Change&& change) {
        std::lock_guard lock(mutex_);
        change(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace qv::engine
