#pragma once
// A recording/playback state the tests set directly, counting how often it was read.

#include <atomic>

#include "display/store/StorageServices.h"

namespace qv::test {

class FakeStorage final : public StorageAccess {
public:
    StorageStatus getStorageStatus() override {
        ++reads;
        StorageStatus status;
        status.playbackState = playbackState.load();
        return status;
    }

    std::atomic<int32_t> playbackState{StorageStatus::kPlaybackLive};
    std::atomic<int> reads{0};
};

}  // namespace qv::test
