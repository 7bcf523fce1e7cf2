#pragma once
// What the recorder reports back: file names, sizes, free disk space, playback and record
// states. A value record: readers get a copy through StorageAccess (StorageIF), only the
// recorder publishes one. The arrays are indexed by output file kind (0..13).

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct StorageStatus {
    static constexpr int kOutputKinds = 14;

    // playbackState
    static constexpr int32_t kPlaybackPlaying = 1;
    static constexpr int32_t kPlaybackEnded = 2;
    static constexpr int32_t kPlaybackError = 3;
    static constexpr int32_t kPlaybackLive = 5;  // no playback: the data are live
    // recordState
    static constexpr int32_t kRecording = 0;
    static constexpr int32_t kRecordError = 3;  // an open or a write failed
    static constexpr int32_t kRecordStopped = 4;

    std::string playbackFileName;
    std::string recordBaseName;  // folder and base name of the record file set
    std::array<std::string, kOutputKinds> outputFileName{};
    // "%u MB Written" since the recording started, or the text of the last open error.
    std::string statusText;
    // Bytes free to the program on the volume of the record folder; negative while the folder
    // is not found (0 is a full disk).
    static constexpr int64_t kFolderNotFound = -1;
    int64_t freeDiskSpace = kFolderNotFound;
    int64_t playbackFileSize = 0;
    int64_t lastWrittenFileSize = 0;
    std::array<int64_t, kOutputKinds> outputFileSize{};  // not maintained, always 0
    int32_t playbackState = kPlaybackLive;
    int32_t recordState = kRecordStopped;
    // The disk is behind the recording now: what the recorder's queue holds has waited a
    // second or more, or pings were left out (the queue was full and has not run empty since);
    // how long its oldest message has waited and the bytes it holds (0 while not behind); and
    // the pings this recording left out so.
    bool recordBehind = false;
    int64_t recordLagMs = 0;
    uint64_t recordLagBytes = 0;
    uint64_t pingsNotRecordedBehind = 0;
    // A recording stopped at its place in the stream that the disk has not taken whole yet:
    // the bytes of it still to be written, and how long that takes at the pace the disk took
    // them of late (-1: not known, the disk took nothing of late). 0 and -1 otherwise.
    // (recordStillWriting: the writer has not reached the stop yet, even with 0 bytes left.)
    bool recordStillWriting = false;
    uint64_t recordStillWritingBytes = 0;
    int64_t recordStillWritingMs = -1;
    int64_t playbackBytesRead = 0;
    // Bytes of the played file that were passed over: junk, damaged headers and the bodies
    // they announced. The rest of the file plays on.
    int64_t playbackBytesSkipped = 0;
    // The plays the player started (each open it tried): an end or an error it still tells
    // from before a new play command is told apart from that play's own.
    uint64_t playbackOpens = 0;
};

}  // namespace qv
