#pragma once
// The recorder: an observer of the displayBus that, while recording is commanded, writes each
// message of the live or played-back stream into the open files of the kinds that take it,
// opens and closes the file sets, starts a new set at the size limit or on request, and keeps
// the StorageStatus up to date (sizes, free disk space, states, error texts).
//
// Failures never stop the bus: an open or write error sets the record state to error, keeps
// what was written (whole records only) and closes the set; nothing more is written until the
// record command changes.
//
// Locks: every operation takes the StorageIF lock and then the recorder's own; both are
// recursive, so operations call each other freely. The writers of other threads (XTF) go
// through the same locks, so a record set they write is never interleaved with the bus's.
//
// Lifetime: the wiring constructs it with the storage object and the displayBus; it becomes
// the storage's recorder and an observer of the bus at once, and starts its service with the
// first StorageControl set (StorageIF::setStorageControl calls init). The destructor leaves the
// bus (waiting for a pass in progress) and the storage and closes its files.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/bus/MessageObserver.h"
#include "recording/processor/OwnFormatWriter.h"
#include "recording/processor/RecordFileSet.h"
#include "recording/processor/RecordSink.h"
#include "recording/processor/RecordWriter.h"
#include "core/settings/StorageIF.h"

namespace qv {

class MessageProcessor;
class RecordingContext;

class StorageDataProcessor final : public MessageObserver, public RecordSink, public StorageRecorder {
public:
    static constexpr int64_t kFlushIntervalBytes = 5'000'000;
    static constexpr int64_t kDiskStatusIntervalMs = 2'000;
    static constexpr int64_t kMiB = 1'048'576;
    // A set whose names keep being taken gives up after this many names.
    static constexpr int kMaxNameAttempts = 100;

    // The context must outlive the recorder.
    StorageDataProcessor(StorageIF& storage, MessageProcessor& displayBus, const RecordingContext& context);
    ~StorageDataProcessor() override;
    StorageDataProcessor(const StorageDataProcessor&) = delete;
    StorageDataProcessor& operator=(const StorageDataProcessor&) = delete;

    // Wiring, before the bus runs. Not owned.
    // Registers a writer for the kinds it writes (XTF, SEG-Y). The own-format writer is built in.
    void addWriter(RecordWriter* writer);
    void setStartRecordWriter(StartRecordWriter* writer);

    // StorageRecorder: once, starts the service and publishes the disk status.
    void init() override;
    bool initialised() const { return initialised_.load(); }

    // MessageObserver.
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    void stop() override;

    // RecordSink.
    void writeRecord(std::span<const uint8_t> data, int kind, bool mayRoll) override;
    void writeRecord(std::span<const uint8_t> head, std::span<const uint8_t> body, int kind,
                     bool mayRoll) override;
    bool rollAllowed() const override { return rollAllowed_; }
    void startNewFiles() override;
    bool headerPending(int kind) const override;
    void clearHeaderPending(int kind) override;

    void openRecordFiles();
    void closeRecordFiles();
    void startRecording();
    void applyControlChanges();
    void updateDiskStatus();

    // The base name of the current set (Windows text).
    std::string baseName();

private:
    class Locks;

    void handleMessage(const SonarMessage& message, int32_t source);
    void recordPlain(RecordedMessage& rec);
    void recordBathymetric(RecordedMessage& rec);
    void writeTo(const RecordedMessage& rec, int kind);
    bool anySubsystemPings() const;
    bool matchedNameUsable() const;
    std::string newStampName() const;
    RecordWriter* writerFor(int kind) const;
    void writeParts(std::span<const std::span<const uint8_t>> parts, int64_t length, int kind, bool mayRoll);
    void setRecordState(int32_t state);

    StorageIF& storage_;
    MessageProcessor& displayBus_;
    const RecordingContext& context_;
    OwnFormatWriter ownWriter_;
    std::vector<RecordWriter*> writers_;

    std::recursive_mutex memberLock_;
    // Guarded by the StorageIF lock and memberLock_ together.
    StorageControl control_;
    StorageStatus status_;
    std::string baseName_;
    RecordFileSet files_;
    std::array<uint8_t, kOutputKindCount> headerPending_{};
    // Kinds that could not join a running set late; they wait for the next set.
    std::array<uint8_t, kOutputKindCount> lateOpenFailed_{};
    int64_t totalWritten_ = 0;
    bool rollAllowed_ = true;
    int32_t controlSeen_ = -1;
    int32_t lastRecordCommand_ = -1;
    int64_t lastStatusTick_ = 0;
    std::atomic<bool> initialised_{false};
};

}  // namespace qv
