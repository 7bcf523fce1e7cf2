#include "recording/playback/PlaybackProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "platform/Clock.h"
#include "platform/NativePath.h"
#include "recording/startrecords/StartRecords.h"

namespace qv {

namespace {

constexpr int32_t kIdle = StorageStatus::kPlaybackLive;
constexpr int32_t kPlaying = StorageStatus::kPlaybackPlaying;
constexpr int32_t kEnded = StorageStatus::kPlaybackEnded;
constexpr int32_t kError = StorageStatus::kPlaybackError;

constexpr uint16_t kDiscardedType = ReflectionCoefficientMessage;  // 2071: never played back

bool isPauseLike(int32_t command) {
    return command == PlaybackPause || command == PlaybackWaitBetweenFiles || command == PlaybackAdvance;
}

bool endsWithNoCase(const std::string& name, const char* ending) {
    const size_t n = std::strlen(ending);
    return name.size() > n && strncasecmp(name.c_str() + name.size() - n, ending, n) == 0;
}

// Bytes per sample of a played ping, from the whole dataFormat word (a compressed ping,
// whose high byte is set, announces no sample bytes).
uint32_t playbackBytesPerSample(uint16_t dataFormat) {
    switch (dataFormat) {
        case 0: case 2: case 3: case 4: return 2;
        case 1: case 6: case 8: return 4;
        case 5: return 1;
        case 7: return 8;
        default: return 0;
    }
}

bool usablePing(const SonarMessage& m) {
    const SonarDataHeader* h = sonarDataHeader(m);
    if (h == nullptr) return false;
    const uint64_t samples = h->fullSampleCount();
    const uint64_t need = kSonarDataHeaderSize + samples * playbackBytesPerSample(h->dataFormat);
    return samples >= PlaybackProcessor::kMinPingSamples && m.bodySize() >= need;
}

}  // namespace

PlaybackProcessor::PlaybackProcessor(StorageIF& storage, MessageProcessor& sonarInputBus, Neighbours neighbours)
    : storage_(storage), bus_(sonarInputBus), neighbours_(neighbours) {}

PlaybackProcessor::~PlaybackProcessor() {
    closePlaybackFile();
    outbox_.clear();
}

void PlaybackProcessor::process(const SonarMessage* message, int32_t /*source*/, int32_t /*extra*/) {
    if (stopped_) return;
    applyControlChanges();
    if (message == nullptr) idlePass();
    publishStatus();
}

void PlaybackProcessor::stop() {
    stopped_ = true;
    closePlaybackFile();
    outbox_.clear();
}

// ---------------------------------------------------------------------------------------------
// Commands.

void PlaybackProcessor::applyControlChanges() {
    if (storage_.changeCount() == controlSeen_) return;
    const bool wasPaused = isPauseLike(control_.playbackCommand);
    ControlInForce inForce = storage_.controlInForce();
    StorageControl next = std::move(inForce.control);
    controlSeen_ = inForce.changeCount;
    const bool sameFile = next.playbackFile == control_.playbackFile;
    // A playback that ended or failed stopped itself and rests there, telling how it ended,
    // until the next command; a stop stored meanwhile returns it to the live data.
    const bool resting = state_.load() == kEnded || state_.load() == kError;
    const bool act = (next.playbackCommand == PlaybackPlay && !sameFile) || next.playbackCommand != lastCommand_ ||
                     next.playing != lastPlaying_ || (resting && next.playbackCommand == PlaybackStop);
    control_ = std::move(next);
    if (!act) return;
    lastCommand_ = control_.playbackCommand;
    lastPlaying_ = control_.playing;
    if (isPauseLike(control_.playbackCommand)) return;  // the file stays open where it is
    // Play after a pause resumes at the same byte; a new file name starts that file instead.
    if (control_.playbackCommand == PlaybackPlay && wasPaused && sameFile && file_.isOpen()) return;
    const bool wasOpen = file_.isOpen() || betweenFiles_;
    closePlaybackFile();
    betweenFiles_ = false;
    if (wasOpen && control_.playbackCommand != PlaybackPlay) restoreConfiguredOffsets();
    setState(kIdle);
    fileName_.clear();
    statusDirty_ = true;
    openPlaybackFile();
}

void PlaybackProcessor::publishControl(const std::function<void(StorageControl&)>& change) {
    // Our own change is no command to act on; one made by another thread meanwhile is.
    ControlInForce inForce = storage_.modifyControl(change);
    control_ = std::move(inForce.control);
    controlSeen_ = inForce.changeCount;
    lastCommand_ = control_.playbackCommand;
    lastPlaying_ = control_.playing;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing.

void PlaybackProcessor::openPlaybackFile() {
    betweenFiles_ = false;
    if (file_.isOpen() || control_.playbackCommand != PlaybackPlay || state_.load() != kIdle) return;
    const std::string path =
        control_.playbackDir.empty() ? control_.playbackFile : control_.playbackDir + "\\" + control_.playbackFile;
    reader_.restart();
    segy_.restart();
    ++opens_;
    bytesRead_.store(0);
    bytesSkipped_ = 0;
    readerDone_ = false;
    outbox_.clear();
    if (neighbours_.bathy != nullptr) neighbours_.bathy->clearSonarArrayFlags();
    if (file_.open(platform::toNativePath(path))) {
        readerKind_ = ReaderOwnFormat;
        if (endsWithNoCase(control_.playbackFile, ".sgy")) {
            readerKind_ = ReaderSegy;
        } else if (endsWithNoCase(control_.playbackFile, ".xtf")) {
            readerKind_ = ReaderXtf;
        }
        fileStartMarks_ = kAllFileStartMarks;
        fileSize_ = file_.size();
        setState(kPlaying);
    } else {
        fileSize_ = 0;
        settle(kError);
    }
    fileName_ = path;
    haveLastPacingTick_ = false;
    pacingCredit_ = 0;

    // The reset goes first, also when the open failed: what follows (or nothing) is a new stream.
    SonarMessagePtr reset = makeMessage(BathyResetMessage, kPathBodySize, CommandPlaybackStart);
    if (reset) {
        reset->header.session = SessionNone;
        reset->header.sequence = static_cast<uint8_t>(control_.playListIndex & 0xFF);
        const int index = control_.playListIndex;
        if (index >= 0 && index < kPlayListCapacity) {
            const std::string& entry = control_.playList[static_cast<size_t>(index)];
            std::memcpy(reset->body().data(), entry.data(), std::min<size_t>(entry.size(), kPathBodySize - 1));
        }
        queueForBus(std::move(reset));
        flushOutbox();
    }
    statusDirty_ = true;
}

void PlaybackProcessor::closePlaybackFile() {
    file_.close();
}

// ---------------------------------------------------------------------------------------------
// Idle pass and pacing.

void PlaybackProcessor::idlePass() {
    flushOutbox();
    const int64_t now = platform::clock().monotonicMs();
    if (betweenFiles_) {
        if (now < nextFileAt_) return;
        // Once: the next list file opens at the next pacing step.
        betweenFiles_ = false;
        publishControl([](StorageControl& c) { c.playbackCommand = PlaybackAdvance; });
    }
    const int32_t command = control_.playbackCommand;
    if (state_.load() != kPlaying || command == PlaybackPause || command == PlaybackWaitBetweenFiles ||
        control_.playbackSpeed <= 0) {
        haveLastPacingTick_ = false;
        return;
    }
    if (!haveLastPacingTick_ || now < lastPacingTick_ || now - lastPacingTick_ > kPacingGapMs) {
        lastPacingTick_ = now;
        haveLastPacingTick_ = true;
        pacingCredit_ = 0;
    }
    // The fraction a pass leaves over is kept, so slow speeds and frequent passes still give
    // the rate; what a throttled pass could not play is not caught up later.
    pacingCredit_ += static_cast<double>(now - lastPacingTick_) * control_.playbackSpeed * kRateFactor / 1000.0;
    pacingCredit_ = std::min(pacingCredit_, static_cast<double>(kMaxPerPass));
    lastPacingTick_ = now;
    const int allowed = static_cast<int>(std::floor(pacingCredit_));
    int handled = 0;
    bool starved = false;
    while (handled < allowed) {
        const int k = playbackStep();
        if (k <= 0) {
            starved = true;
            break;
        }
        handled += k;
    }
    pacingCredit_ -= handled;
    if (starved) pacingCredit_ = std::min(pacingCredit_, pacingCredit_ - std::floor(pacingCredit_));
}

int PlaybackProcessor::playbackStep() {
    if (!roomOnBus() || !flushOutbox()) return 0;
    if (control_.playbackCommand == PlaybackAdvance) {
        advancePlayList();
        if (state_.load() != kPlaying || !roomOnBus() || !flushOutbox()) return 0;
    }
    if (readerKind_ == ReaderSegy) return readSegyFile();
    if (readerKind_ != ReaderOwnFormat) return 0;  // an XTF file opens and plays nothing
    int count = 0;
    for (;;) {
        bool isPing = false;
        if (readMessageFile(isPing) <= 0) break;
        ++count;
        if (isPing) break;
    }
    return count;
}

bool PlaybackProcessor::roomOnBus(uint32_t shift) const {
    const uint32_t limit = std::max<uint32_t>(1, bus_.queueCapacity() >> shift);
    return bus_.queueLength() < limit && (!neighbours_.recorderRoom || neighbours_.recorderRoom());
}

void PlaybackProcessor::queueForBus(SonarMessagePtr message) { outbox_.push_back(std::move(message)); }

bool PlaybackProcessor::flushOutbox() {
    while (!outbox_.empty()) {
        if (!roomOnBus()) return false;
        const int r = bus_.postMessage(std::move(outbox_.front()), MessageSourcePlayback);
        if (r == kPostRefused) return false;  // kept: tried again at the next pass
        outbox_.pop_front();                   // queued, or the bus is stopping: dropped
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The own-format reader.

int PlaybackProcessor::readMessageFile(bool& isPing) {
    isPing = false;
    if (readerDone_ || !file_.isOpen()) return 0;
    if (!roomOnBus() || !flushOutbox()) return 0;

    OkdStreamReader::Result r = reader_.next(file_);
    bytesRead_.store(reader_.bytesRead());
    bytesSkipped_ = reader_.skippedBytes();
    statusDirty_ = true;
    switch (r.outcome) {
        case OkdStreamReader::Outcome::Message:
            break;
        case OkdStreamReader::Outcome::Scanning:
        case OkdStreamReader::Outcome::NoMemory:
            return 0;
        case OkdStreamReader::Outcome::End:
            endOfFile();
            return 0;
        case OkdStreamReader::Outcome::Truncated:
        case OkdStreamReader::Outcome::NoMessage:
            fail();
            return 0;
    }

    SonarMessage& m = *r.message;
    if (control_.playListMode != 0 && control_.matchNames != 0) {
        m.header.sequence = static_cast<uint8_t>(control_.playListIndex & 0xFF);
    }
    switch (m.header.type) {
        case kNavOffsetsMessageType:
            if (m.bodySize() >= kNavOffsetsBodySize) takeOffsets(m);
            break;
        case SonarDataMessage:
            if (!usablePing(m)) return 1;  // dropped; reading goes on with the next message
            isPing = true;
            break;
        case SystemInfoMessage:
            if (neighbours_.systemInfo != nullptr) neighbours_.systemInfo->storePlayback(m);
            break;
        case ArrayInfoMessage:
            if (neighbours_.bathy != nullptr && m.bodySize() >= kArrayInfoMinReplyBodySize) {
                neighbours_.bathy->takeArrayInformation(m);
            }
            break;
        case ArrayCalibrationMessage:
            if (neighbours_.bathy != nullptr && m.bodySize() >= kArrayCalibrationMinReplyBodySize) {
                neighbours_.bathy->takeArrayCalibration(m);
            }
            break;
        default:
            break;
    }
    markFileStart(m);
    if (m.header.type == kDiscardedType) return 1;
    queueForBus(std::move(r.message));
    flushOutbox();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The SEG-Y reader.

int PlaybackProcessor::readSegyFile() {
    if (readerDone_ || !file_.isOpen()) return 0;
    if (!roomOnBus(4) || !flushOutbox()) return 0;
    SegyStreamReader::Result r = segy_.next(file_, static_cast<uint8_t>(control_.playListIndex & 0xFF));
    bytesRead_.store(segy_.bytesRead());
    statusDirty_ = true;
    switch (r.outcome) {
        case SegyStreamReader::Outcome::Trace:
            break;
        case SegyStreamReader::Outcome::End:
            endOfFile();
            return 0;
        case SegyStreamReader::Outcome::BadSize:
            fail();
            return 0;
        default:
            return 0;  // nothing posted now; the next step goes on
    }
    markFileStart(*r.message);
    queueForBus(std::move(r.message));
    flushOutbox();
    return 1;
}

void PlaybackProcessor::markFileStart(SonarMessage& m) {
    if (control_.markFileStart == 0 || m.header.type != SonarDataMessage || m.header.channel > 1) return;
    // The sonar slot of the subsystem.
    const int base = m.header.subsystem == SubsystemSubBottom ? 0 : sideScanSlot(m.header.subsystem);
    if (base < 0) return;
    const int k = 2 * (2 * base + m.header.channel);
    const uint32_t both = 3u << k;
    if ((fileStartMarks_ & both) == 0) return;
    SonarDataHeader* h = sonarDataHeader(m);
    if (h == nullptr) return;
    // Mark number 0xFFFFF: the low 16 bits in markNumber, the top four in highBits.
    h->markNumber = 0xFFFF;
    h->highBits = static_cast<uint16_t>(h->highBits | 0xF000u);
    if ((fileStartMarks_ & (1u << k)) != 0) {
        fileStartMarks_ &= ~(1u << k);
    } else {
        fileStartMarks_ &= ~both;
    }
}

void PlaybackProcessor::takeOffsets(const SonarMessage& m) {
    if (neighbours_.navigation == nullptr) return;
    std::array<float, kNavOffsetCount> offsets{};
    std::memcpy(offsets.data(), m.body().data(), kNavOffsetsBodySize);
    bool replaced = false;
    neighbours_.navigation->updateSettings([&](NavSettings& s) {
        ++s.changeCount;
        s.recordedOffsets = offsets;
        if (s.keepConfiguredOffsets == 0) {
            s.activeOffsets = offsets;
            ++s.changeCount;
            replaced = true;
        }
    });
    offsetsFromFile_ = offsetsFromFile_ || replaced;
}

void PlaybackProcessor::restoreConfiguredOffsets() {
    // Only when a file put its offsets in force: the configured ones apply again.
    if (!offsetsFromFile_ || neighbours_.navigation == nullptr) return;
    offsetsFromFile_ = false;
    neighbours_.navigation->updateSettings([](NavSettings& s) {
        s.activeOffsets = s.configuredOffsets;
        ++s.changeCount;
    });
}

void PlaybackProcessor::fail() {
    if (neighbours_.systemInfo != nullptr) neighbours_.systemInfo->clearPlayback();
    closePlaybackFile();
    readerDone_ = true;
    settle(kError);
    restoreConfiguredOffsets();
}

void PlaybackProcessor::endOfFile() {
    closePlaybackFile();
    readerDone_ = true;
    if (neighbours_.systemInfo != nullptr) neighbours_.systemInfo->clearPlayback();
    if (control_.playListMode != 0) {
        if (betweenFiles_) return;
        betweenFiles_ = true;
        const int64_t pause = readerKind_ == ReaderSegy ? kBetweenSegyFilesMs : kBetweenFilesMs;
        nextFileAt_ = platform::clock().monotonicMs() + pause;
        publishControl([](StorageControl& c) { c.playbackCommand = PlaybackWaitBetweenFiles; });
        return;
    }
    if (control_.loopPlayback != 0) {
        // The same file again from its first byte, with its own reset.
        setState(kIdle);
        openPlaybackFile();
        return;
    }
    settle(kEnded);
    restoreConfiguredOffsets();
}

void PlaybackProcessor::advancePlayList() {
    const int index = control_.playListIndex + 1;
    if (index >= kPlayListCapacity || control_.playList[static_cast<size_t>(index)].empty()) {
        // The list is over. The state settles here, and a play command starts the list again
        // from its first file.
        settle(kEnded, [](StorageControl& c) {
            c.playListIndex = 0;
            c.playbackFile = c.playList[0];
        });
        closePlaybackFile();
        readerDone_ = true;
        restoreConfiguredOffsets();
        return;
    }
    publishControl([index](StorageControl& c) {
        c.playListIndex = index;
        c.playbackFile = c.playList[static_cast<size_t>(index)];
        c.playbackCommand = PlaybackPlay;
    });
    closePlaybackFile();
    setState(kIdle);
    openPlaybackFile();
}

// ---------------------------------------------------------------------------------------------
// Status.

void PlaybackProcessor::settle(int32_t state, const std::function<void(StorageControl&)>& also) {
    // The player stops the playback it ends, whether or not any window watches it: the
    // command in force no longer claims a playback (nothing else counts one, a recording may
    // start), and the state says how it ended until the next command.
    publishControl([&also](StorageControl& c) {
        c.playbackCommand = PlaybackStop;
        c.playing = 0;
        if (also) also(c);
    });
    setState(state);
}

void PlaybackProcessor::setState(int32_t state) {
    if (state_.exchange(state) != state) statusDirty_ = true;
}

void PlaybackProcessor::publishStatus() {
    if (!statusDirty_) return;
    statusDirty_ = false;
    // The recording fields belong to the recorder, which publishes them itself.
    storage_.modifyStatus([this](StorageStatus& s) {
        s.playbackState = state_.load();
        s.playbackFileName = fileName_;
        s.playbackBytesRead = bytesRead_.load();
        s.playbackFileSize = fileSize_;
        s.playbackBytesSkipped = bytesSkipped_;
        s.playbackOpens = opens_;
    });
}

}  // namespace qv
