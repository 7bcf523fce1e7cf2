/*
 * Collects the lines of several capture channels in memory and writes them as JPEG files from a
 * worker thread. The user-interface side changes edited_ and copies it into a channel's slot with
 * a change flag; the worker picks the flags up in scanSlots, formats queued records in take, lets
 * addLine decide when a file is full and has finish write it. mutex_ guards the edited settings,
 * slots, status and file names, while the line buffer, formatters and channel states belong to the
 * worker. stop waits until the files still open are written.
 */
#include "recording/hardcopy/ImageCaptureSettings.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/HardCopyTraits.h"
#include "core/clock/ProgramClock.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "platform/JpegWriter.h"
#include "platform/NamedThread.h"
#include "platform/NativePath.h"
#include "recording/processor/RecordNaming.h"

namespace qv {

namespace {

// Both tables are indexed by channel and must stay in step: channel 2 writes "L" files for code
// 20. Channels 0 and 1 share code 0, so a code alone does not name a channel.
constexpr const char* kSuffixes[ImageCaptureSettings::kChannels] = {"SB", "SB1", "L", "H", "V", "MT"};
constexpr int kCodes[ImageCaptureSettings::kChannels] = {0, 0, 20, 21, 22, 70};
constexpr double kMetresPerSecondPerKnot = 0.5144000053405762;

// Checked before any use of at(), which turns a negative number into a huge index.
bool valid(int channel) { return channel >= 0 && channel < ImageCaptureSettings::kChannels; }
size_t at(int channel) { return static_cast<size_t>(channel); }

std::string sectionOf(int channel) {
    return "ImageCapture" + std::to_string(channel);
}

}  // namespace

const char* ImageCaptureSettings::suffix(int channel) {
    return valid(channel) ? kSuffixes[channel] : "";
}

int ImageCaptureSettings::subsystemCode(int channel) {
    return valid(channel) ? kCodes[channel] : -1;
}

ImageCaptureSettings::ImageCaptureSettings(COkarn2App& app, DisplaySettings& store, GeneralSettings& general,
                                           ProgramClock& clock)
    : app_(app), store_(store), general_(general), clock_(clock) {
    for (int c = 0; c < kChannels; ++c) edited_[at(c)].format.Frequency = kCodes[c];
}

ImageCaptureSettings::~ImageCaptureSettings() {
    stop();
}

ImageCaptureChannelSettings ImageCaptureSettings::edited(int channel) const {
    if (!valid(channel)) return {};
    std::lock_guard lock(mutex_);
    return edited_[at(channel)];
}

void ImageCaptureSettings::applyChannelFormat(int channel) {
    if (!valid(channel)) return;
    std::lock_guard lock(mutex_);
    // The slot holds one set of settings, not a queue: when applied twice before the worker looks,
    // only the later settings are seen. The flag stays up until scanSlots clears it.
    channels_[at(channel)].Settings = edited_[at(channel)];
    channels_[at(channel)].FormatChanged = 1;
}

void ImageCaptureSettings::applyChannelState(int channel) {
    if (!valid(channel)) return;
    std::lock_guard lock(mutex_);
    channels_[at(channel)].Settings = edited_[at(channel)];
    channels_[at(channel)].StateChanged = 1;
}

void ImageCaptureSettings::switchCapture(int channel, bool on) {
    if (!valid(channel)) return;
    // The edited settings change first, because applyChannelState copies them into the slot.
    modifyEdited(channel, [&](ImageCaptureChannelSettings& s) { s.format.Enabled = on ? 1 : 0; });
    applyChannelState(channel);
    store_.changeChannel(channel, [on](DisplayChannelSettings& c) { c.captureEnable = on ? 1 : 0; });
}

int ImageCaptureSettings::getStatus(int channel) const {
    if (!valid(channel)) return -1;
    std::lock_guard lock(mutex_);
    return status_[at(channel)];
}

std::string ImageCaptureSettings::getFileName(int channel) const {
    if (!valid(channel)) return {};
    std::lock_guard lock(mutex_);
    return currentFileName_[at(channel)];
}

int ImageCaptureSettings::queueLine(std::unique_ptr<HardCopyLineRecord> record, bool) {
    return queue_.queueLine(std::move(record), false);
}

int32_t ImageCaptureSettings::replicationCount(int channel) {
    if (!valid(channel)) return 1;
    std::lock_guard lock(mutex_);
    return edited_[at(channel)].format.Replication;
}

void ImageCaptureSettings::deactivate(int channel) {
    switchCapture(channel, false);
}

bool ImageCaptureSettings::folderExists(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && ::stat(platform::toNativePath(folder).c_str(), &info) == 0;
}

std::string ImageCaptureSettings::makeFileName(int channel, const std::string& folder, const std::string& name) const {
    // Without a base name the program clock's date and time is used. Nothing is created here, so a
    // name shown earlier is worked out again when finish writes the file.
    const std::string stem = name.empty() ? naming::dateTimeStamp(clock_.getProgramTime().seconds) : name;
    return naming::firstFreeNumberedName(folder + "\\" + stem, std::string(suffix(channel)) + ".jpg");
}

int ImageCaptureSettings::writeJpeg(const std::string& name, const std::vector<uint8_t>& lines) {
    // No lines is a success without a file, as when capture is switched off before the first ping.
    if (lines.empty()) return 0;
    const size_t height = lines.size() / kLineBytes;
    if (height == 0 || height > kMostLinesPerFile) return kBufferError;
    if (name.empty()) return kJpegError;
    platform::JpegWriter writer;
    if (!writer.ok()) return kJpegError;
    const platform::JpegSource source{.pixels = lines.data(), .width = kLineBytes,
                                      .height = static_cast<int>(height), .components = 1};
    const platform::JpegOptions options{.quality = kQuality, .chromaSubsampling = false};
    return writer.writeImage(source, options, platform::toNativePath(name)) ? 0 : kJpegError;
}

void ImageCaptureSettings::loadSettings() {
    for (int c = 0; c < kChannels; ++c) {
        settings::ProfileSection s(app_.profile(), sectionOf(c));
        ImageCaptureChannelSettings e = edited(c);
        HardCopyFormat& f = e.format;
        e.FileName = s.readString("FileName", "");
        e.FileDirecotry = s.readString("FileDirecotry", "");
        // Each number is held to its row of the table of numeric keys.
        e.UnitsPerNewFile = s.readInt("UnitsPerNewFile", 0);
        f.InvertGray = s.readInt("InvertGray", 0);
        f.GroundRange = s.readInt("GroundRange", 0);
        s.readInt("SpeedCorrect", 0);
        f.SpeedCorrect = 0;
        f.Replication = s.readInt("Replication", 1);
        f.RemoveBanner = s.readInt("RemoveBanner", 0);
        f.DepthScaleRemoval = s.readInt("DepthScaleRemoval", 0);
        f.DepthLabelRemoval = s.readInt("DepthLabelRemoval", 0);
        f.DepthLabelBackground = s.readInt("DepthLabelBackground", 1);
        f.DepthLabelText = s.readInt("DepthLabelTextShade", 0);
        f.EventsActive = s.readInt("EventsActive", 1);
        f.Annotation = s.readInt("Annotation", 1);
        f.EventLabel = s.readInt("EventMarkNumber", 1);
        f.EventBackground = s.readInt("EventBackground", 1);
        f.AnnotationText = s.readInt("AnnotationTextShade", 0);
        // Enabled and Present are no settings: capture is off at start-up.
        modifyEdited(c, [&](ImageCaptureChannelSettings& target) {
            // These two come from the live entry at the moment of the change, not from the copy e
            // taken before the profile was read, so a switch made in between survives.
            const int32_t enabled = target.format.Enabled;
            const uint8_t present = target.Present;
            target = e;
            target.format.Enabled = enabled;
            target.Present = present;
        });
        applyChannelFormat(c);
        applyChannelState(c);
    }
    for (int c = 0; c < kChannels; ++c) {
        modifyEdited(c, [&](ImageCaptureChannelSettings& s) { s.format.Frequency = kCodes[c]; });
    }
}

void ImageCaptureSettings::saveSettings() {
    for (int c = 0; c < kChannels; ++c) {
        const ImageCaptureChannelSettings e = edited(c);
        // An absent channel is skipped, so its section of the profile keeps what it held.
        if (!e.Present) continue;
        const HardCopyFormat& f = e.format;
        settings::ProfileSection s(app_.profile(), sectionOf(c));
        s.writeString("FileName", e.FileName);
        s.writeString("FileDirecotry", e.FileDirecotry);
        // The keys must match those in loadSettings; some differ from the field names, as
        // EventMarkNumber does for EventLabel.
        const std::pair<const char*, int32_t> numbers[] = {
            {"UnitsPerNewFile", e.UnitsPerNewFile},
            {"InvertGray", f.InvertGray},
            {"GroundRange", f.GroundRange},
            {"SpeedCorrect", f.SpeedCorrect},
            {"Replication", f.Replication},
            {"RemoveBanner", f.RemoveBanner},
            {"DepthScaleRemoval", f.DepthScaleRemoval},
            {"DepthLabelRemoval", f.DepthLabelRemoval},
            {"DepthLabelBackground", f.DepthLabelBackground},
            {"DepthLabelTextShade", f.DepthLabelText},
            {"EventsActive", f.EventsActive},
            {"EventMarkNumber", f.EventLabel},
            {"Annotation", f.Annotation},
            {"EventBackground", f.EventBackground},
            {"AnnotationTextShade", f.AnnotationText},
        };
        for (const auto& [key, value] : numbers) s.writeInt(key, value);
    }
}

void ImageCaptureSettings::start() {
    if (queue_.started()) return;
    if (!queue_.start()) return;
    {
        // Cleared before the thread starts, or scanSlots would end the worker at once after an
        // earlier stop.
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    try {
        worker_ = platform::startNamedThread("IMAGE_CAPTURE", [this] { run(); });
    } catch (const std::system_error&) {
        queue_.stop();
    }
}

void ImageCaptureSettings::stop() {
    if (!queue_.started()) return;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    // Joined without the mutex, which the worker needs to see the request, and before the queue
    // stops, because the worker still empties it and writes the open files.
    if (worker_.joinable()) worker_.join();
    queue_.stop();
}

// scanSlots calls this with mutex_ held, addLine and run without it, so it takes no lock and
// leaves storing the result to the caller.
int ImageCaptureSettings::finish(ChannelState& state, int channel) {
    const std::string name = makeFileName(channel, state.settings.FileDirecotry, state.settings.FileName);
    const int result = writeJpeg(name, state.lines);
    if (result == 0 && !state.lines.empty()) filesWritten_.fetch_add(1);
    // The lines are dropped even when writing failed, and the vector is asked to give its memory
    // back, as one file's lines can be large.
    state.lines.clear();
    state.lines.shrink_to_fit();
    state.lastTime = -1;
    state.distance = 0;
    state.fileOpen = false;
    return result;
}

int ImageCaptureSettings::addLine(ChannelState& state, int channel, std::span<const uint8_t> line, double t, double v,
                                  bool& newFile) {
    newFile = false;
    try {
        state.lines.insert(state.lines.end(), line.begin(), line.end());
    } catch (const std::bad_alloc&) {
        // This line is lost but the file stays open, and later lines are still tried.
        return kBufferError;
    }
    const size_t count = state.lines.size() / kLineBytes;
    bool cut = false;
    // With a file length set and a valid speed, the file is cut by distance: at 4 knots (2.0576
    // m/s) and 0.5 s between pings each interval adds 1.0288 m, so a length of 100 m is passed at
    // the 98th interval. Otherwise it is cut by line count.
    if (state.settings.UnitsPerNewFile != 0 && v != -1) {
        if (state.lastTime != -1) {
            const double dt = t - state.lastTime;
            const double speed = v * kMetresPerSecondPerKnot;
            // A time step or speed outside these bounds adds no distance, but lastTime still moves
            // on, so the odd interval is not counted later.
            if (dt > 0 && dt < 3000 && speed > 0.01 && speed < 10) {
                state.distance += dt * speed;
                cut = state.distance >= state.settings.UnitsPerNewFile;
            }
        }
        state.lastTime = t;
    } else {
        cut = count >= kLinesPerFile;
    }
    // However the speed runs, a file ends before it outgrows what a JPEG can hold.
    cut = cut || count >= mostLines_;
    if (!cut) return 0;
    const int result = finish(state, channel);
    state.lastTime = -1;
    state.distance = 0;
    // finish marked the file closed; capture goes on, so the next file opens at once, whatever the
    // result.
    state.fileOpen = true;
    newFile = true;
    return result;
}

bool ImageCaptureSettings::scanSlots() {
    std::lock_guard lock(mutex_);
    if (stopRequested_) return false;
    for (int c = 0; c < kChannels; ++c) {
        ImageCaptureChannelUpdate& slot = channels_[at(c)];
        ChannelState& state = states_[at(c)];
        if (!slot.Settings.Present) continue;
        // Handled before StateChanged: when both are up, the file still open is closed under the
        // new folder and name.
        if (slot.FormatChanged) {
            slot.FormatChanged = 0;
            state.settings = slot.Settings;
            formatters_[at(c)]->setFormat(slot.Settings.format);
        }
        if (slot.StateChanged) {
            slot.StateChanged = 0;
            if (state.fileOpen) status_[at(c)] = finish(state, c);
            currentFileName_[at(c)].clear();
            if (slot.Settings.format.Enabled) {
                state.settings = slot.Settings;
                state.lastTime = -1;
                state.distance = 0;
                state.fileOpen = true;
                status_[at(c)] = 0;
                formatters_[at(c)]->reset();
                currentFileName_[at(c)] = makeFileName(c, slot.Settings.FileDirecotry, slot.Settings.FileName);
            }
        }
        // Checked on every pass, so a folder that disappears or returns shows in getStatus while
        // capture runs.
        if (state.fileOpen) status_[at(c)] = folderExists(slot.Settings.FileDirecotry) ? 0 : kFolderMissing;
    }
    return true;
}

void ImageCaptureSettings::take(const HardCopyLineRecord& record) {
    if (!record.First) return;
    const int c = record.First->displayChannel;
    if (!valid(c) || !states_[at(c)].fileOpen) return;
    const int32_t s = record.First->subsystemCode;
    const std::span<uint8_t> line(buffer_);
    PrintFormating& formatter = *formatters_[at(c)];
    // Side-scan and motion-tolerant codes are formatted as a pair of sides, code 0 as a single
    // trace; a record with another code is skipped.
    if (s == 20 || s == 21 || s == 22 || s == 70 || s == 71 || s == 72) formatter.formatPairLine(&record, line);
    else if (s == 0) formatter.formatSingleLine(&record, line);
    else return;
    const SonarDataHeader& h = record.First->header;
    // The ping time is in seconds, so the milliseconds of the day add only the part below one:
    // 45296250 adds 0.25.
    const double t = h.pingTime + (h.millisecondsToday % 1000) / 1000.0;
    const double v = (h.validityFlags & ValidSpeed) ? h.speedKnots() : -1;
    bool newFile = false;
    // Runs without the mutex, since it may write a whole JPEG; only the result is stored under the
    // lock.
    const int result = addLine(states_[at(c)], c, line, t, v, newFile);
    std::lock_guard lock(mutex_);
    status_[at(c)] = result;
    if (newFile) {
        const ImageCaptureChannelSettings& now = channels_[at(c)].Settings;
        currentFileName_[at(c)] = makeFileName(c, now.FileDirecotry, now.FileName);
    }
}

void ImageCaptureSettings::run() {
    HardCopyEnvironment environment;
    // The traits are read once per start, while the sound speed is asked for through a callback
    // whenever a formatter wants it.
    environment.traits = hardCopyTraits(app_.systemType.load());
    environment.waterSoundSpeed = [this] { return static_cast<double>(general_.getWaterSoundSpeed()); };
    formatters_.clear();
    buffer_.assign(kLineBytes, 0);
    {
        std::lock_guard lock(mutex_);
        for (int c = 0; c < kChannels; ++c) {
            formatters_.push_back(std::make_unique<PrintFormating>(environment));
            formatters_.back()->setFormat(channels_[at(c)].Settings.format);
            states_[at(c)] = ChannelState{};
            states_[at(c)].settings = channels_[at(c)].Settings;
        }
    }
    // The wait time bounds how long a stop or a changed setting goes unseen when no lines arrive.
    // Changes are scanned before the record is taken, so they already apply to that line.
    bool data = queue_.wait(kWaitMs);
    while (scanSlots()) {
        if (data) {
            if (std::unique_ptr<HardCopyLineRecord> record = queue_.take()) {
                take(*record);  // used or skipped, the record goes here
                recordsTaken_.fetch_add(1);
            }
        }
        data = queue_.wait(kWaitMs);
    }
    // Stopping: the queued records go, then every open file is written.
    while (queue_.wait(10)) queue_.take();
    // These last files are written before the join in stop returns.
    for (int c = 0; c < kChannels; ++c) {
        ChannelState& state = states_[at(c)];
        if (!state.fileOpen) continue;
        const int result = finish(state, c);
        std::lock_guard lock(mutex_);
        status_[at(c)] = result;
        currentFileName_[at(c)].clear();
    }
    formatters_.clear();
    buffer_.clear();
}

}  // namespace qv
