#include "recording/processor/FileSetWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/messages/PingTally.h"
#include "core/clock/ProgramClock.h"
#include "core/settings/RecordFilesText.h"
#include "platform/NativePath.h"
#include "recording/processor/RecordNaming.h"

namespace qv {

namespace {

// The own-format kind that takes the recorder's own records while control is in force; they
// also go to "_Stave.okd" when it is active.
int startRecordKind(const StorageControl& control) {
    if (control.active(KindProcessedOkd)) return KindProcessedOkd;
    if (control.active(KindBinnedOkd)) return KindBinnedOkd;
    return KindOkd;
}

bool takesStartRecords(int kind, const StorageControl& control) {
    return kind == startRecordKind(control) || (kind == KindStaveOkd && control.active(KindStaveOkd));
}

std::string newStampName() { return naming::dateTimeStamp(getSystemTimeStamp().seconds); }

}  // namespace

FileSetWriter::FileSetWriter() {
    headerOwed_.fill(1);
    for (auto& kind : lastPing_) kind.fill(kNoPing);
}

FileSetWriter::~FileSetWriter() {
    std::lock_guard lock(mutex_);
    files_.closeAll();
}

void FileSetWriter::setWriteGate(RecordFileSet::WriteGate gate) {
    std::lock_guard lock(mutex_);
    files_.setWriteGate(std::move(gate));
}

void FileSetWriter::addWriter(RecordWriter* writer) {
    std::lock_guard lock(mutex_);
    if (writer != nullptr) writers_.push_back(writer);
}

void FileSetWriter::setWriteRefusal(RecordFileSet::WriteRefusal refusal) {
    std::lock_guard lock(mutex_);
    files_.setWriteRefusal(std::move(refusal));
}

RecordWriter* FileSetWriter::writerFor(int kind) const {
    if (ownWriter_.writesKind(kind)) return const_cast<OwnFormatWriter*>(&ownWriter_);
    for (RecordWriter* w : writers_) {
        if (w->writesKind(kind)) return w;
    }
    return nullptr;
}

FileSetWriter::StatusSnapshot FileSetWriter::statusSnapshot() const {
    std::lock_guard lock(mutex_);
    std::string files = recordedFilesText(status_);
    if (files.empty() || !files_.anyOpen()) files = lastSetFiles_;
    return StatusSnapshot{status_, control_.recordDir, std::move(files)};
}

std::string FileSetWriter::baseName() const {
    std::lock_guard lock(mutex_);
    return baseName_;
}

std::vector<FileSetWriter::KindEnd> FileSetWriter::recordingEnds() const {
    std::lock_guard lock(mutex_);
    std::vector<KindEnd> ends;
    for (int subsystem = 0; subsystem < 256; ++subsystem) {
        for (int kind = 0; kind < kOutputKindCount; ++kind) {
            const int64_t ping = lastPing_[static_cast<size_t>(kind)][static_cast<size_t>(subsystem)];
            if (ping != kNoPing) ends.push_back({static_cast<uint8_t>(subsystem), kind, static_cast<uint32_t>(ping)});
        }
    }
    return ends;
}

void FileSetWriter::publishFlags() {
    const bool recording = status_.recordState == StorageStatus::kRecording;
    recording_.store(recording);
    recordError_.store(status_.recordState == StorageStatus::kRecordError);
    uint32_t kinds = 0;
    for (int kind = 0; kind < kOutputKindCount && recording; ++kind) {
        if (control_.active(kind)) kinds |= 1u << kind;
    }
    recordingKinds_.store(kinds);
    bool held = false;
    for (int kind = 0; kind < kOutputKindCount; ++kind) held = held || files_.heldBytes(kind) > 0;
    holdsRecords_.store(held);
    bool owed = false;
    // Before the first set of records is known, a bathymetry state may be wired.
    if (!startRecords_ || startRecords_->bathyKnown) {
        for (int kind = 0; kind < kOutputKindCount; ++kind) {
            owed = owed || (takesStartRecords(kind, control_) && files_.isOpen(kind) && startOwed_[kind].arrayRecords);
        }
    }
    arrayRecordsOwed_.store(owed);
}

// ---------------------------------------------------------------------------------------------
// Operations.

FileSetEffects FileSetWriter::applyControl(const StorageControl& control, const NamingFacts& facts) {
    std::lock_guard lock(mutex_);
    FileSetEffects fx;
    control_ = control;
    if (control_.recordDir.empty()) control_.recordDir = kDefaultDataFolder;
    if (control_.recordCommand != lastRecordCommand_) {
        lastRecordCommand_ = control_.recordCommand;
        closeRecordFiles(fx);
        // The stop that follows a recorder's error (the storage object stops the command as the
        // error is reported) leaves the error said until the operator records again.
        const bool errorStays =
            control_.recordCommand != RecordCommandRecord && status_.recordState == StorageStatus::kRecordError;
        status_.recordState = errorStays ? StorageStatus::kRecordError : StorageStatus::kRecordStopped;
        status_.recordBaseName.clear();
        for (RecordWriter* w : writers_) w->recordingIdle();
        fx.recordingRestarted = true;
        startRecording(facts, fx);
        if (status_.recordState == StorageStatus::kRecording) {
            for (auto& kind : lastPing_) kind.fill(kNoPing);
        }
    }
    fx.statusChanged = true;
    publishFlags();
    return fx;
}

FileSetEffects FileSetWriter::write(std::span<const RoutedRecord> batch, std::shared_ptr<const StartRecordSet> startRecords,
                                    const NamingFacts& facts, bool newFileSetAfter, bool moreComing,
                                    RecordFileSet::Loan lent, BatchPing ping) {
    std::lock_guard lock(mutex_);
    FileSetEffects fx;
    if (startRecords) startRecords_ = std::move(startRecords);
    rollOwed_ = false;
    batchMarked_ = ping.starts && status_.recordState == StorageStatus::kRecording && files_.anyOpen();
    if (batchMarked_) markPingStart(ping.made);
    files_.setHolding(moreComing && !peerFolderUntried_);
    files_.lend(std::move(lent));
    writeBatch(batch, facts, fx);
    files_.lend({});
    files_.setHolding(false);
    // The batch ends the set as a whole: every record of one message stays in one set.
    if ((rollOwed_ || newFileSetAfter) && status_.recordState == StorageStatus::kRecording) {
        // What the set holds back goes into it first; a failure to write it ends the recording.
        if (writeHeldOf(-1)) {
            closeRecordFiles(fx);
            startNewFiles(facts, fx);
        } else {
            closeRecordFiles(fx);
        }
    } else if (!moreComing && !writeHeldOf(-1)) {
        closeRecordFiles(fx);
    }
    rollOwed_ = false;
    batchMarked_ = false;
    dropSettledMarks();
    publishFlags();
    return fx;
}

FileSetEffects FileSetWriter::writeHeld() {
    std::lock_guard lock(mutex_);
    FileSetEffects fx;
    if (!writeHeldOf(-1)) closeRecordFiles(fx);
    dropSettledMarks();
    publishFlags();
    return fx;
}

void FileSetWriter::markPingStart(bool made) {
    PingMark mark;
    for (int kind = 0; kind < kOutputKindCount; ++kind) mark.at[kind] = files_.isOpen(kind) ? files_.size(kind) : 0;
    mark.made = made;
    marks_.push_back(std::move(mark));
}

void FileSetWriter::dropSettledMarks() {
    const auto settled = [this](const PingMark& mark) {
        for (int kind = 0; kind < kOutputKindCount; ++kind) {
            if (files_.isOpen(kind) && mark.at[kind] > files_.size(kind) - files_.heldBytes(kind)) return false;
        }
        return true;
    };
    while (marks_.size() > 1 && settled(marks_[1])) marks_.pop_front();
}

void FileSetWriter::cutToLastWholePing() {
    // What went in after a ping's start is whole in a file only up to where the failure left
    // it: the last ping whose start every file got past ends the set in all of them.
    size_t chosen = marks_.size();
    for (size_t j = marks_.size(); j-- > 0 && chosen == marks_.size();) {
        bool whole = true;
        for (int kind = 0; kind < kOutputKindCount; ++kind) {
            whole = whole && (!files_.isOpen(kind) || marks_[j].at[kind] <= files_.size(kind));
        }
        if (whole) chosen = j;
    }
    if (chosen == marks_.size()) return;
    const PingMark& mark = marks_[chosen];
    for (int kind = 0; kind < kOutputKindCount; ++kind) {
        if (files_.isOpen(kind) && files_.size(kind) - mark.at[kind] > kLongestCutBytes) return;
    }
    for (int kind = 0; kind < kOutputKindCount; ++kind) {
        if (!files_.isOpen(kind)) continue;
        const int64_t before = files_.size(kind);
        files_.cutBack(kind, mark.at[kind]);
        totalWritten_ -= before - files_.size(kind);
    }
    // The closing report says where each file ends now.
    for (size_t j = marks_.size(); j-- > chosen;) {
        const auto& ends = marks_[j].endsBefore;
        for (auto end = ends.rbegin(); end != ends.rend(); ++end)
            lastPing_[static_cast<size_t>(end->kind)][end->subsystem] = end->ping;
    }
    // The batch's own ping is the caller's to count as lost.
    const size_t earlier = marks_.size() - (batchMarked_ ? 1 : 0);
    for (size_t j = chosen; j < earlier; ++j) (marks_[j].made ? madePingsCut_ : sonarPingsCut_).fetch_add(1);
}

bool FileSetWriter::writeHeldOf(int kind) {
    bool ok = true;
    for (int k = 0; k < kOutputKindCount; ++k) {
        if ((kind >= 0 && k != kind) || files_.heldBytes(k) == 0) continue;
        const int64_t before = files_.size(k);
        if (const int error = files_.drain(k); error != 0) {
            markWriteError(error, before - files_.size(k));
            ok = false;
        }
    }
    return ok;
}

void FileSetWriter::writeFailed(int error, int64_t lostBytes, FileSetEffects& fx) {
    if (std::exchange(peerFolderUntried_, false)) {
        // A peer's folder that filled (or went read only) after it was chosen takes the files
        // but not the first ping (a file header or the start records may have gone in): the
        // recording goes on in the folder before, as it does when the files cannot be made
        // there. The peer's files hold no ping: they go, whatever they hold.
        files_.discardAll();
        for (std::string& name : status_.outputFileName) name.clear();
        closeRecordFiles(fx);
        totalWritten_ = 0;
        status_.recordState = StorageStatus::kRecordStopped;
        if (recordInFolderBeforePeer(control_.currentRecordName, fx)) {
            movedFromPeer_ = true;
            return;
        }
    }
    markWriteError(error, lostBytes);
    closeRecordFiles(fx);
}

void FileSetWriter::markWriteError(int error, int64_t lostBytes) {
    // What is on the disk stays (whole records only); nothing more until the command changes.
    // The status says why, as a failed open does: a full disk reads "Insufficient Space".
    totalWritten_ -= lostBytes;
    writeFailures_.fetch_add(1);
    setFailed_ = true;
    status_.recordState = StorageStatus::kRecordError;
    status_.statusText = std::string(classifyOpenError(error).text);
    if (status_.statusText.empty()) status_.statusText = "Record Error";
}

FileSetEffects FileSetWriter::stop() {
    std::lock_guard lock(mutex_);
    FileSetEffects fx;
    closeRecordFiles(fx);
    control_.playbackCommand = PlaybackStop;
    control_.recordCommand = RecordCommandStop;
    lastRecordCommand_ = RecordCommandStop;
    status_.recordState = StorageStatus::kRecordStopped;
    fx.stopCommands = true;
    publishFlags();
    return fx;
}

// ---------------------------------------------------------------------------------------------
// Writing.

void FileSetWriter::writeBatch(std::span<const RoutedRecord> batch, const NamingFacts& facts, FileSetEffects& fx) {
    // A recording moves out of a peer's folder once at most: a second try is the last. The
    // batch goes again from its start, so none of its records stays behind in the peer's set.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool pingIn = false;
        movedFromPeer_ = false;
        for (const RoutedRecord& routed : batch) {
            pingIn = writeRouted(routed, facts, fx) || pingIn;
            if (movedFromPeer_) break;
        }
        if (movedFromPeer_) continue;
        // A whole ping reached the set: from here on a failure is the recording's own.
        if (pingIn && status_.recordState == StorageStatus::kRecording) peerFolderUntried_ = false;
        return;
    }
}

bool FileSetWriter::writeRouted(const RoutedRecord& routed, const NamingFacts& facts, FileSetEffects& fx) {
    if (control_.recordCommand != RecordCommandRecord || !isValidKind(routed.kind)) return false;
    RecordWriter* writer = writerFor(routed.kind);
    if (writer == nullptr || !joinSet(routed.kind, fx)) return false;
    encoded_.clear();
    encoded_.setFileHeaderOwed(headerOwed_[routed.kind] != 0);
    writer->encode(routed, control_, encoded_);
    for (EncodedRecords::ControlChange& change : encoded_.takeControlChanges()) {
        change(control_);
        fx.writerChanges.push_back(std::move(change));
    }
    if (encoded_.newFileSetFirst() && files_.anyOpen()) {
        const bool held = writeHeldOf(-1);
        closeRecordFiles(fx);
        if (!held) return false;  // the held records could not be written: the recording has failed
        startNewFiles(facts, fx);
    }
    bool written = !encoded_.records().empty();
    for (const EncodedRecords::Record& r : encoded_.records()) {
        files_.lendEncoded(r.bodyOwner ? RecordFileSet::Loan{r.bodyOwner, r.body} : RecordFileSet::Loan{});
        written = writeRecord(routed.kind, r.head, r.body, r.mayRoll, fx) && written;
        files_.lendEncoded({});
        if (movedFromPeer_) return false;  // the batch goes again, from its start, into the new set
    }
    // What the closing report says each file ends at is what went into it.
    uint32_t ping = 0;
    if (!written || !PingTally::pingNumber(routed.header, routed.body, ping)) return false;
    int64_t& end = lastPing_[static_cast<size_t>(routed.kind)][routed.header.subsystem];
    if (!marks_.empty()) {
        auto& ends = marks_.back().endsBefore;
        const bool kept = std::any_of(ends.begin(), ends.end(), [&](const PingMark::EndBefore& e) {
            return e.kind == routed.kind && e.subsystem == routed.header.subsystem;
        });
        if (!kept) ends.push_back({routed.kind, routed.header.subsystem, end});
    }
    end = ping;
    return true;
}

bool FileSetWriter::joinSet(int kind, FileSetEffects& fx) {
    if (files_.isOpen(kind)) return true;
    // A kind switched on while a set is open has no file yet. Closing the set here would stop
    // every kind while the status still says recording; the kind joins the set instead.
    if (status_.recordState != StorageStatus::kRecording || !control_.active(kind) || lateOpenFailed_[kind] != 0) {
        return false;
    }
    OpenResult r;
    if (openKind(kind, r)) return true;
    // The other kinds go on; this one waits for the next set.
    lateOpenFailed_[kind] = 1;
    status_.statusText = r.outcome == OpenOutcome::Failed ? std::string(r.text) : "Record Error";
    fx.statusChanged = true;
    return false;
}

bool FileSetWriter::writeRecord(int kind, std::span<const uint8_t> head, std::span<const uint8_t> body, bool mayRoll,
                                FileSetEffects& fx) {
    if (head.size() + body.size() == 0 || control_.recordCommand != RecordCommandRecord || !files_.isOpen(kind)) {
        return false;
    }
    if (headerOwed_[kind] != 0) {
        headerOwed_[kind] = 0;
        const std::span<const uint8_t> header = writerFor(kind)->fileHeader(kind, openNames_[kind], control_);
        if (!header.empty() && !put(kind, header, {}, false, fx)) return false;
    }
    writeOwedStartRecords(kind, fx);
    if (movedFromPeer_) return false;
    return put(kind, head, body, mayRoll, fx);
}

bool FileSetWriter::put(int kind, std::span<const uint8_t> head, std::span<const uint8_t> body, bool mayRoll,
                        FileSetEffects& fx) {
    if (!files_.isOpen(kind)) return false;
    const auto length = static_cast<int64_t>(head.size() + body.size());
    bool roll = false;
    if (mayRoll) {
        if (control_.newFileRequest != 0) {
            control_.newFileRequest = 0;
            fx.clearNewFileRequest = true;
            roll = true;
        } else if (files_.size(kind) / kMiB >= control_.effectiveMaxRecordSize()) {
            roll = true;
        }
    }
    if (!roll && files_.flushedSize(kind) + kFlushIntervalBytes < files_.size(kind)) {
        // The flush to disk covers every record counted: what is held back goes in first.
        if (!writeHeldOf(kind)) {
            closeRecordFiles(fx);
            return false;
        }
        fx.flushes.push_back(files_.takeFlush(kind));
    }
    const std::span<const uint8_t> parts[] = {head, body};
    const int64_t before = files_.size(kind);
    if (const int error = files_.write(kind, parts); error != 0) {
        writeFailed(error, before - files_.size(kind), fx);
        return false;
    }
    totalWritten_ += length;
    // The file is named once records went into it: a kind opened and never written is none of
    // the set's files (closing deletes it).
    if (status_.outputFileName[kind] != openNames_[kind]) {
        status_.outputFileName[kind] = openNames_[kind];
        fx.statusChanged = true;
    }
    // A kind that could not join the set keeps its error in view until the next set.
    if (std::find(lateOpenFailed_.begin(), lateOpenFailed_.end(), 1) == lateOpenFailed_.end()) {
        char text[48];
        std::snprintf(text, sizeof text, "%u MB Written", static_cast<unsigned>(totalWritten_ / kMiB));
        status_.statusText = text;
    }
    status_.lastWrittenFileSize = files_.size(kind);
    rollOwed_ = rollOwed_ || roll;
    return true;
}

bool FileSetWriter::putMessage(int kind, const SharedMessage& message, FileSetEffects& fx) {
    return put(kind, message->wireBytes(), {}, false, fx);
}

// Before a record reaches an own-format file that takes the recorder's own records: what the
// file still owes (all of them when it is new) and what changed at its source since written.
// They never end a set: they describe what follows them.
void FileSetWriter::writeOwedStartRecords(int kind, FileSetEffects& fx) {
    const StartRecordSet* set = startRecords_.get();
    if (set == nullptr || !takesStartRecords(kind, control_)) return;
    OwedStartRecords& owed = startOwed_[kind];
    if (writeFileStartRecords(kind, *set, owed, fx) && writeNavOffsets(kind, *set, owed, fx)) {
        writeArrayRecords(kind, *set, owed, fx);
    }
}

bool FileSetWriter::writeFileStartRecords(int kind, const StartRecordSet& set, OwedStartRecords& owed,
                                          FileSetEffects& fx) {
    if (!set.systemInfoKnown) {
        owed.systemInfo = false;
    } else if (owed.systemInfo || set.systemInfoCount != owed.systemInfoSeen) {
        // Nothing stored: nothing written, and nothing owed until the store changes.
        if (set.systemInfo && !putMessage(kind, set.systemInfo, fx)) return false;
        owed.systemInfo = false;
        owed.systemInfoSeen = set.systemInfoCount;
    }
    return true;
}

bool FileSetWriter::writeNavOffsets(int kind, const StartRecordSet& set, OwedStartRecords& owed, FileSetEffects& fx) {
    if (!set.navigationKnown) {
        owed.navOffsets = false;
    } else if (owed.navOffsets || set.navOffsetsCount != owed.navOffsetsSeen) {
        if (set.navOffsets && !putMessage(kind, set.navOffsets, fx)) return false;
        owed.navOffsets = false;
        owed.navOffsetsSeen = set.navOffsetsCount;
    }
    return true;
}

void FileSetWriter::writeArrayRecords(int kind, const StartRecordSet& set, OwedStartRecords& owed, FileSetEffects& fx) {
    if (!owed.arrayRecords) return;
    if (!set.bathyKnown) {
        owed.arrayRecords = false;  // no bathymetry: there never are array records
        return;
    }
    if (!set.arrayRecordsRead) return;  // read for the next record
    if (set.arrayInfo && !putMessage(kind, set.arrayInfo, fx)) return;
    // Until a calibration is stored the file still owes it, and the array information goes
    // in again before each record.
    for (const SharedMessage& calibration : set.calibration) {
        if (!calibration) continue;
        if (!putMessage(kind, calibration, fx)) return;
        owed.arrayRecords = false;
    }
}

// ---------------------------------------------------------------------------------------------
// File sets.

bool FileSetWriter::openKind(int kind, OpenResult& result) {
    const std::string path = baseName_ + std::string(kOutputKindEndings[kind]);
    result = files_.open(kind, platform::toNativePath(path));
    if (result.outcome != OpenOutcome::Opened) return false;
    openNames_[kind] = path;
    headerOwed_[kind] = 1;
    startOwed_[kind] = OwedStartRecords{};
    return true;
}

void FileSetWriter::openRecordFiles(FileSetEffects& fx) {
    if (control_.recordCommand != RecordCommandRecord) return;
    fx.statusChanged = true;
    for (int attempt = 1;; ++attempt) {
        status_.recordBaseName = baseName_;
        // A new set: none of its files holds anything yet, and no name of the last set is its.
        for (std::string& name : status_.outputFileName) name.clear();
        OpenResult failure{OpenOutcome::Opened, 0, {}};
        for (int kind = 0; kind < kOutputKindCount && failure.outcome == OpenOutcome::Opened; ++kind) {
            if (!control_.active(kind) || writerFor(kind) == nullptr || files_.isOpen(kind)) continue;
            OpenResult r;
            if (!openKind(kind, r)) failure = r;
        }
        if (failure.outcome == OpenOutcome::NameTaken) {
            closeRecordFiles(fx);
            const std::string next = naming::nextTakenName(baseName_, control_.dashNaming != 0);
            if (attempt < kMaxNameAttempts && next != baseName_) {
                baseName_ = next;
                continue;
            }
            // The names keep being taken (or cannot change any more): give up with an error.
            failure = OpenResult{OpenOutcome::Failed, EEXIST, "Record Error"};
        }
        if (failure.outcome == OpenOutcome::Failed) {
            status_.statusText = std::string(failure.text);
            closeRecordFiles(fx);
            status_.recordState = StorageStatus::kRecordError;
            return;
        }
        status_.recordState = StorageStatus::kRecording;
        status_.statusText.clear();
        lateOpenFailed_.fill(0);
        control_.recordFromListIndex = control_.playListIndex;
        fx.recordFromPlayListIndex = true;
        return;
    }
}

void FileSetWriter::closeRecordFiles(FileSetEffects& fx) {
    writeHeldOf(-1);
    if (std::exchange(setFailed_, false)) cutToLastWholePing();
    marks_.clear();
    batchMarked_ = false;
    // Closing deletes a file too small to keep: it is no file of the set any more.
    bool anyOpen = false;
    for (int kind = 0; kind < kOutputKindCount; ++kind) {
        if (!files_.isOpen(kind)) continue;
        anyOpen = true;
        if (files_.size(kind) < RecordFileSet::kMinKeptFileSize) status_.outputFileName[kind].clear();
    }
    if (anyOpen) {
        if (std::string files = recordedFilesText(status_); !files.empty()) lastSetFiles_ = std::move(files);
    }
    files_.closeAll();
    lateOpenFailed_.fill(0);
    peerFolderUntried_ = false;
    fx.statusChanged = true;
}

bool FileSetWriter::matchedNameUsable(const NamingFacts& facts) const {
    const int index = control_.playListIndex;
    if (control_.matchNames == 0 || index < 0 || index >= kPlayListCapacity) return false;
    if (control_.playList[index].empty() || control_.playbackCommand != PlaybackPlay) return false;
    return !facts.livePinging;
}

void FileSetWriter::startRecording(const NamingFacts& facts, FileSetEffects& fx) {
    if (control_.recordCommand != RecordCommandRecord || status_.recordState != StorageStatus::kRecordStopped) return;
    std::string name;
    if (!control_.recordFileName.empty()) {
        name = control_.recordFileName;
    } else if (matchedNameUsable(facts)) {
        name = naming::matchedName(control_.playList[control_.playListIndex]);
    } else {
        name = newStampName();
    }
    control_.currentRecordName = name;
    fx.currentRecordName = name;
    baseName_ = naming::joinBase(control_.recordDir, name);
    totalWritten_ = 0;
    openRecordFiles(fx);
    if (status_.recordState == StorageStatus::kRecordError) {
        recordInFolderBeforePeer(name, fx);
    } else if (status_.recordState == StorageStatus::kRecording) {
        peerFolderUntried_ = !control_.recordDirFromPeer.empty() && control_.recordDirFromPeer == control_.recordDir;
    }
}

bool FileSetWriter::recordInFolderBeforePeer(const std::string& name, FileSetEffects& fx) {
    // A folder a peer put in force that cannot hold the recording's files (gone, full, read
    // only) must not stop the recording the operator or the peer asked for: it is made in the
    // folder in force before, and the status line says so.
    const std::string failed = control_.recordDir;
    const std::string before = control_.recordDirBeforePeer;
    if (control_.recordDirFromPeer.empty() || control_.recordDirFromPeer != failed || before.empty() ||
        before == failed) {
        return false;
    }
    control_.recordDir = before;
    control_.recordDirFromPeer.clear();
    control_.peerRecordDirFailed = failed;
    fx.writerChanges.push_back([failed, before](StorageControl& c) {
        if (c.recordDir != failed) return;  // moved meanwhile: that choice stands
        c.recordDir = before;
        c.recordDirFromPeer.clear();
        c.peerRecordDirFailed = failed;
    });
    status_.recordState = StorageStatus::kRecordStopped;
    status_.statusText.clear();
    baseName_ = naming::joinBase(before, name);
    openRecordFiles(fx);
    return true;
}

void FileSetWriter::startNewFiles(const NamingFacts& facts, FileSetEffects& fx) {
    if (control_.recordCommand != RecordCommandRecord) return;
    if (files_.anyOpen()) closeRecordFiles(fx);
    std::string next;
    if (control_.recordFileName.empty()) {
        if (matchedNameUsable(facts)) {
            next = naming::joinBase(control_.recordDir, naming::matchedName(control_.playList[control_.playListIndex]),
                                    "//");
        } else {
            next = naming::joinBase(control_.recordDir, newStampName());
        }
    } else if (control_.dashNaming != 0) {
        next = naming::dashIncrement(baseName_);
    } else {
        next = naming::nextCounterName(baseName_);
    }
    baseName_ = next;
    openRecordFiles(fx);
}

}  // namespace qv
