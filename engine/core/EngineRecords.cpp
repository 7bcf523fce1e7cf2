/*
 * Owns the channel records and gives access to them by number, answering null for a bad channel or
 * an absent record.
 */
#include "engine/core/EngineRecords.h"

#include <new>

namespace qv::engine {

// The nothrow form turns a failed allocation into a null entry instead of an exception.
EngineRecords::EngineRecords() {
    for (int k = 0; k < kChannelCount; ++k) {
        parameters_[static_cast<size_t>(k)].reset(new (std::nothrow) ChannelParameters);
        states_[static_cast<size_t>(k)].reset(new (std::nothrow) ChannelState);
    }
}

ChannelParameters* EngineRecords::channelParameters(int channel) {
    if (channel < 0 || channel >= kChannelCount) return nullptr;
    return parameters_[static_cast<size_t>(channel)].get();
}

ChannelState* EngineRecords::channelState(int channel) {
    if (channel < 0 || channel >= kChannelCount) return nullptr;
    return states_[static_cast<size_t>(channel)].get();
}

// Pointers handed out earlier dangle after this, so their users must have finished.
void EngineRecords::freeChannelRecords() {
    for (auto& p : parameters_) p.reset();
    for (auto& s : states_) s.reset();
}

// Worker 7 has no statistics entry; other numbers outside 0..6 make at() throw.
QueueCounters& EngineRecords::queueCounters(int worker) {
    if (worker == kNavigationWorker) return navigationQueue;
    return statistics.at(static_cast<size_t>(worker)).queue;
}

}  // namespace qv::engine
