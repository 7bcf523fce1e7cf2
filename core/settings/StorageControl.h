#pragma once
// What the operator and the program want of recording and playback: play and record
// commands, folders, file names, the output kinds and the XTF and SEG-Y options. A value
// record: every reader gets a copy from StorageIF and every writer hands over a whole new
// record. The XTF header builders join the record with the XTF writers.

#include <array>
#include <cstdint>
#include <string>

#include "core/app/SystemType.h"
#include "core/settings/StorageKinds.h"

namespace qv {

enum class XtfRecording : uint8_t;

enum PlaybackCommand : int32_t {
    PlaybackPlay = 1,
    PlaybackStop = 2,
    PlaybackPause = 3,
    PlaybackWaitBetweenFiles = 4,
    PlaybackAdvance = 5,
    PlaybackEndReached = 6,
};

enum RecordCommand : int32_t {
    RecordCommandRecord = 0,
    RecordCommandStop = 2,
};

inline constexpr int kPlayListCapacity = 100;
inline constexpr const char* kDefaultDataFolder = "C:\\Pelworth\\Data";

struct StorageControl {
    int32_t playbackCommand = PlaybackStop;
    std::string playbackDir = kDefaultDataFolder;
    std::string playbackFile = "demo.okd";
    std::array<std::string, kPlayListCapacity> playList{};
    uint8_t playListMode = 0;
    int32_t playListIndex = 0;
    int32_t recordFromListIndex = 0;
    int32_t playListCount = 0;
    int32_t playbackSpeed = 0;
    uint8_t matchNames = 0;
    uint8_t loopPlayback = 0;
    int32_t markFileStart = 0;
    int32_t recordCommand = RecordCommandStop;
    std::string recordDir = kDefaultDataFolder;
    // The folder a topside peer put in force last; while recordDir is still that folder the
    // status line tells the operator a peer chose it. Not saved.
    std::string recordDirFromPeer;
    // The folder in force before a topside peer moved the recording; a recording whose first
    // files cannot be made in the peer's folder is made here instead. Not saved.
    std::string recordDirBeforePeer;
    // The peer's folder such a recording could not be made in, while the folder recorded in
    // instead is in force (any other change of recordDir clears it); the status line says so.
    // Not saved.
    std::string peerRecordDirFailed;
    std::string recordFileName;     // empty: a UTC date-time name
    std::string currentRecordName;  // written by the recorder when a recording starts
    uint8_t dashNaming = 0;
    int32_t maxRecordSize = 100;  // MB at which a new file set starts
    int32_t playing = 0;
    std::array<uint8_t, kOutputKindCount> kindActive{};
    uint8_t newFileRequest = 0;
    uint8_t newFileOnFormatChange = 0;
    uint8_t xtfActiveAlways = 0;
    std::array<int32_t, 7> formatMemory{};
    int32_t segyTextFormat = 0;
    int32_t segyFormat = 0;
    int32_t segyLatLonFormat = 0;
    int32_t segyFileFormat = 0;
    int32_t segyRevision = 1;
    int32_t segyEndian = 0;
    uint8_t segyChange = 0;
    uint8_t segyHeaveCorrect = 0;
    float segyHeaveMaxMeters = 3.0f;
    std::array<int32_t, 2> segyFormatMemory{};

    bool active(int kind) const { return isValidKind(kind) && kindActive[kind] != 0; }

    // The maximum record size the recorder acts on: at least 1 MB, since a limit of 0 would
    // start a new file set after every write and throw the tiny files away.
    int32_t effectiveMaxRecordSize() const { return maxRecordSize < 1 ? 1 : maxRecordSize; }

    // Switches the XTF kinds that exist for systemType on or off (kind 4 is never touched).
    void setXtfActiveForSystemType(bool on, SystemType systemType);
    // The same by the model's XTF column: its kinds on or off, the kinds it does not record
    // off; the very-high-frequency kind is left as it is where the column does not name it.
    void setXtfKinds(bool on, XtfRecording column);

    // The record command of the Disk page, the survey sentences and the sonar facade. Record
    // also switches on the own-format kind of the system: ".okd" without bathymetry, else
    // "_Binned.okd" when binning is on (binningMethod != 0) or "_Processed.okd", the other
    // of the two off.
    void setRecordCommand(bool record, bool bathymetric, int binningMethod);
};

}  // namespace qv
