/*
 * Keeps a per-thread list of buses whose workers still need a wake, held by the outermost batch.
 */
#include "core/bus/BusWakeBatch.h"

#include <algorithm>

#include "core/bus/MessageProcessor.h"

namespace qv {

namespace {
// The outermost batch alive on this thread.
thread_local BusWakeBatch* tCurrent = nullptr;
}  // namespace

BusWakeBatch::BusWakeBatch() {
    if (tCurrent == nullptr) {
        tCurrent = this;
        outermost_ = true;
    }
}

BusWakeBatch::~BusWakeBatch() {
    flush();
    // An inner batch leaves the pointer alone, since the outer one is still alive.
    if (outermost_) tCurrent = nullptr;
}

BusWakeBatch* BusWakeBatch::current() { return tCurrent; }

bool BusWakeBatch::note(MessageProcessor* bus) {
    // Only the first count_ slots are current; flush() leaves old pointers behind them.
    if (std::find(buses_.begin(), buses_.begin() + static_cast<std::ptrdiff_t>(count_), bus) !=
        buses_.begin() + static_cast<std::ptrdiff_t>(count_)) {
        return true;
    }
    // With eight buses noted, a ninth gets false and its post wakes the worker directly.
    if (count_ == kBuses) return false;
    buses_[count_++] = bus;
    return true;
}

void BusWakeBatch::flush() {
    for (std::size_t i = 0; i < count_; ++i) buses_[i]->wakeWorker();
    count_ = 0;
}

}  // namespace qv
