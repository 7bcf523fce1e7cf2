#include "recording/processor/StorageDataProcessor.h"

#include <algorithm>
#include <cstdio>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "recording/storage/StorageLocks.h"
#include "recording/processor/RecordNaming.h"
#include "recording/processor/RecordingContext.h"

namespace qv {

namespace {

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool isEngineMessage(int type) { return inRange(type, 3001, 3005) || inRange(type, 3060, 3062); }

// Whether the model's sub-bottom pings also go to SEG-Y on this recording path: the
// bathymetric path serves the bathymetric models, the plain path the others.
bool hasSegyTraces(int systemType, bool bathymetric) {
    return systemTypeTraits(systemType).writesSubBottomTraceFile &&
           hasBathymetry(systemType) == bathymetric;
}
constexpr uint16_t kUnrecordedType1065 = 1065;

}  // namespace

class StorageDataProcessor::Locks : public StorageLocks {
public:
    explicit Locks(StorageDataProcessor& p) : StorageLocks(p.storage_, p.memberLock_) {}
};

StorageDataProcessor::StorageDataProcessor(StorageIF& storage, MessageProcessor& displayBus,
                                           const RecordingContext& context)
    : storage_(storage), displayBus_(displayBus), context_(context) {
    headerPending_.fill(1);
    // Registered here rather than by init: init runs under the storage lock, and the bus holds
    // its observer lock while it calls process, which takes the storage lock. Until init has run
    // the passes do nothing, so recording service still starts with the first control record.
    displayBus_.addObserver(this);
    storage_.setRecorder(this);
}

StorageDataProcessor::~StorageDataProcessor() {
    storage_.setRecorder(nullptr);
    displayBus_.removeObserver(this);
    Locks locks(*this);
    files_.closeAll();
}

void StorageDataProcessor::addWriter(RecordWriter* writer) {
    Locks locks(*this);
    if (writer != nullptr) writers_.push_back(writer);
}

void StorageDataProcessor::setStartRecordWriter(StartRecordWriter* writer) {
    Locks locks(*this);
    ownWriter_.setStartRecordWriter(writer);
}

void StorageDataProcessor::init() {
    if (initialised_.load()) return;
    Locks locks(*this);
    if (initialised_.load()) return;
    updateDiskStatus();
    initialised_.store(true);
}

std::string StorageDataProcessor::baseName() {
    Locks locks(*this);
    return baseName_;
}

RecordWriter* StorageDataProcessor::writerFor(int kind) const {
    if (ownWriter_.writesKind(kind)) return const_cast<OwnFormatWriter*>(&ownWriter_);
    for (RecordWriter* w : writers_) {
        if (w->writesKind(kind)) return w;
    }
    return nullptr;
}

bool StorageDataProcessor::anySubsystemPings() const {
    for (int slot = 0; slot < 4; ++slot) {
        if (context_.subsystemPings(slot)) return true;
    }
    return false;
}

bool StorageDataProcessor::matchedNameUsable() const {
    const int index = control_.playListIndex;
    if (control_.matchNames == 0 || index < 0 || index >= kPlayListCapacity) return false;
    if (control_.playList[index].empty() || control_.playbackCommand != PlaybackPlay) return false;
    const bool pinging = context_.subsystemPings(1) || context_.subsystemPings(2);
    return !pinging;
}

std::string StorageDataProcessor::newStampName() const {
    return naming::dateTimeStamp(getSystemTimeStamp().seconds);
}

void StorageDataProcessor::setRecordState(int32_t state) { status_.recordState = state; }

// ---------------------------------------------------------------------------------------------
// The bus pass.

void StorageDataProcessor::process(const SonarMessage* message, int32_t source, int32_t /*extra*/) {
    if (!initialised_.load()) return;
    Locks locks(*this);
    applyControlChanges();
    if (message == nullptr) {
        const int64_t now = platform::clock().monotonicMs();
        if (now < lastStatusTick_ || now - lastStatusTick_ > kDiskStatusIntervalMs) {
            updateDiskStatus();
            lastStatusTick_ = now;
        }
        return;
    }
    handleMessage(*message, source);
}

void StorageDataProcessor::handleMessage(const SonarMessage& message, int32_t source) {
    const SonarMessageHeader& h = message.header;
    if (h.type == KeepAliveMessage) return;
    // Re-recording a play list: what is still queued from the previous list file stays out.
    if (control_.playListMode != 0 && control_.matchNames != 0 && h.sequence < control_.recordFromListIndex &&
        h.type != BathyResetMessage) {
        return;
    }
    if (status_.recordState != StorageStatus::kRecording) {
        ownWriter_.recordingIdle();
        return;
    }
    // A set must not end between the two sides of a paired ping.
    if ((h.type == SonarDataMessage && isPairedSubsystem(h.subsystem)) || h.type == BathymetryMessage) {
        rollAllowed_ = h.channel != 0;
    }
    RecordedMessage rec;
    rec.header = h;
    rec.body = message.body();
    // The file must hold exactly the body its header announces, or every later record of the
    // file would be misread: a header that claims more than the block holds is cut to it.
    rec.header.bodySize = static_cast<uint32_t>(rec.body.size());
    rec.source = source;
    if (context_.bathyFrequency() != 0) {
        recordBathymetric(rec);
    } else {
        recordPlain(rec);
    }
}

void StorageDataProcessor::writeTo(const RecordedMessage& rec, int kind) {
    if (RecordWriter* w = writerFor(kind)) w->writeMessage(rec, kind, *this);
}

void StorageDataProcessor::recordPlain(RecordedMessage& rec) {
    const SonarMessageHeader& h = rec.header;
    const int systemType = context_.systemType();
    if (hasSegyTraces(systemType, false) && h.type == SonarDataMessage && h.subsystem == SubsystemSubBottom &&
        control_.active(KindSegy)) {
        writeTo(rec, KindSegy);
    }
    if (!control_.active(KindOkd)) return;
    if (!anySubsystemPings() && rec.source == MessageSourceSensor && !systemTypeTraits(systemType).surveyEdition)
        return;
    switch (h.type) {
        case BathymetryMessage:
        case ArrayInfoMessage:
        case ArrayCalibrationMessage:
        case kUnrecordedType1065:
            return;
        case BathyResetMessage:
            if (control_.matchNames != 0) {
                closeRecordFiles();
                startNewFiles();
            }
            return;
        default:
            break;
    }
    if (isEngineMessage(h.type)) return;
    writeTo(rec, KindOkd);
}

void StorageDataProcessor::recordBathymetric(RecordedMessage& rec) {
    SonarMessageHeader& h = rec.header;
    const int systemType = context_.systemType();
    if (hasSegyTraces(systemType, true) && h.type == SonarDataMessage && h.subsystem == SubsystemSubBottom &&
        control_.active(KindSegy)) {
        writeTo(rec, KindSegy);
    }
    const bool processed = control_.active(KindProcessedOkd);
    const bool binned = control_.active(KindBinnedOkd);
    if (!processed && !binned) {
        ownWriter_.clearStarted(KindProcessedOkd);
        ownWriter_.clearStarted(KindBinnedOkd);
        return;
    }
    if (!anySubsystemPings() && rec.source == MessageSourceSensor) return;
    const int processingMode = context_.bathyProcessingMode();

    if (h.type == BathymetryMessage) {
        if (rec.source == MessageSourcePlayback && processingMode == 0) return;
        int kind = -1;
        if (processed && rec.source != MessageSourceDisplay) {
            kind = KindProcessedOkd;
        } else if (binned && rec.source == MessageSourceDisplay) {
            kind = KindBinnedOkd;
        }
        if (kind < 0) return;
        writeTo(rec, kind);
        if (h.channel == 0) ownWriter_.writeProcessingParameters(*this, kind);
        return;
    }
    if (h.type == ArrayInfoMessage || h.type == ArrayCalibrationMessage) {
        if (control_.active(KindStaveOkd)) writeTo(rec, KindStaveOkd);
        return;
    }
    if (h.type == BathyResetMessage) {
        if (control_.matchNames != 0) {
            closeRecordFiles();
            startNewFiles();
        }
        return;
    }
    if (isEngineMessage(h.type)) {
        if (rec.source == MessageSourcePlayback && processingMode == 0) return;
        if (processed) {
            writeTo(rec, KindProcessedOkd);
        } else {
            writeTo(rec, KindBinnedOkd);
        }
        return;
    }
    if (h.type == SonarDataMessage) {
        const int mode = context_.motionTolerantMode();
        const uint8_t sideScan = sideScanOfBathyFrequency(context_.bathyFrequency());
        const uint8_t twin = motionTolerantOfBathyFrequency(context_.bathyFrequency());
        if (mode == MotionTolerantDiscard && isMotionTolerantSubsystem(h.subsystem)) return;
        if (mode == MotionTolerantReplaceSideScan) {
            if (h.subsystem == sideScan) return;
            // Recorded under the side-scan number; the bus's own message stays as it is.
            if (h.subsystem == twin) h.subsystem = sideScan;
        }
    }
    if (!isElementSubsystem(h.subsystem)) writeTo(rec, processed ? KindProcessedOkd : KindBinnedOkd);
    if (control_.active(KindStaveOkd) && !isMotionTolerantSubsystem(h.subsystem) && h.subsystem != 120) {
        writeTo(rec, KindStaveOkd);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing.

void StorageDataProcessor::writeRecord(std::span<const uint8_t> data, int kind, bool mayRoll) {
    const std::span<const uint8_t> parts[] = {data};
    writeParts(parts, static_cast<int64_t>(data.size()), kind, mayRoll);
}

void StorageDataProcessor::writeRecord(std::span<const uint8_t> head, std::span<const uint8_t> body, int kind,
                                       bool mayRoll) {
    const std::span<const uint8_t> parts[] = {head, body};
    writeParts(parts, static_cast<int64_t>(head.size() + body.size()), kind, mayRoll);
}

void StorageDataProcessor::writeParts(std::span<const std::span<const uint8_t>> parts, int64_t length, int kind,
                                      bool mayRoll) {
    if (length <= 0 || !isValidKind(kind)) return;
    Locks locks(*this);
    if (control_.recordCommand != RecordCommandRecord) return;
    if (!files_.isOpen(kind)) {
        // A kind switched on while a set is open has no file yet. Closing the set here would
        // stop every kind while the status still says recording; the kind joins the set instead.
        if (status_.recordState != StorageStatus::kRecording || !control_.active(kind) || writerFor(kind) == nullptr ||
            lateOpenFailed_[kind] != 0) {
            return;
        }
        const std::string path = baseName_ + std::string(kOutputKindEndings[kind]);
        const OpenResult r = files_.open(kind, platform::toNativePath(path));
        if (r.outcome != OpenOutcome::Opened) {
            // The other kinds go on; this one waits for the next set.
            lateOpenFailed_[kind] = 1;
            status_.statusText = r.outcome == OpenOutcome::Failed ? std::string(r.text) : "Record Error";
            updateDiskStatus();
            return;
        }
        status_.outputFileName[kind] = path;
        headerPending_[kind] = 1;
    }

    bool roll = false;
    if (mayRoll) {
        if (control_.newFileRequest != 0) {
            control_.newFileRequest = 0;
            storage_.modifyControl([](StorageControl& c) { c.newFileRequest = 0; });
            roll = true;
        } else if (files_.size(kind) / kMiB >= control_.effectiveMaxRecordSize()) {
            roll = true;
        }
    }
    if (!roll && files_.flushedSize(kind) + kFlushIntervalBytes < files_.size(kind)) files_.flush(kind);

    if (files_.write(kind, parts) != 0) {
        // What is on the disk stays (whole records only); nothing more until the command changes.
        setRecordState(StorageStatus::kRecordError);
        closeRecordFiles();
        return;
    }
    totalWritten_ += length;
    // A kind that could not join the set keeps its error in view until the next set.
    if (std::find(lateOpenFailed_.begin(), lateOpenFailed_.end(), 1) == lateOpenFailed_.end()) {
        char text[48];
        std::snprintf(text, sizeof text, "%u MB Written", static_cast<unsigned>(totalWritten_ / kMiB));
        status_.statusText = text;
    }
    status_.lastWrittenFileSize = files_.size(kind);
    if (roll) {
        closeRecordFiles();
        startNewFiles();
    }
}

bool StorageDataProcessor::headerPending(int kind) const {
    // Writers of other threads ask too: read under the same locks as every change.
    Locks locks(const_cast<StorageDataProcessor&>(*this));
    return isValidKind(kind) && headerPending_[kind] != 0;
}

void StorageDataProcessor::clearHeaderPending(int kind) {
    Locks locks(*this);
    if (isValidKind(kind)) headerPending_[kind] = 0;
}

// ---------------------------------------------------------------------------------------------
// File sets.

void StorageDataProcessor::openRecordFiles() {
    Locks locks(*this);
    if (control_.recordCommand != RecordCommandRecord) return;
    for (int attempt = 1;; ++attempt) {
        ownWriter_.fileSetOpened();
        for (RecordWriter* w : writers_) w->fileSetOpened();
        status_.recordBaseName = baseName_;
        OpenResult failure{OpenOutcome::Opened, 0, {}};
        for (int kind = 0; kind < kOutputKindCount && failure.outcome == OpenOutcome::Opened; ++kind) {
            if (!control_.active(kind) || writerFor(kind) == nullptr || files_.isOpen(kind)) continue;
            headerPending_[kind] = 1;
            const std::string path = baseName_ + std::string(kOutputKindEndings[kind]);
            const OpenResult r = files_.open(kind, platform::toNativePath(path));
            if (r.outcome == OpenOutcome::Opened) {
                status_.outputFileName[kind] = path;
            } else {
                failure = r;
            }
        }
        if (failure.outcome == OpenOutcome::NameTaken) {
            closeRecordFiles();
            const std::string next = naming::nextTakenName(baseName_, control_.dashNaming != 0);
            if (attempt < kMaxNameAttempts && next != baseName_) {
                baseName_ = next;
                controlSeen_ = -1;
                continue;
            }
            // The names keep being taken (or cannot change any more): give up with an error.
            failure = OpenResult{OpenOutcome::Failed, EEXIST, "Record Error"};
        }
        if (failure.outcome == OpenOutcome::Failed) {
            status_.statusText = std::string(failure.text);
            closeRecordFiles();
            setRecordState(StorageStatus::kRecordError);
            updateDiskStatus();
            return;
        }
        setRecordState(StorageStatus::kRecording);
        status_.statusText.clear();
        lateOpenFailed_.fill(0);
        control_.recordFromListIndex = control_.playListIndex;
        storage_.modifyControl([](StorageControl& c) { c.recordFromListIndex = c.playListIndex; });
        updateDiskStatus();
        return;
    }
}

void StorageDataProcessor::closeRecordFiles() {
    Locks locks(*this);
    files_.closeAll();
    lateOpenFailed_.fill(0);
    updateDiskStatus();
}

void StorageDataProcessor::startRecording() {
    Locks locks(*this);
    if (control_.recordCommand != RecordCommandRecord || status_.recordState != StorageStatus::kRecordStopped) return;
    std::string name;
    if (!control_.recordFileName.empty()) {
        name = control_.recordFileName;
    } else if (matchedNameUsable()) {
        name = naming::matchedName(control_.playList[control_.playListIndex]);
    } else {
        name = newStampName();
    }
    control_.currentRecordName = name;
    storage_.modifyControl([&name](StorageControl& c) { c.currentRecordName = name; });
    baseName_ = naming::joinBase(control_.recordDir, name);
    controlSeen_ = -1;
    totalWritten_ = 0;
    openRecordFiles();
}

void StorageDataProcessor::startNewFiles() {
    Locks locks(*this);
    if (control_.recordCommand != RecordCommandRecord) return;
    if (files_.anyOpen()) closeRecordFiles();
    std::string next;
    if (control_.recordFileName.empty()) {
        if (matchedNameUsable()) {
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
    controlSeen_ = -1;
    openRecordFiles();
}

void StorageDataProcessor::applyControlChanges() {
    Locks locks(*this);
    const int32_t count = storage_.changeCount();
    if (count == controlSeen_) return;
    control_ = storage_.getStorageControl();
    if (control_.recordCommand != lastRecordCommand_) {
        lastRecordCommand_ = control_.recordCommand;
        closeRecordFiles();
        setRecordState(StorageStatus::kRecordStopped);
        status_.recordBaseName.clear();
        ownWriter_.recordingIdle();
        for (RecordWriter* w : writers_) w->recordingIdle();
        startRecording();
    }
    controlSeen_ = count;
    updateDiskStatus();
}

void StorageDataProcessor::updateDiskStatus() {
    Locks locks(*this);
    if (control_.recordDir.empty()) control_.recordDir = kDefaultDataFolder;
    status_.freeDiskSpace = freeDiskBytes(platform::toNativePath(control_.recordDir));
    // The playback fields belong to the player, which publishes them itself.
    const StorageStatus published = storage_.getStorageStatus();
    status_.playbackState = published.playbackState;
    status_.playbackFileName = published.playbackFileName;
    status_.playbackBytesRead = published.playbackBytesRead;
    status_.playbackFileSize = published.playbackFileSize;
    storage_.setStorageStatus(status_);
}

void StorageDataProcessor::stop() {
    Locks locks(*this);
    closeRecordFiles();
    storage_.modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackStop;
        c.recordCommand = RecordCommandStop;
    });
    control_.playbackCommand = PlaybackStop;
    control_.recordCommand = RecordCommandStop;
    lastRecordCommand_ = RecordCommandStop;
    setRecordState(StorageStatus::kRecordStopped);
    updateDiskStatus();
}

}  // namespace qv
