#pragma once
// The recorder: an observer of the displayBus that, while recording is commanded, writes each
// message of the live or played-back stream into the files of the output kinds that take it,
// and keeps the recording half of the StorageStatus up to date (names, sizes, free disk space,
// state, texts).
//
// It is made of two halves, each with the state of one thread. The intake (RecorderIntake)
// runs on the displayBus worker: it hands the stream, and each new control record in force at
// its place in the stream, into the recorder's queue (RecorderQueue), holds the queue to its
// bound, counts what it leaves out and says how far behind the recording is. The writer, this
// object, runs on the recorder's own thread: it takes each control record at its place, hands
// each message's records to the file-set writer (FileSetWriter: the files, the roll to a new
// set, the records a new file owes) as one batch, and carries out what comes back (changes of
// the control record, the status to publish, flushes to disk, which the flush thread runs)
// with no lock held. The
// router (RecordRouter) says what to write where; the format writers (RecordWriter) encode.
//
// A sonar cannot be held back, so neither the displayBus nor the sonar link waits for the
// disk: see RecorderIntake for the queue's bound, the lag said as it grows and the pings left
// out, whole, when the disk stays behind. At a disk that keeps up the queue only ever holds a
// few messages.
//
// Every kind is written on the recorder's thread, from the messages in the bus's order, and a
// control record is taken up at the place in the stream where the bus saw it: the kinds that
// take what the display processing made of the stream (the XTF pairs and traces) through the
// marks the processing puts on its posts (MarkedRecordRouter). So a stop ends every kind of the
// set at the same message. A completed pair is open from its port side to its starboard side
// (the same subsystem and ping number): a stop that comes while it is open, whatever comes
// between the sides (an idle pass, another producer's post such as the nadir gap filler's), is
// taken up after the starboard side, so no kind ends half a ping before another.
//
// Lifetime: constructed with the storage object, the displayBus and the context, it takes the
// bus's stream over at once (it is the bus's taker, or copies the messages when the bus has
// another); its passes do nothing until a control record is in force (loaded or set). When the
// bus stops, the recorder writes what its queue holds for as long as the disk makes progress;
// once a message begun after the stop took the disk longer than kStopDrainMs it writes only
// the rest of the pings it has begun (until one goes quickly again), so every kind ends on a
// whole ping, and counts the pings it leaves in the queue as not written (the disk behind).
// Then it closes its files.
// The destructor leaves the bus (waiting for a pass in progress) and ends the recorder's
// thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/messages/PingTally.h"
#include "common/sync/Guarded.h"
#include "core/bus/MessageObserver.h"
#include "core/settings/StorageIF.h"
#include "recording/processor/FileSetWriter.h"
#include "recording/processor/FlushWorker.h"
#include "recording/processor/RecorderIntake.h"
#include "recording/processor/RecordRouter.h"
#include "recording/processor/RecorderQueue.h"

namespace qv {

class MessageProcessor;
class RecordingContext;

struct RecorderOptions {
    // The bytes the recorder's queue holds (its soft bound): what the recording may be behind
    // the stream before pings go unrecorded. Chosen by the 10-minute soak at 200 MB/s on a
    // shared disk: a stall of the other writers' making put the recording 1.5 to 1.6 GiB behind
    // (8 to 9 s of the stream); 2 GiB is some 10.7 s of the 200 MB/s the live path is held to.
    // Held only while the disk is behind.
    static constexpr size_t kQueueBytes = size_t{2} << 30;
    enum class Threading {
        Own,     // the recorder's own thread writes what is queued
        Manual,  // nobody does until runQueued (a test steps the bus and the recorder by hand)
    };
    // Flushes a file to the disk (fdatasync when empty), on the recorder's flush thread.
    PendingFlush::Sync sync;
    size_t queueBytes = kQueueBytes;
    Threading threading = Threading::Own;
    // Called before every write to a file, on the recorder's thread (a test holds the disk).
    RecordFileSet::WriteGate writeGate;
};

class StorageDataProcessor final : public MessageObserver {
public:
    static constexpr int64_t kDiskStatusIntervalMs = 2'000;
    // Once the bus has stopped: how long the write of one message may take before the recorder
    // leaves what its queue still holds.
    static constexpr int64_t kStopDrainMs = 2'000;

    // The context must outlive the recorder. sync flushes a file to the disk (fdatasync when
    // empty), on the recorder's flush thread.
    StorageDataProcessor(StorageIF& storage, MessageProcessor& displayBus, const RecordingContext& context,
                         PendingFlush::Sync sync = {});
    StorageDataProcessor(StorageIF& storage, MessageProcessor& displayBus, const RecordingContext& context,
                         RecorderOptions options);
    ~StorageDataProcessor() override;
    StorageDataProcessor(const StorageDataProcessor&) = delete;
    StorageDataProcessor& operator=(const StorageDataProcessor&) = delete;

    // Wiring, before the bus runs. Not owned.
    // Registers a format writer for the kinds it writes (XTF, SEG-Y). The own format is built in.
    void addWriter(RecordWriter* writer) { writer_.addWriter(writer); }
    // The start records: those with a change count are taken at each message's place in the
    // stream (the intake), the array records as a file owes them (the writer).
    void setStartRecordSource(StartRecordSource* source) {
        startSource_ = source;
        intake_.setStartRecordSource(source);
    }
    // The route of the marked messages (the XTF kinds); none: marks are ignored. Like a writer,
    // it may also be given while the bus runs (the recorder's thread takes it up at its next
    // message).
    void setMarkedRouter(MarkedRecordRouter* router) { markedRouter_.store(router, std::memory_order_release); }
    // Test seam, before the bus runs: a disk that refuses writes (RecordFileSet::setWriteRefusal).
    void setWriteRefusal(RecordFileSet::WriteRefusal refusal) { writer_.setWriteRefusal(std::move(refusal)); }

    // MessageObserver (the displayBus worker): the stream goes into the recorder's queue.
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    void takeOver(SonarMessagePtr message, int32_t source, int32_t extra) override;
    void stop() override;

    // The recorder's step on what was queued, as its thread runs it: one message (null: an idle
    // pass) recorded now. A benchmark or a test without the bus calls it directly, on one thread.
    void step(const SonarMessage* message, int32_t source, int32_t extra);
    // Threading::Manual: runs everything queued so far on the calling thread; the count run.
    size_t runQueued();

    // Any thread: whether the playback may read more (RecorderIntake::playbackRoom).
    bool playbackRoom() const { return intake_.playbackRoom(); }
    // Any thread: the bytes the queue holds, and the most it may hold now (its hard limit).
    size_t queuedBytes() const { return queue_.bytes(); }
    size_t queueHardLimit() const { return intake_.hardLimit(); }

    // Any thread: waits until every flush to disk handed over so far has run (a benchmark times
    // a durable recording whole).
    void waitForFlushes() { flusher_.waitIdle(); }
    // Any thread: the time the flushes to disk took and the recorder's thread waited to hand
    // them over, in all (a benchmark tells where a recording at full rate waits).
    FlushWorker::Waits flushWaits() const { return flusher_.waits(); }

    // The base name of the current set (Windows text).
    std::string baseName() const { return writer_.baseName(); }
    // Any thread: while recording, bit k set when output kind k is active (0 otherwise), as
    // the recorder last took the control record in force.
    uint32_t recordingKinds() const { return writer_.recordingKinds(); }

    // The pings (PingTally) of the stream on the displayBus, by what became of them: written
    // into the set, seen before the first recording started or after the recording stopped, or
    // seen while recording but taken by no kind recorded, or lost while the recording the
    // command asks for failed (an open or a write error: a full disk, a missing folder).
    // Element pings taken by no kind recorded are counted apart from the other pings no kind
    // takes (they go to the engine). These are the pings that came through the sonarInputBus;
    // the traces the program makes itself (the nadir gap filler's, the motion-tolerant traces
    // of live element pings) are no sonar pings and are counted apart, as madeRecorded when
    // written.
    struct PingCounts {
        uint64_t recorded = 0;
        uint64_t beforeRecording = 0;
        uint64_t afterRecording = 0;
        uint64_t notTaken = 0;
        uint64_t recordError = 0;
        uint64_t elementsNotTaken = 0;
        uint64_t madeRecorded = 0;
        // Not recorded because the disk was behind (the recorder's queue was full, or it still
        // held them at exit), and the same by subsystem (those with any, in subsystem order).
        uint64_t diskBehind = 0;
        std::vector<std::pair<uint8_t, uint64_t>> diskBehindBySubsystem;
        // Of diskBehind: those the queue still held at exit, the disk making no progress.
        uint64_t notWrittenAtExit = 0;
        // How far behind the disk the recording fell at worst: the most the recorder's queue
        // held at once (bytes), and the longest a message waited in it before the writer took
        // it (ms).
        uint64_t queuePeakBytes = 0;
        int64_t queuePeakWaitMs = 0;
    };
    PingCounts pingCounts() const;
    // The last ping of each subsystem that each kind put into its files in the last recording,
    // as the file-set writer wrote it (not as counted here): a file that ends at another ping
    // than the others of its subsystem shows so. Any thread; empty before any ping was
    // recorded; kept after the recording stopped.
    using RecordingEnd = FileSetWriter::KindEnd;
    std::vector<RecordingEnd> recordingEnds() const { return writer_.recordingEnds(); }
    // Any thread: the files of the last record set written (recordFilesText), kept after the
    // recording stopped; empty before any recording.
    std::string lastRecordFiles() const;

private:
    // The recorder's thread.
    void run();
    // Once the bus has stopped: whether the message is left in the queue (counted when it
    // begins a ping).
    bool leftAtExit(const SonarMessage& message, int32_t source);
    // One item; false at the end.
    bool handle(RecorderQueue::Item& item);
    // More messages are on their way to the recorder (its queue or the bus holds some).
    bool moreComing() const;
    // The step on a message (null: an idle pass) with the control record last queued.
    void recordStep(const SonarMessage* message, int32_t source, int32_t extra);
    void applyControlChanges();
    // Whether the message is the starboard side of the open pair; a message of the pair's
    // subsystem that is not closes the pair without it.
    bool endsOpenPair(const SonarMessage& message, int32_t mark);
    void openPair(const SonarMessage& port);
    void handleMessage(const SonarMessage& message, int32_t source, int32_t mark);
    // Adds the processing-parameters record the plan asks for (a channel-0 bathymetry result);
    // the plan keeps it until written.
    void writeProcessingParameters(RoutePlan& plan, SonarMessagePtr& record);
    // The start records the message at hand is written with: those of its place in the stream,
    // with the array records read now while a file owes them.
    std::shared_ptr<const StartRecordSet> startRecordsForWrite() const;
    NamingFacts namingFacts() const;
    // Carries out what a file-set writer operation owes, with no lock held.
    void carryOut(FileSetEffects& effects);
    // Publishes the record half of the status with the free disk space.
    void updateDiskStatus();
    // updateDiskStatus when kDiskStatusIntervalMs passed since it last ran.
    void tickDiskStatus();
    // Once the bus has no more messages waiting: the records held back go into their files.
    void writeHeldWhenIdle();
    // After a writer operation on the worker: pings counted recorded that a failed write took
    // out of the files again count as lost with it.
    void settleHeldPings();

    StorageIF& storage_;
    MessageProcessor& displayBus_;
    const RecordingContext& context_;
    const RecorderOptions::Threading threading_;
    // Destroyed after the writer has closed the files: what was handed over is synced first.
    FlushWorker flusher_;
    StartRecordSource* startSource_ = nullptr;
    std::atomic<MarkedRecordRouter*> markedRouter_{nullptr};
    FileSetWriter writer_;

    RecorderQueue queue_;
    // The displayBus worker's half.
    RecorderIntake intake_;
    std::atomic<bool> taker_{false};
    // Set by stop(): from then on the recorder writes while the disk makes progress.
    std::atomic<bool> stopping_{false};

    // The recorder thread's own.
    // The message being recorded, lent to the records held back from it (RecordFileSet), and
    // the start records in force at its place in the stream.
    std::shared_ptr<const SonarMessage> current_;
    std::shared_ptr<const StartRecordSet> currentStartRecords_;
    RecordRouter router_;
    StorageControl control_;
    std::shared_ptr<const ControlInForce> pendingControl_;
    int32_t controlSeen_ = -1;
    // The intake's turn of the record command (RecorderQueue::Item::recordTurn) of the control
    // record pending, and of the one taken up.
    uint64_t pendingTurn_ = 0;
    uint64_t turnApplied_ = 0;
    int64_t lastStatusTick_ = 0;
    // The completed pair whose port side was taken and whose starboard side was not yet (the
    // display processing marks both, DisplayBusMarks.h): until it comes, no new control record
    // is taken up.
    struct OpenPair {
        uint8_t subsystem = 0;
        uint32_t ping = 0;
    };
    std::optional<OpenPair> openPair_;
    // How long the last message begun after the stop took to write (ms; 0 for one begun
    // before), and by subsystem whether the ping under
    // way is written (at exit its rest is, whatever the disk does).
    int64_t lastStepMs_ = 0;
    // The longest a message waited in the queue (written here, read by anyone).
    std::atomic<int64_t> peakWaitMs_{0};
    PingTally exitTally_;
    std::array<bool, 256> writing_{};

    // Ping counts: written by the recorder's thread, read by anyone.
    PingTally pingTally_;
    bool everRecorded_ = false;
    std::atomic<uint64_t> pingsRecorded_{0};
    std::atomic<uint64_t> pingsBeforeRecording_{0};
    std::atomic<uint64_t> pingsAfterRecording_{0};
    std::atomic<uint64_t> pingsNotTaken_{0};
    std::atomic<uint64_t> elementsNotTaken_{0};
    std::atomic<uint64_t> madeRecorded_{0};
    Guarded<std::string> lastRecordFiles_;
    std::atomic<uint64_t> pingsLostToRecordError_{0};
    // The writer's count of pings failed writes took out of the files, as far as counted here
    // (the worker's own).
    FileSetWriter::PingsCut cutSeen_;

    // Last: started once everything it uses is made, joined before any of it goes.
    std::thread thread_;
};

}  // namespace qv
