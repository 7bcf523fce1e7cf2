#pragma once
// Playback: feeds a recorded own-format or SEG-Y file back into the program as if the sonar
// sent it (an XTF file opens and plays nothing).
// Every message read is posted on the sonarInputBus with MessageSourcePlayback, so that the
// navigation merge, display processing and, downstream, the recorder see the stream as it was
// acquired. At every open a BathyResetMessage naming the file goes first.
//
// It runs on the displayBus worker as an observer of that bus: every pass first takes the
// operator's playback commands (StorageControl, through StorageIF), and the idle passes read
// the file, paced at kRateFactor x playbackSpeed messages a second (at most kMaxPerPass in one
// pass), and only while the sonarInputBus holds less than a quarter of its capacity.
//
// Status goes to StorageStatus (playbackState, playbackFileName, playbackBytesRead,
// playbackFileSize, playbackBytesSkipped). States: 5 idle (live data), 1 playing, 2 ended, 3 error.
// A playback that ends or fails is stopped here (the stop command stored), at once and with
// no window involved; the ended or error state stays until the next command.
//
// Threads: one thread drives it at a time (the displayBus worker through process and stop, a
// test through the step functions); the state and the byte count are read from any thread.
// It holds no lock of its own, so nothing it calls (the storage object, the sonarInputBus, the
// navigation settings, the neighbours' stores) runs under one; the wiring takes it off the bus
// before it goes.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "core/bus/MessageObserver.h"
#include "recording/playback/OkdStreamReader.h"
#include "recording/playback/PlaybackSource.h"
#include "recording/playback/SegyStreamReader.h"
#include "recording/startrecords/RecordingNeighbours.h"
#include "core/settings/StorageControl.h"

namespace qv {

class MessageProcessor;
class StorageIF;

class PlaybackProcessor final : public MessageObserver {
public:
    static constexpr double kRateFactor = 0.6;
    static constexpr int kMaxPerPass = 600;
    // A longer gap between pacing passes (the bus was busy) starts the pacing over rather
    // than catching up.
    static constexpr int64_t kPacingGapMs = 5000;
    // The pause between two files of a play list (SEG-Y files: five seconds).
    static constexpr int64_t kBetweenFilesMs = 1000;
    static constexpr int64_t kBetweenSegyFilesMs = 5000;
    static constexpr uint32_t kAllFileStartMarks = 0x0FFFFFFF;
    static constexpr uint32_t kMinPingSamples = 100;

    enum ReaderKind : int { ReaderOwnFormat = 0, ReaderXtf = 1, ReaderSegy = 3 };

    // Neighbours the wiring plugs in; each may be null (no bathymetry state: a system without
    // bathymetry, whose array records in a file are passed on but not stored).
    struct Neighbours {
        SystemInfoRecords* systemInfo = nullptr;
        BathyRecordsState* bathy = nullptr;
        NavSettingsAccess* navigation = nullptr;
        // Whether the recorder takes more played data now (none: always). The file waits for
        // the disk here, so the live stream beside it never does.
        std::function<bool()> recorderRoom;
    };

    PlaybackProcessor(StorageIF& storage, MessageProcessor& sonarInputBus, Neighbours neighbours);
    ~PlaybackProcessor() override;
    PlaybackProcessor(const PlaybackProcessor&) = delete;
    PlaybackProcessor& operator=(const PlaybackProcessor&) = delete;

    // MessageObserver (displayBus): the command check on every pass; pacing on idle passes.
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    // The bus stops: the file is closed and nothing more is read.
    void stop() override;

    // The steps a pass is made of, public for tests.
    void applyControlChanges();
    void idlePass();
    // Reads and posts up to the next ping; the number of messages handled, 0 when nothing can
    // be done now.
    int playbackStep();

    // Any thread.
    int32_t playbackState() const { return state_.load(); }
    int64_t bytesRead() const { return bytesRead_.load(); }

private:
    void openPlaybackFile();
    void closePlaybackFile();
    int readMessageFile(bool& isPing);
    // One trace of a SEG-Y file: 1 when one was posted, else 0.
    int readSegyFile();
    void endOfFile();
    void advancePlayList();
    void fail();
    void takeOffsets(const SonarMessage& message);
    void restoreConfiguredOffsets();
    void markFileStart(SonarMessage& message);
    // Room on the sonarInputBus: below a quarter of its capacity (a sixteenth for SEG-Y
    // traces, which are large), and room in the recorder.
    bool roomOnBus(uint32_t shift = 2) const;
    void queueForBus(SonarMessagePtr message);
    bool flushOutbox();
    void publishControl(const std::function<void(StorageControl&)>& change);
    // The end of a playback (ended or failed): the stop stored (with `also`'s change, in the
    // same step), the state set.
    void settle(int32_t state, const std::function<void(StorageControl&)>& also = {});
    void setState(int32_t state);
    void publishStatus();

    StorageIF& storage_;
    MessageProcessor& bus_;
    Neighbours neighbours_;

    // The driving thread's own.
    StorageControl control_;
    int32_t controlSeen_ = -1;
    int32_t lastCommand_ = -1;
    int32_t lastPlaying_ = 0;
    PlaybackFile file_;
    OkdStreamReader reader_;
    SegyStreamReader segy_;
    int readerKind_ = ReaderOwnFormat;
    bool readerDone_ = false;  // the file holds nothing more to post
    uint32_t fileStartMarks_ = 0;
    bool betweenFiles_ = false;
    int64_t nextFileAt_ = 0;
    bool haveLastPacingTick_ = false;
    int64_t lastPacingTick_ = 0;
    double pacingCredit_ = 0;
    bool offsetsFromFile_ = false;
    // Messages read but not yet taken by the bus: the reset of an open, or a message the bus
    // refused. Nothing more is read until they are posted, so the order stays the file's.
    std::deque<SonarMessagePtr> outbox_;
    std::string fileName_;
    int64_t fileSize_ = 0;
    int64_t bytesSkipped_ = 0;  // damaged or foreign bytes the reader passed over
    uint64_t opens_ = 0;  // every open tried
    bool statusDirty_ = true;
    bool stopped_ = false;

    std::atomic<int32_t> state_{5};
    std::atomic<int64_t> bytesRead_{0};
};

}  // namespace qv
