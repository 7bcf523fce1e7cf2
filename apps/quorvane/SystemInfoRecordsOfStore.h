#pragma once
// The system information store as the own-format start records and playback reach it: the
// recorder writes the live copy (or the live stand-by copy while there is none) during live
// recording and the played-back copy (or its stand-by copy) during playback; playback stores
// and clears the played-back copy.

#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class SystemInfoStore;

class SystemInfoRecordsOfStore final : public SystemInfoRecords {
public:
    // Not owned; it must outlive this object.
    explicit SystemInfoRecordsOfStore(SystemInfoStore& store) : store_(store) {}

    int32_t changeCount() const override;
    // Null only before the store has started with nothing stored, or when the memory for
    // the copy cannot be had.
    SonarMessagePtr copyForRecording(bool playback) const override;
    void storePlayback(const SonarMessage& message) override;
    void clearPlayback() override;

private:
    SystemInfoStore& store_;
};

}  // namespace qv
