#pragma once
// The file-set writer: owns the open record files of the recording, the base name, the roll to
// a new file set (size limit, new-file request, a play list's next file, a format writer's data
// format change), the records each new own-format file owes before anything else (system
// information, navigation offsets, array records) and each file's header, and the record half
// of the StorageStatus.
//
// Behind one plain mutex: every operation runs whole under it, so the records one batch puts
// into a set are never interleaved with another thread's, and a roll happens only between
// batches. Nothing outside the recording is called under it: what an operation owes the
// storage object (changes of the control record in force, a status to publish) and the flushes
// to disk come back as FileSetEffects, for the caller to carry out once the lock is let go.
//
// Failures never throw: an open or write error sets the record state to error, keeps what was
// written (whole records only) and closes the set; nothing more is written until the record
// command changes.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/settings/StorageControl.h"
#include "core/settings/StorageStatus.h"
#include "recording/processor/OwnFormatWriter.h"
#include "recording/processor/RecordFileSet.h"
#include "recording/processor/RecordWriter.h"
#include "recording/processor/StartRecordSource.h"

namespace qv {

// What a new base name needs to know beyond the control record.
struct NamingFacts {
    // Sonar subsystem slot 1 or 2 pings: live data, so no name is taken from a played file.
    bool livePinging = false;
};

// What the caller of a file-set writer operation does after it: change the control record in
// force, publish the status, flush files to disk.
struct FileSetEffects {
    bool clearNewFileRequest = false;      // a new-file request was served
    bool recordFromPlayListIndex = false;  // recordFromListIndex := playListIndex
    std::optional<std::string> currentRecordName;
    bool stopCommands = false;             // both commands stop (the bus stops)
    bool statusChanged = false;            // publish the status now
    bool recordingRestarted = false;       // the record command changed
    std::vector<PendingFlush> flushes;
    // What the format writers changed in the control record (a limit raised).
    std::vector<EncodedRecords::ControlChange> writerChanges;

    bool changesControl() const {
        return clearNewFileRequest || recordFromPlayListIndex || currentRecordName || stopCommands ||
               !writerChanges.empty();
    }
};

// Whether the message a batch comes from begins a ping (PingTally), and whether the program
// made that ping itself (a result of its own, not the sonar's).
struct BatchPing {
    bool starts = false;
    bool made = false;
};

class FileSetWriter {
public:
    static constexpr int64_t kFlushIntervalBytes = 5'000'000;
    static constexpr int64_t kMiB = 1'048'576;
    // A set whose names keep being taken gives up after this many names.
    static constexpr int kMaxNameAttempts = 100;

    FileSetWriter();
    ~FileSetWriter();  // closes the files
    FileSetWriter(const FileSetWriter&) = delete;
    FileSetWriter& operator=(const FileSetWriter&) = delete;

    // Wiring, before the first operation. Not owned. The own-format writer is built in.
    void addWriter(RecordWriter* writer);
    // Test seam: a disk that refuses writes (RecordFileSet::setWriteRefusal).
    void setWriteRefusal(RecordFileSet::WriteRefusal refusal);
    // A test's hold on the disk (RecordFileSet::setWriteGate).
    void setWriteGate(RecordFileSet::WriteGate gate);

    // A new control record is in force: a changed record command closes the set and, for
    // "record", starts the recording with its first set.
    FileSetEffects applyControl(const StorageControl& control, const NamingFacts& facts);

    // Writes one batch: the records of one message, in order, each through its kind's writer,
    // each own-format file's owed start records (from startRecords, or the last set given when
    // null) and each file's header first. A roll the batch owes, and a new set asked for by
    // newFileSetAfter, follow the batch. moreComing: the caller has further messages waiting,
    // so the records may be held back to reach the files together with the next ones
    // (RecordFileSet); without it everything held is written before the call returns.
    // lent: the message the batch's bodies lie in, with what keeps it alive, so that held
    // records point into it instead of being copied (RecordFileSet::lend). ping: where the
    // batch's message stands in its ping; a failed write cuts every file back to the start of
    // the last ping that is whole in all of them.
    FileSetEffects write(std::span<const RoutedRecord> batch, std::shared_ptr<const StartRecordSet> startRecords,
                         const NamingFacts& facts, bool newFileSetAfter, bool moreComing = false,
                         RecordFileSet::Loan lent = {}, BatchPing ping = {});
    // Writes every record held back (the caller's messages have run out).
    FileSetEffects writeHeld();

    // The bus stops: the set closes and both commands count as stopped.
    FileSetEffects stop();

    // Lock-free reads for the routers, the start-record refresh and the status readers.
    bool recording() const { return recording_.load(); }
    // An open or a write failed: the recording the command asks for is not being made.
    bool recordError() const { return recordError_.load(); }
    // While recording: bit k set when output kind k is active (0 while not recording).
    uint32_t recordingKinds() const { return recordingKinds_.load(); }
    bool arrayRecordsOwed() const { return arrayRecordsOwed_.load(); }
    // Whether records are held back, not in their files yet.
    bool holdsRecords() const { return holdsRecords_.load(); }
    // Counts the writes that failed: records held back when one fails may be lost with it.
    uint64_t writeFailures() const { return writeFailures_.load(); }
    // The pings begun by earlier batches that failed writes took out of the files (every file
    // cut back to the last ping whole in all of them), as running totals: they are not in the
    // files though they went in. The ping of the batch whose write failed is not among them.
    struct PingsCut {
        uint64_t sonar = 0;
        uint64_t made = 0;
    };
    PingsCut pingsCut() const { return {sonarPingsCut_.load(), madePingsCut_.load()}; }

    // The record half of the status (record state, texts, names, sizes) and the folder whose
    // free space goes with it.
    struct StatusSnapshot {
        StorageStatus status;
        std::string recordDir;
        // The files of the last set that holds records (recordedFilesText): the open set's
        // while it has some, else those of the last set closed with files; empty before.
        std::string lastSetFiles;
    };
    StatusSnapshot statusSnapshot() const;
    // The base name of the current set (Windows text).
    std::string baseName() const;

    // The last ping of each subsystem that each kind put into its files in the last recording
    // (kept after it stopped, until the next one starts), by subsystem and then kind.
    struct KindEnd {
        uint8_t subsystem = 0;
        int kind = 0;
        uint32_t ping = 0;
        bool operator==(const KindEnd&) const = default;
    };
    std::vector<KindEnd> recordingEnds() const;

private:
    // What an own-format file still owes of the records the recorder makes itself.
    struct OwedStartRecords {
        bool systemInfo = true;
        bool navOffsets = true;
        bool arrayRecords = true;
        int32_t systemInfoSeen = 0;
        int32_t navOffsetsSeen = 0;
    };

    RecordWriter* writerFor(int kind) const;
    // The records of one message; again from the first, in the new set, when the recording
    // moved out of a peer's folder.
    void writeBatch(std::span<const RoutedRecord> batch, const NamingFacts& facts, FileSetEffects& fx);
    // One routed record; true when it was a ping's and went in. Stops where the recording moved
    // out of a peer's folder.
    bool writeRouted(const RoutedRecord& routed, const NamingFacts& facts, FileSetEffects& fx);
    // Whether the kind has a file to write to, joining the set late when the kind was switched
    // on after the set opened.
    bool joinSet(int kind, FileSetEffects& fx);
    // One record into kind's open file, its file header first when the file is new; false when
    // it did not go in.
    bool writeRecord(int kind, std::span<const uint8_t> head, std::span<const uint8_t> body, bool mayRoll,
                     FileSetEffects& fx);
    // Appends one record to an open file: the roll decision, the flush and the accounting.
    bool put(int kind, std::span<const uint8_t> head, std::span<const uint8_t> body, bool mayRoll, FileSetEffects& fx);
    bool putMessage(int kind, const SharedMessage& message, FileSetEffects& fx);
    void writeOwedStartRecords(int kind, FileSetEffects& fx);
    // Each false when a write failed (the set is closed then).
    bool writeFileStartRecords(int kind, const StartRecordSet& set, OwedStartRecords& owed, FileSetEffects& fx);
    bool writeNavOffsets(int kind, const StartRecordSet& set, OwedStartRecords& owed, FileSetEffects& fx);
    void writeArrayRecords(int kind, const StartRecordSet& set, OwedStartRecords& owed, FileSetEffects& fx);
    bool openKind(int kind, OpenResult& result);
    void openRecordFiles(FileSetEffects& fx);
    // Writes what the files hold back, then closes them (a failure to write it is an error of
    // the recording, as any write's).
    void closeRecordFiles(FileSetEffects& fx);
    // Writes what the kind's file (every file: -1) holds back; false when a write failed (the
    // error is marked; the caller closes the set).
    bool writeHeldOf(int kind);
    // A write failed: the state and text of the error, and the bytes held back that it lost no
    // longer count as written.
    void markWriteError(int error, int64_t lostBytes);
    // A ping begins: where every open file stands now.
    void markPingStart(bool made);
    // Lets go of the marks no failure can cut back to any more: those before the last one whose
    // files hold everything before it.
    void dropSettledMarks();
    // After a failed write, before the set closes: every file back to the start of the last
    // ping that is whole in all of them, and the pings taken out counted.
    void cutToLastWholePing();
    void startRecording(const NamingFacts& facts, FileSetEffects& fx);
    // The first files of a recording in a topside peer's folder could not be opened, or the
    // first write into them failed: the recording is opened in the folder in force before the
    // peer's instead. False (nothing done) when the folder in force is no peer's.
    bool recordInFolderBeforePeer(const std::string& name, FileSetEffects& fx);
    // A write failed: while no ping of the recording is in its first set in a peer's folder
    // yet, the recording moves to the folder before (movedFromPeer_); otherwise it is an error
    // of the recording (the set closes).
    void writeFailed(int error, int64_t lostBytes, FileSetEffects& fx);
    void startNewFiles(const NamingFacts& facts, FileSetEffects& fx);
    bool matchedNameUsable(const NamingFacts& facts) const;
    void publishFlags();

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    OwnFormatWriter ownWriter_;
    std::vector<RecordWriter*> writers_;
    EncodedRecords encoded_;
    StorageControl control_;
    StorageStatus status_;
    std::string baseName_;
    RecordFileSet files_;
    // The path of each kind's open file; the status names it once records went in.
    std::array<std::string, kOutputKindCount> openNames_{};
    std::string lastSetFiles_;
    std::array<uint8_t, kOutputKindCount> headerOwed_{};
    std::array<OwedStartRecords, kOutputKindCount> startOwed_{};
    std::shared_ptr<const StartRecordSet> startRecords_;
    // Kinds that could not join a running set late; they wait for the next set.
    std::array<uint8_t, kOutputKindCount> lateOpenFailed_{};
    int64_t totalWritten_ = 0;
    // The last ping of each subsystem (by kind) that went into the recording's files; kNoPing
    // none.
    static constexpr int64_t kNoPing = -1;
    std::array<std::array<int64_t, 256>, kOutputKindCount> lastPing_{};
    int32_t lastRecordCommand_ = -1;
    bool rollOwed_ = false;
    // The recording's first set is open in a peer's folder and no ping reached it whole yet:
    // while set, records are not held back, and a failed write (a file header's, a start
    // record's, the first ping's) moves the recording to the folder before.
    bool peerFolderUntried_ = false;
    // The recording left a peer's folder at a failed first write: the records being written
    // go again, whole, into the set in the folder before.
    bool movedFromPeer_ = false;

    // Where each open file of the set stood when a ping began (bytes, held ones counted; 0 for
    // a kind not open then), and the ends of the closing report that ping and those after it
    // changed (kind, subsystem, the end before), so a cut back to it can set them back.
    struct PingMark {
        std::array<int64_t, kOutputKindCount> at{};
        bool made = false;
        struct EndBefore {
            int kind = 0;
            uint8_t subsystem = 0;
            int64_t ping = 0;
        };
        std::vector<EndBefore> endsBefore;
    };
    // Oldest first; the first is the last one whose files hold everything before it.
    std::deque<PingMark> marks_;
    // The batch being written began a ping: the last mark is its, and its ping is counted by
    // the caller.
    bool batchMarked_ = false;
    // A write of the open set failed: the set closes cut back to its last whole ping.
    bool setFailed_ = false;
    // A cut back longer than this is not made (a sonar that never begins a new ping number):
    // the files then keep every whole record, as they do without marks.
    static constexpr int64_t kLongestCutBytes = 32 * kMiB;

    std::atomic<bool> recording_{false};
    std::atomic<bool> recordError_{false};
    std::atomic<uint32_t> recordingKinds_{0};
    std::atomic<bool> arrayRecordsOwed_{false};
    std::atomic<bool> holdsRecords_{false};
    std::atomic<uint64_t> writeFailures_{0};
    std::atomic<uint64_t> sonarPingsCut_{0};
    std::atomic<uint64_t> madePingsCut_{0};
};

}  // namespace qv
