/*
 * Turns queued ping records into text lines appended to one of two files. Settings go from
 * pending_ through applySettings() into active_, and the changed_ flag makes the writer thread
 * look up fresh file names. run() repeats step(), which first takes up new settings and then
 * handles at most one record. Each line opens, appends to and closes its file, so an "open" slot
 * means only that a name is assigned. mutex_ guards what the threads share, and is released during
 * name searches and disk writes.
 */
#include "recording/navfile/NavFileRecorder.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ctime>
#include <filesystem>

#include "common/settings/ProfileSection.h"
#include "platform/NamedThread.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "recording/processor/RecordNaming.h"

namespace qv {

namespace {

constexpr const char* kTags[NavFileRecorder::kFiles] = {"SB", "SB1"};

// The first snprintf only measures. The buffer has one byte more for the terminating null that the
// second call writes, and the resize cuts it off again. A failed or empty format gives an empty
// string.
std::string formatText(const char* format, auto... values) {
    const int n = std::snprintf(nullptr, 0, format, values...);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The error_code overload does not throw, so a folder that cannot be examined counts as missing.
bool folderExists(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(platform::toNativePath(folder), error);
}

}  // namespace

// The leading digit tells the reader how to take the position: 2 for millimetres or decimetres,
// both converted to metres, and 0 for other units. A latitudeOrY of 1234560 in millimetres is
// written as 1234.56; in the default case 435000 becomes 43.5000.
NavFileLine formatNavFileLine(const NavFileRecord& record) {
    const SonarDataHeader& h = record.header;
    NavFileLine line;
    switch (h.coordinateUnits) {
        case CoordinatesMillimetres:
            line.position = formatText("%1d %10.2f %10.2f ", 2, h.latitudeOrY / 1000.0, h.longitudeOrX / 1000.0);
            break;
        case CoordinatesDecimetres:
            line.position = formatText("%1d %10.2f %10.2f ", 2, h.latitudeOrY / 10.0, h.longitudeOrX / 10.0);
            break;
        default:
            line.position = formatText("%1d %10.4f %10.4f ", 0, h.latitudeOrY / 10000.0, h.longitudeOrX / 10000.0);
            break;
    }
    // Without its validity flag the altitude is written as 0.00, so the column stays in place. A
    // valid 12340 gives 12.34.
    const double altitude = (h.validityFlags & ValidAltitude) != 0 ? h.altitude / 1000.0 : 0.0;
    line.rest = formatText("%d %3.1f %d %d %d %d %5.1f %d %7.2f %d\n", static_cast<int>(h.course), h.speed / 10.0, 0,
                       static_cast<int>(h.fixHour), static_cast<int>(h.fixMinute), static_cast<int>(h.fixSecond),
                       static_cast<double>(record.value), static_cast<int>(h.pingNumber), altitude, 0);
    return line;
}

NavFileRecorder::NavFileRecorder(const settings::Profile& profile, Now now)
    : profile_(profile), now_(std::move(now)) {}

// Joining here is required: destroying a std::thread that is still joinable ends the program.
NavFileRecorder::~NavFileRecorder() {
    stop();
}

void NavFileRecorder::start() {
    if (queue_.started()) return;
    if (!queue_.start()) return;
    {
        // An earlier stop() leaves stop_ true, and the new thread's first step() would return at
        // once. It is therefore cleared before the thread starts.
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    try {
        thread_ = platform::startNamedThread("NavFileWriter", [this] { run(); });
    } catch (const std::system_error&) {
        // Without a writer nothing would drain the queue, so it is stopped again.
        queue_.stop();
    }
}

void NavFileRecorder::stop() {
    if (!queue_.started()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Set after stop_, so a waiting writer wakes now and sees the flag instead of sleeping out
    // kWaitMs.
    arrived_.set();
    if (thread_.joinable()) thread_.join();
    // Only after the join, because run() still empties the queue on its way out.
    queue_.stop();
}

int NavFileRecorder::enqueue(std::unique_ptr<NavFileRecord>&& record) {
    const int taken = queue_.enqueue(std::move(record));
    if (taken == kTaken) arrived_.set();
    return taken;
}

// Only the name and the folder come from the profile; the record switch, page flag and file count
// in pending_ keep their values.
void NavFileRecorder::loadSettings() {
    settings::ProfileSection section(profile_, kSection);
    const std::string name = section.readStringOrStore(kFileNameKey, "", true);
    const std::string folder = section.readStringOrStore(kFolderKey, "", true);
    changePending([&](NavFileSettings& s) {
        s.fileName = name;
        s.folder = folder;
    });
    applySettings();
}

void NavFileRecorder::saveSettings() {
    const NavFileSettings s = pendingSettings();
    settings::ProfileSection section(profile_, kSection);
    section.writeString(kFileNameKey, s.fileName);
    section.writeString(kFolderKey, s.folder);
}

NavFileSettings NavFileRecorder::pendingSettings() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

// The callback runs with mutex_ held, and the mutex is not recursive: calling another locking
// method of the recorder from inside it would deadlock. The change reaches the writer only through
// applySettings().
void NavFileRecorder::changePending(const std::function<void(NavFileSettings&)>& change) {
    std::lock_guard lock(mutex_);
    change(pending_);
}

void NavFileRecorder::applySettings() {
    {
        std::lock_guard lock(mutex_);
        active_ = pending_;
        // Set even when nothing differs, so each call makes the writer search for names again. The
        // flag stays set until step() finds pagePresent, so settings loaded before the page exists
        // are not lost.
        changed_ = true;
    }
    arrived_.set();
}

int32_t NavFileRecorder::getStatus(int index) const {
    if (index < 0 || index >= kFiles) return -1;
    std::lock_guard lock(mutex_);
    return status_[static_cast<size_t>(index)];
}

std::string NavFileRecorder::getFileName(int index) const {
    if (index < 0 || index >= kFiles) return {};
    std::lock_guard lock(mutex_);
    return files_[static_cast<size_t>(index)].name;
}

// Base "line" with tag 1 searches for names starting with folder\line and ending in .SB1.nav. The
// backslash fits the Windows text of the settings; toNativePath() converts it when the file is
// opened.
std::string NavFileRecorder::makeFileName(int tag, const std::string& folder, const std::string& base) const {
    const std::string stem = base.empty() ? naming::dateTimeStamp(now_().seconds) : base;
    return naming::firstFreeNumberedName(folder + "\\" + stem, std::string(".") + kTags[tag == 1 ? 1 : 0] + ".nav");
}

void NavFileRecorder::reopenFiles(const NavFileSettings& active) {
    // The names are found outside the lock (up to a thousand opens per file): the pages read
    // the status under it at every refresh.
    std::array<FileSlot, kFiles> files{};
    std::array<int32_t, kFiles> status{};
    for (int i = 0; i < kFiles; ++i) {
        status[static_cast<size_t>(i)] = kOk;
        // A slot that is not in use keeps kOk and an empty name.
        if (active.record == 0 || i >= active.fileCount) continue;
        const std::string name = makeFileName(i, active.folder, active.fileName);
        if (name.empty()) {
            status[static_cast<size_t>(i)] = kNoFreeName;
            continue;
        }
        files[static_cast<size_t>(i)].name = name;
        files[static_cast<size_t>(i)].open = true;
    }
    const bool exists = folderExists(active.folder);
    // Only slots that got a name take the folder's result, so kNoFreeName is not overwritten.
    for (int i = 0; i < kFiles; ++i)
        if (files[static_cast<size_t>(i)].open) status[static_cast<size_t>(i)] = exists ? kOk : kInvalidFolder;
    std::lock_guard lock(mutex_);
    // The time of the last line outlives a change of file: after a line at 10000 ms, a ping at
    // 10300 ms is still skipped in the new file.
    for (int i = 0; i < kFiles; ++i) files[static_cast<size_t>(i)].lastMs = files_[static_cast<size_t>(i)].lastMs;
    files_ = files;
    status_ = status;
}

bool NavFileRecorder::step() {
    int fileCount = 0;
    std::optional<NavFileSettings> reopen;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return false;
        if (active_.pagePresent && changed_) {
            changed_ = false;
            reopen = active_;
        }
        fileCount = active_.fileCount;
    }
    if (reopen) reopenFiles(*reopen);
    std::unique_ptr<NavFileRecord> record = queue_.take();
    if (!record) return true;
    const int index = record->displayChannel;
    // Records for a channel without a file are dropped, such as channel 1 when fileCount is 1.
    // Returning true keeps the writer running.
    if (index < 0 || index >= std::min(fileCount, kFiles)) return true;
    std::string name;
    uint32_t last = 0;
    {
        std::lock_guard lock(mutex_);
        const FileSlot& slot = files_[static_cast<size_t>(index)];
        if (!slot.open) return true;
        name = slot.name;
        last = slot.lastMs;
    }
    const uint32_t ms = record->header.millisecondsToday;
    int32_t status = kOk;
    bool written = false;
    // With a last line at 10000 ms, pings from 10001 to 10499 are skipped and 10500 is written. A
    // time below the last one, as after midnight, is written at once.
    if (!(ms > last && ms < last + kLineIntervalMs)) {
        // A FIFO or device named like the file is refused (open failed), never waited on: the
        // writer's thread would stop and the queue fill behind it.
        if (std::FILE* f = platform::openRegularStreamToAppend(platform::toNativePath(name))) {
            const NavFileLine line = formatNavFileLine(*record);
            bool ok = std::fputs(line.position.c_str(), f) >= 0;
            if (ok) ok = std::fputs(line.rest.c_str(), f) >= 0;
            // fclose comes first in the expression so the file is closed even after a failed
            // write. It also flushes the buffered text, so a full disk may show up only here.
            ok = std::fclose(f) == 0 && ok;
            status = ok ? kOk : kWriteFailed;
            written = true;
        } else {
            status = kOpenFailed;
        }
    }
    // Only the writer thread replaces the slots, so the index still means the file whose name was
    // copied above. After a failed open lastMs stays as it was, and the next ping tries again.
    std::lock_guard lock(mutex_);
    if (written) files_[static_cast<size_t>(index)].lastMs = ms;
    status_[static_cast<size_t>(index)] = status;
    return true;
}

void NavFileRecorder::run() {
    while (step()) {
        // Waiting only on an empty queue lets a backlog be worked off without pauses.
        if (queue_.count() == 0) arrived_.wait(kWaitMs);
    }
    // Stopping: what is still queued is dropped, the files are closed.
    while (queue_.take()) {
    }
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kFiles; ++i) {
        files_[static_cast<size_t>(i)] = {};
        status_[static_cast<size_t>(i)] = kOk;
    }
}

}  // namespace qv
