#include "recording/processor/StorageDataProcessor.h"

#include <algorithm>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/bus/DisplayBusMarks.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/FreeDiskSpace.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"
#include "platform/NativePath.h"
#include "recording/processor/RecordingContext.h"

namespace qv {

namespace {

bool madeHere(int32_t source, uint8_t subsystem) { return RecorderIntake::madeHere(source, subsystem); }

}  // namespace

StorageDataProcessor::StorageDataProcessor(StorageIF& storage, MessageProcessor& displayBus,
                                           const RecordingContext& context, PendingFlush::Sync sync)
    : StorageDataProcessor(storage, displayBus, context, RecorderOptions{.sync = std::move(sync)}) {}

StorageDataProcessor::StorageDataProcessor(StorageIF& storage, MessageProcessor& displayBus,
                                           const RecordingContext& context, RecorderOptions options)
    : storage_(storage),
      displayBus_(displayBus),
      context_(context),
      threading_(options.threading),
      flusher_(std::move(options.sync)),
      queue_(options.queueBytes),
      intake_(storage, queue_) {
    if (options.writeGate) writer_.setWriteGate(std::move(options.writeGate));
    if (threading_ == RecorderOptions::Threading::Own) thread_ = platform::startNamedThread("RECORDER", [this] { run(); });
    // Taker unless the bus has one; set before the first pass can come.
    taker_.store(true);
    if (!displayBus_.addObserver(this, ObserverRole::Taker)) {
        taker_.store(false);
        displayBus_.addObserver(this);
    }
}

StorageDataProcessor::~StorageDataProcessor() {
    displayBus_.removeObserver(this);
    if (thread_.joinable()) {
        queue_.push(RecorderQueue::Item{.kind = RecorderQueue::Item::Kind::End});
        thread_.join();
    }
}

void StorageDataProcessor::process(const SonarMessage* message, int32_t source, int32_t extra) {
    // Recording service starts with the first control record in force.
    if (!storage_.controlSet()) return;
    intake_.control();
    if (message == nullptr) {
        intake_.idle();
        return;
    }
    // A bus with another taker: the recorder keeps a copy.
    if (!taker_.load()) {
        if (SonarMessagePtr copy = copyMessage(*message)) intake_.message(std::move(copy), source, extra);
        else intake_.leftOut(*message, source);
    }
}

void StorageDataProcessor::takeOver(SonarMessagePtr message, int32_t source, int32_t extra) {
    if (!message || !storage_.controlSet()) return;
    intake_.message(std::move(message), source, extra);
}

void StorageDataProcessor::run() {
    for (;;) {
        RecorderQueue::Item item = queue_.pop();
        if (!handle(item)) return;
        intake_.wrote(queue_.empty());
    }
}

size_t StorageDataProcessor::runQueued() {
    size_t count = 0;
    RecorderQueue::Item item;
    while (queue_.tryPop(item)) {
        ++count;
        if (!handle(item)) break;
        intake_.wrote(queue_.empty());
    }
    return count;
}

bool StorageDataProcessor::handle(RecorderQueue::Item& item) {
    using Kind = RecorderQueue::Item::Kind;
    switch (item.kind) {
    case Kind::Message: {
        if (leftAtExit(*item.message, item.source)) return true;
        // Shared from here on: the records held back from it keep it until they are written.
        current_ = std::shared_ptr<const SonarMessage>(std::move(item.message));
        currentStartRecords_ = std::move(item.startRecords);
        const int64_t begun = platform::clock().monotonicMs();
        if (begun - item.queuedAtMs > peakWaitMs_.load()) peakWaitMs_.store(begun - item.queuedAtMs);
        const bool begunStopping = stopping_.load();
        recordStep(current_.get(), item.source, item.extra);
        current_.reset();
        currentStartRecords_.reset();
        // A write begun before the stop (a disk frozen for a while) that then went through is
        // progress: the exit goes on.
        lastStepMs_ = begunStopping ? std::max<int64_t>(0, platform::clock().monotonicMs() - begun) : 0;
        // The Disk page follows what the files hold while the disk is behind, when no idle
        // pass comes.
        tickDiskStatus();
        return true;
    }
    case Kind::Control:
        pendingControl_ = std::move(item.control);
        pendingTurn_ = item.recordTurn;
        if (!openPair_) applyControlChanges();
        return true;
    case Kind::Idle:
        intake_.idleTaken();
        recordStep(nullptr, MessageSourceIdle, 0);
        return true;
    case Kind::End:
        if (item.stopWriter) {
            FileSetEffects effects = writer_.stop();
            settleHeldPings();
            control_.playbackCommand = PlaybackStop;
            control_.recordCommand = RecordCommandStop;
            carryOut(effects);
        }
        return false;
    }
    return true;
}

bool StorageDataProcessor::leftAtExit(const SonarMessage& message, int32_t source) {
    // Once the bus has stopped the disk has while it makes progress. When the last message
    // written since took it longer than kStopDrainMs (it stalls), only the rest of each ping begun is written (every kind ends on a whole ping) and
    // the pings not begun stay in the queue, counted.
    const uint8_t subsystem = message.header.subsystem;
    const bool starts = exitTally_.startsPing(message);
    const bool stalled = stopping_.load() && lastStepMs_ > kStopDrainMs;
    uint32_t ping = 0;
    const bool isPing = PingTally::pingNumber(message, ping);
    if (starts) writing_[subsystem] = !stalled;
    if (isPing ? writing_[subsystem] : !stalled) return false;
    pingTally_.startsPing(message);
    if (starts && !madeHere(source, subsystem)) intake_.countNotWrittenAtExit(subsystem);
    return true;
}

bool StorageDataProcessor::moreComing() const { return !queue_.empty() || displayBus_.queueLength() != 0; }

void StorageDataProcessor::step(const SonarMessage* message, int32_t source, int32_t extra) {
    if (!storage_.controlSet()) return;
    if (storage_.changeCount() != controlSeen_) pendingControl_ = std::make_shared<ControlInForce>(storage_.controlInForce());
    // Without the queue the message's place is now.
    if (startSource_ != nullptr && message != nullptr) {
        currentStartRecords_ = startSource_->current(pendingControl_ ? pendingControl_->control : control_);
    }
    recordStep(message, source, extra);
    currentStartRecords_.reset();
}

void StorageDataProcessor::recordStep(const SonarMessage* message, int32_t source, int32_t extra) {
    // A new control record (a stop, another set of kinds) is taken up only where no completed
    // pair is open: the starboard side goes where its port side went, and whatever comes
    // between them (an idle pass, another producer's message) leaves the record in force.
    const bool endsPair = message != nullptr && endsOpenPair(*message, extra);
    if (!openPair_) applyControlChanges();
    if (message != nullptr) {
        handleMessage(*message, source, extra);
        if (endsPair) {
            openPair_.reset();
            applyControlChanges();
        } else if (extra == DisplayBusPairPort) {
            openPair(*message);
        }
        writeHeldWhenIdle();
        return;
    }
    writeHeldWhenIdle();
    tickDiskStatus();
}

void StorageDataProcessor::tickDiskStatus() {
    const int64_t now = platform::clock().monotonicMs();
    if (now < lastStatusTick_ || now - lastStatusTick_ > kDiskStatusIntervalMs) {
        updateDiskStatus();
        lastStatusTick_ = now;
    }
}

bool StorageDataProcessor::endsOpenPair(const SonarMessage& message, int32_t mark) {
    if (!openPair_ || message.header.subsystem != openPair_->subsystem) return false;
    uint32_t ping = 0;
    if (mark == DisplayBusPairStarboard && PingTally::pingNumber(message, ping) && ping == openPair_->ping) return true;
    // Another message of the pair's subsystem: its starboard side is not coming (the display
    // processing posts it right after the port side, before anything else of the subsystem).
    openPair_.reset();
    return false;
}

void StorageDataProcessor::openPair(const SonarMessage& port) {
    uint32_t ping = 0;
    if (PingTally::pingNumber(port, ping)) openPair_ = OpenPair{port.header.subsystem, ping};
}

void StorageDataProcessor::applyControlChanges() {
    // The record in force where the bus saw it.
    if (!pendingControl_ || pendingControl_->changeCount == controlSeen_) return;
    controlSeen_ = pendingControl_->changeCount;
    control_ = pendingControl_->control;
    FileSetEffects effects = writer_.applyControl(control_, namingFacts());
    settleHeldPings();
    if (pendingTurn_ != turnApplied_) {
        // The record command changed here: its state is said now.
        turnApplied_ = pendingTurn_;
        effects.statusChanged = true;
    }
    if (effects.recordingRestarted) {
        router_.recordingIdle();
        if (MarkedRecordRouter* const marked = markedRouter_.load(std::memory_order_acquire)) marked->recordingIdle();
    }
    carryOut(effects);
}

void StorageDataProcessor::writeHeldWhenIdle() {
    if (!writer_.holdsRecords() || moreComing()) return;
    FileSetEffects effects = writer_.writeHeld();
    settleHeldPings();
    carryOut(effects);
}

void StorageDataProcessor::settleHeldPings() {
    // The pings a failed write took out of the files (every file cut back to the last ping
    // whole in all of them, held records lost with it) count as lost with it.
    const FileSetWriter::PingsCut cut = writer_.pingsCut();
    pingsRecorded_.fetch_sub(cut.sonar - cutSeen_.sonar);
    pingsLostToRecordError_.fetch_add(cut.sonar - cutSeen_.sonar);
    madeRecorded_.fetch_sub(cut.made - cutSeen_.made);
    cutSeen_ = cut;
}

void StorageDataProcessor::handleMessage(const SonarMessage& message, int32_t source, int32_t mark) {
    const bool recording = writer_.recording();
    everRecorded_ = everRecorded_ || recording;
    const uint8_t subsystem = message.header.subsystem;
    const bool made = madeHere(source, subsystem);
    const bool newPing = pingTally_.startsPing(message);
    const bool newSonarPing = newPing && !made;
    RoutePlan plan = router_.route(message, source, control_, context_, recording);
    // What the display processing marked goes to the kinds that take it in the same batch;
    // a pair's first side is taken now and written with its second.
    MarkedRecordRouter* const marked = markedRouter_.load(std::memory_order_acquire);
    const bool markTaken = recording && mark != DisplayBusUnmarked && marked != nullptr &&
                           marked->route(message, mark, writer_.recordingKinds(), plan);
    const bool taken = plan.count != 0 || markTaken;
    if (newSonarPing) {
        if (!recording && writer_.recordError()) pingsLostToRecordError_.fetch_add(1);
        else if (!recording) (everRecorded_ ? pingsAfterRecording_ : pingsBeforeRecording_).fetch_add(1);
        else if (!taken) (isElementSubsystem(subsystem) ? elementsNotTaken_ : pingsNotTaken_).fetch_add(1);
    }
    // The ping whose write failed (a full disk) is the first one lost to the error; one the
    // failure took out of the files again counts as lost with it (settleHeldPings).
    auto countTaken = [&] {
        if (newSonarPing && recording && taken) {
            (writer_.recordError() ? pingsLostToRecordError_ : pingsRecorded_).fetch_add(1);
        } else if (newPing && made && recording && taken && !writer_.recordError()) {
            madeRecorded_.fetch_add(1);
        }
    };
    if (plan.empty()) {
        countTaken();
        return;
    }
    SonarMessagePtr parameters;
    writeProcessingParameters(plan, parameters);
    std::shared_ptr<const StartRecordSet> startRecords;
    if (plan.touchesOwnFormat()) startRecords = startRecordsForWrite();
    // While more messages are on their way, their records may reach the files together.
    RecordFileSet::Loan lent;
    if (current_.get() == &message) lent = RecordFileSet::Loan{current_, message.wireBytes()};
    FileSetEffects effects = writer_.write(plan.routed(), std::move(startRecords), namingFacts(), plan.newFileSet,
                                           moreComing(), std::move(lent), BatchPing{.starts = newPing, .made = made});
    settleHeldPings();
    countTaken();
    carryOut(effects);
}

void StorageDataProcessor::writeProcessingParameters(RoutePlan& plan, SonarMessagePtr& record) {
    if (plan.parametersKind < 0 || startSource_ == nullptr) return;
    // A record that cannot be had is skipped; the next result brings the next one.
    record = startSource_->processingParameters();
    if (record) plan.add(RoutedRecord{plan.parametersKind, record->header, record->body(), false, {}});
}

std::shared_ptr<const StartRecordSet> StorageDataProcessor::startRecordsForWrite() const {
    if (startSource_ == nullptr || !currentStartRecords_) return currentStartRecords_;
    if (!currentStartRecords_->bathyKnown || !writer_.arrayRecordsOwed()) return currentStartRecords_;
    auto withArrays = std::make_shared<StartRecordSet>(*currentStartRecords_);
    startSource_->readArrayRecords(*withArrays, control_.playListIndex);
    return withArrays;
}

NamingFacts StorageDataProcessor::namingFacts() const {
    NamingFacts facts;
    // Asked only where a name may come from the played file.
    if (control_.matchNames != 0 && control_.playbackCommand == PlaybackPlay && control_.recordFileName.empty()) {
        facts.livePinging = context_.subsystemPings(1) || context_.subsystemPings(2);
    }
    return facts;
}

void StorageDataProcessor::carryOut(FileSetEffects& effects) {
    if (effects.changesControl()) {
        storage_.modifyControl([&effects](StorageControl& c) {
            if (effects.clearNewFileRequest) c.newFileRequest = 0;
            if (effects.recordFromPlayListIndex) c.recordFromListIndex = c.playListIndex;
            if (effects.currentRecordName) c.currentRecordName = *effects.currentRecordName;
            if (effects.stopCommands) {
                c.playbackCommand = PlaybackStop;
                c.recordCommand = RecordCommandStop;
            }
            for (const EncodedRecords::ControlChange& change : effects.writerChanges) change(c);
        });
    }
    if (effects.statusChanged) updateDiskStatus();
    flusher_.hand(std::move(effects.flushes));
}

void StorageDataProcessor::updateDiskStatus() {
    const FileSetWriter::StatusSnapshot snapshot = writer_.statusSnapshot();
    const int64_t freeSpace = freeDiskBytes(platform::toNativePath(snapshot.recordDir));
    const StorageStatus& s = snapshot.status;
    intake_.writerState(s.recordState);
    intake_.controlApplied(turnApplied_);
    if (!snapshot.lastSetFiles.empty()) {
        lastRecordFiles_.modify([&](std::string& last) { last = snapshot.lastSetFiles; });
    }
    // The playback fields belong to the player, which publishes them itself.
    storage_.modifyStatus([&](StorageStatus& status) {
        status.recordBaseName = s.recordBaseName;
        status.outputFileName = s.outputFileName;
        status.statusText = s.statusText;
        status.freeDiskSpace = freeSpace;
        status.lastWrittenFileSize = s.lastWrittenFileSize;
        status.outputFileSize = s.outputFileSize;
        // The writer's state, or the stream's place where the writer has not reached it.
        intake_.composeRecordState(status);
    });
}

StorageDataProcessor::PingCounts StorageDataProcessor::pingCounts() const {
    RecorderIntake::Counts left = intake_.counts();
    return PingCounts{pingsRecorded_.load(),
                      pingsBeforeRecording_.load() + left.stoppedBefore,
                      pingsAfterRecording_.load() + left.stoppedAfter,
                      pingsNotTaken_.load(),
                      pingsLostToRecordError_.load(),
                      elementsNotTaken_.load(),
                      madeRecorded_.load(),
                      left.diskBehind,
                      std::move(left.bySubsystem),
                      left.notWrittenAtExit,
                      queue_.peakBytes(),
                      peakWaitMs_.load()};
}

std::string StorageDataProcessor::lastRecordFiles() const { return lastRecordFiles_.read(); }

void StorageDataProcessor::stop() {
    // What the queue holds is written while the disk makes progress; then the files close.
    stopping_.store(true);
    queue_.push(RecorderQueue::Item{.kind = RecorderQueue::Item::Kind::End, .stopWriter = true});
    if (thread_.joinable()) thread_.join();
    else runQueued();
}

}  // namespace qv
