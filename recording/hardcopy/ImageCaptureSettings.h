#pragma once
// JPEG image capture of the processed waterfall: up to six capture channels (one per display
// channel), each written as greyscale strips 1728 pixels wide. The display processing hands
// every processed ping of a channel whose capture is on to the worker, which formats it into
// a line with the channel's own PrintFormating, gathers the lines of the current file, and
// writes them as one JPEG whenever the channel has covered "UnitsPerNewFile" metres of track,
// has gathered 2200 lines (or, in any mode, 65,535: the most a JPEG can hold), or is switched
// off or changed. The first line is the top row of the picture. Settings: "ImageCapture0" to
// "ImageCapture5".
//
// Threads: the user-interface thread edits the channel records and applies them; the display
// processing's bus worker queues lines and, when one is refused, switches that channel off;
// the worker reads the handed-over slots and reports status and file names. Everything shared
// is guarded by one lock; the worker formats lines and writes files cut by distance or line
// count without it. The capture worker changes a display channel record never while
// holding its own.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config/Subsystem.h"
#include "display/processing/ProcessingServices.h"
#include "recording/hardcopy/HardCopyFormat.h"
#include "recording/hardcopy/PrintFormating.h"
#include "recording/services/HardCopyLineQueue.h"

namespace qv {

class COkarn2App;
class DisplaySettings;
class GeneralSettings;
class ProgramClock;

class ImageCaptureSettings final : public config::Subsystem, public CaptureControl, public HardCopySink {
public:
    static constexpr int kChannels = 6;
    static constexpr int kLineBytes = 1728;
    static constexpr size_t kLinesPerFile = 2200;
    static constexpr size_t kMostLinesPerFile = 65535;  // the tallest picture a JPEG holds
    static constexpr int kWaitMs = 100;
    static constexpr int kQuality = 60;
    static constexpr int kFolderMissing = -101;
    static constexpr int kBufferError = -100;
    static constexpr int kJpegError = -1;

    ImageCaptureSettings(COkarn2App& app, DisplaySettings& store, GeneralSettings& general, ProgramClock& clock);
    ~ImageCaptureSettings() override;
    ImageCaptureSettings(const ImageCaptureSettings&) = delete;
    ImageCaptureSettings& operator=(const ImageCaptureSettings&) = delete;

    // config::Subsystem.
    void loadSettings() override;
    void saveSettings() override;
    void start() override;
    void stop() override;

    // The channel's edited record handed to the worker: the format only (the file goes on),
    // or the whole state (the file so far is written; a new one starts when Enabled).
    void applyChannelFormat(int channel);
    void applyChannelState(int channel);
    ImageCaptureChannelSettings edited(int channel) const;
    template <class Fn>
    void modifyEdited(int channel, Fn&& fn) {
        if (channel < 0 || channel >= kChannels) return;
        std::lock_guard lock(mutex_);
        fn(edited_[static_cast<size_t>(channel)]);
    }
    // "Image Capture On" as the pages switch it: the channel's Enabled, its state applied,
    // and the display channel's capture flag set alike under the store's lock.
    void switchCapture(int channel, bool on);

    // 0 good, -101 folder missing, -100 buffer error, other negative: JPEG error; -1 for a
    // channel outside 0..5.
    int getStatus(int channel) const;
    // The name the channel's next file gets; empty when capture is off.
    std::string getFileName(int channel) const;

    // HardCopySink: never waits; a record the queue cannot take is freed and -1 returned.
    int queueLine(std::unique_ptr<HardCopyLineRecord> record, bool wait) override;
    // CaptureControl.
    int32_t replicationCount(int channel) override;
    void deactivate(int channel) override;

    // The first free name of base folder\name with the channel's suffix: "<name><suffix>.jpg",
    // then "<name>001<suffix>.jpg" ...; an empty name is the UTC date and time of the program
    // clock. Empty when all 1000 are taken. Windows text.
    std::string makeFileName(int channel, const std::string& folder, const std::string& name) const;
    // The lines (kLineBytes each, first on top) as a baseline greyscale JPEG of quality 60:
    // 0 written (or nothing to write), negative on failure.
    static int writeJpeg(const std::string& name, const std::vector<uint8_t>& lines);
    // Whether a folder (Windows text) exists.
    static bool folderExists(const std::string& folder);
    static const char* suffix(int channel);
    static int subsystemCode(int channel);

    // The most lines of one file (tests make it small); set before start.
    void setMostLinesPerFile(size_t lines) { mostLines_ = std::clamp<size_t>(lines, 1, kMostLinesPerFile); }

    bool running() const { return worker_.joinable(); }
    uint64_t recordsTaken() const { return recordsTaken_.load(); }
    uint64_t filesWritten() const { return filesWritten_.load(); }
    const HardCopyLineQueue& queue() const { return queue_; }

private:
    struct ChannelState {
        ImageCaptureChannelSettings settings;
        bool fileOpen = false;
        std::vector<uint8_t> lines;  // kLineBytes per line, in arrival order
        double lastTime = -1;
        double distance = 0;
    };
    void run();
    // The scan of the six hand-over slots, under the lock; false when stopping.
    bool scanSlots();
    void take(const HardCopyLineRecord& record);
    // Writes the file so far and closes it; returns the write's result.
    int finish(ChannelState& state, int channel);
    // Adds a line; returns the result of a file finished by it (0 otherwise) and whether a
    // new file started.
    int addLine(ChannelState& state, int channel, std::span<const uint8_t> line, double t, double v, bool& newFile);

    COkarn2App& app_;
    DisplaySettings& store_;
    GeneralSettings& general_;
    ProgramClock& clock_;
    HardCopyLineQueue queue_{HardCopyLineQueue::kImageCapture};

    mutable std::mutex mutex_;
    bool stopRequested_ = false;
    std::array<ImageCaptureChannelUpdate, kChannels> channels_{};
    std::array<int, kChannels> status_{};
    std::array<std::string, kChannels> currentFileName_{};
    std::array<ImageCaptureChannelSettings, kChannels> edited_{};

    // The worker's own.
    std::vector<std::unique_ptr<PrintFormating>> formatters_;
    std::array<ChannelState, kChannels> states_{};
    std::vector<uint8_t> buffer_;

    size_t mostLines_ = kMostLinesPerFile;
    std::atomic<uint64_t> recordsTaken_{0};
    std::atomic<uint64_t> filesWritten_{0};
    std::thread worker_;
};

}  // namespace qv
