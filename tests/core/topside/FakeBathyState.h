/*
 * Keeps the processing kind, the saved kind, the swath width and the last parameter record in one
 * State behind a mutex, so a peer's request and the test's own thread can use it at once. The
 * setters count their writes, which lets a test tell a repeated write of the same value from no
 * write. A test prepares the kinds with set() and reads the outcome through state().
 */
#pragma once
// The bathymetry state as the topside peers change it, recording what they changed.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "core/topside/TopsideHandlerDeps.h"

namespace qv::topside::test {

// The bathymetry state as the peers change it, and what they changed.
class FakeBathyState final : public TopsideBathyState {
public:
    uint16_t processing() const override { return get(&State::processing); }
    uint16_t savedProcessing() const override { return get(&State::saved); }
    void setProcessing(uint16_t value) override {
        std::lock_guard lock(mutex_);
        state_.processing = value;
        ++state_.processingWrites;
    }
    float swathWidth() const override { return get(&State::swath); }
    void setSwathWidth(float metres) override {
        std::lock_guard lock(mutex_);
        state_.swath = metres;
        ++state_.swathWrites;
    }
    void takeParameters(std::span<const uint8_t, kBathyProcessingStateBodySize> record) override {
        std::lock_guard lock(mutex_);
        state_.taken.assign(record.begin(), record.end());
    }

    struct State {
        uint16_t processing = 0;
        uint16_t saved = 0;
        float swath = 0;
        int processingWrites = 0;
        int swathWrites = 0;
        std::vector<uint8_t> taken;
    };
    State state() const {
        std::lock_guard lock(mutex_);
        return state_;
    }
    // Leaves processingWrites alone: after set(2, 2) the count is still 0 until setProcessing() is
    // called.
    void set(uint16_t processing, uint16_t saved) {
        std::lock_guard lock(mutex_);
        state_.processing = processing;
        state_.saved = saved;
    }

private:
    // T follows from the member pointer, so &State::swath yields a float, copied while the lock is
    // held.
    template <class T>
    T get(T State::*field) const {
        std::lock_guard lock(mutex_);
        return state_.*field;
    }
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace qv::topside::test
