#pragma once
// The cached system information for the recorder's and the player's tests: the live copy the
// test stores and the copy read from a played file, each kept whole (no stand-by copies, so a
// missing copy records nothing), with a change count raised by every store and clear.

#include <atomic>
#include <mutex>

#include "common/messages/MessageTypes.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv::test {

class FakeSystemInfoRecords final : public SystemInfoRecords {
public:
    static constexpr uint32_t kMinBodySize = 64;

    void storeLive(const SonarMessage& message) { store(live_, message); }

    int32_t changeCount() const override { return changeCount_.load(); }
    SonarMessagePtr copyForRecording(bool playback) const override {
        std::lock_guard lock(mutex_);
        const SonarMessagePtr& held = playback ? playback_ : live_;
        return held ? copyMessage(*held) : nullptr;
    }
    void storePlayback(const SonarMessage& message) override { store(playback_, message); }
    void clearPlayback() override {
        std::lock_guard lock(mutex_);
        playback_.reset();
        changeCount_.fetch_add(1);
    }

private:
    void store(SonarMessagePtr& slot, const SonarMessage& message) {
        if (message.header.marker != kMessageMarker || message.header.type != SystemInfoMessage ||
            message.bodySize() < kMinBodySize)
            return;
        SonarMessagePtr copy = copyMessage(message);
        if (!copy) return;
        std::lock_guard lock(mutex_);
        slot = std::move(copy);
        changeCount_.fetch_add(1);
    }

    mutable std::mutex mutex_;
    SonarMessagePtr live_;      // guarded by mutex_
    SonarMessagePtr playback_;  // guarded by mutex_
    std::atomic<int32_t> changeCount_{0};
};

}  // namespace qv::test
