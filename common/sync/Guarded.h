#pragma once
// A record shared between threads, in one idiom: read() hands out a copy, modify(fn) changes
// it as one step under a plain mutex and counts the change. The lock is held only for the
// copy or for fn, never across calls, so nothing can wait on a caller that went on to do
// something else (a modal chooser, a call into another component). fn must not call back
// into the same Guarded: the mutex is not re-entrant, by design.
//
// Single words that a hot path reads without a lock stay atomics (DESIGN.md names them).

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

namespace qv {

template <class T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T initial) : value_(std::move(initial)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T read() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return value_;
    }

    // The record with the count of changes that made it, taken together.
    std::pair<T, uint64_t> readCounted() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return {value_, changes_};
    }

    // Runs fn(T&) as one step. When fn returns bool, false means "nothing changed" and the
    // change is not counted; fn's result is returned either way.
    template <class Fn>
    auto modify(Fn&& fn) {
        std::lock_guard<std::mutex> hold(mutex_);
        return apply(fn);
    }

    // modify(fn), then the record and the count of changes as they stand after it, taken in
    // the same step (fn's result, other than the bool of "nothing changed", is dropped).
    template <class Fn>
    std::pair<T, uint64_t> modifyThenRead(Fn&& fn) {
        std::lock_guard<std::mutex> hold(mutex_);
        apply(fn);
        return {value_, changes_};
    }

    // Runs fn(const T&) under the lock and returns its result: for a reader that needs only
    // part of a large record and must not copy the rest.
    template <class Fn>
    auto inspect(Fn&& fn) const {
        std::lock_guard<std::mutex> hold(mutex_);
        return fn(static_cast<const T&>(value_));
    }

    uint64_t changeCount() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return changes_;
    }

private:
    template <class Fn>
    auto apply(Fn& fn) {
        using Result = std::invoke_result_t<Fn&, T&>;
        if constexpr (std::is_void_v<Result>) {
            fn(value_);
            ++changes_;
        } else if constexpr (std::is_same_v<Result, bool>) {
            const bool changed = fn(value_);
            if (changed) ++changes_;
            return changed;
        } else {
            Result result = fn(value_);
            ++changes_;
            return result;
        }
    }

    mutable std::mutex mutex_;
    T value_{};
    uint64_t changes_ = 0;
};

}  // namespace qv
