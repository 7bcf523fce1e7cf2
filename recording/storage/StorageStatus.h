#pragma once
// What the recorder reports back: file names, sizes, free disk space, playback and record
// states. A value record: readers get a copy from StorageIF, only the recorder publishes one.

#include <array>
#include <cstdint>
#include <string>

#include "recording/storage/StorageKinds.h"

namespace qv {

enum PlaybackState : int32_t {
    PlaybackPlaying = 1,
    PlaybackEnded = 2,
    PlaybackError = 3,
    PlaybackNone = 5,  // no playback: the data are live
};

enum RecordState : int32_t {
    RecordRecording = 0,
    RecordError = 3,  // an open or a write failed
    RecordStopped = 4,
};

struct StorageStatus {
    std::string playbackFileName;
    std::string recordBaseName;  // folder and base name of the record file set
    std::array<std::string, kOutputKindCount> outputFileName{};
    // "%u MB Written" since the recording started, or the text of the last open error.
    std::string statusText;
    int64_t freeDiskSpace = 0;  // bytes free to the program on the volume of recordDir
    int64_t playbackFileSize = 0;
    int64_t lastWrittenFileSize = 0;
    std::array<int64_t, kOutputKindCount> outputFileSize{};  // not maintained, always 0
    int32_t playbackState = PlaybackNone;
    int32_t recordState = RecordStopped;
    int64_t playbackBytesRead = 0;
};

}  // namespace qv
