#pragma once
// Neighbours of the navigation input for tests: settings and playback state set by the
// test, effects collected.

#include <atomic>
#include <mutex>
#include <vector>

#include "navigation/merge/NavigationNeighbours.h"

namespace qv::test {

class FakeNeighbours : public NavigationNeighbours {
public:
    bool isPlayback() const override { return playback.load(); }
    int lastBathyElementChannel() const override { return 9; }
    PingCompletionSettings pingSettings() const override {
        std::lock_guard lock(mutex_);
        return ping;
    }
    void applyPingEffects(const PingCompletionEffects& fx) override {
        std::lock_guard lock(mutex_);
        effects.push_back(fx);
    }

    std::atomic<bool> playback{false};
    mutable std::mutex mutex_;
    PingCompletionSettings ping;                // under mutex_ once threads run
    std::vector<PingCompletionEffects> effects;  // under mutex_
};

}  // namespace qv::test
