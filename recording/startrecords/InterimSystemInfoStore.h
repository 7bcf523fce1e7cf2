#pragma once
// The cached system information until the display subsystem's store takes its place: the live
// SystemInfoMessage as the sonar last sent it and the copy read from a played file, each kept
// whole, and a change count raised by every store and clear. Thread-safe.

#include <atomic>
#include <mutex>

#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class InterimSystemInfoStore final : public SystemInfoRecords {
public:
    static constexpr uint32_t kMinBodySize = 64;

    // The sonar's SystemInfoMessage; kept under the same rule as a played one.
    void storeLive(const SonarMessage& message);

    int32_t changeCount() const override { return changeCount_.load(); }
    SonarMessagePtr copyForRecording(bool playback) const override;
    void storePlayback(const SonarMessage& message) override;
    void clearPlayback() override;

private:
    static bool acceptable(const SonarMessage& message);
    void store(SonarMessagePtr& slot, const SonarMessage& message);

    mutable std::mutex mutex_;
    SonarMessagePtr live_;      // guarded by mutex_
    SonarMessagePtr playback_;  // guarded by mutex_
    std::atomic<int32_t> changeCount_{0};
};

}  // namespace qv
