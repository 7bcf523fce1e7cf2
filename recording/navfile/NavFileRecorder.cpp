#include "recording/navfile/NavFileRecorder.h"

#include <cstdio>
#include <algorithm>
#include <ctime>
#include <filesystem>

#include "common/settings/ProfileSection.h"
#include "platform/NamedThread.h"
#include "platform/NativePath.h"

namespace qv {

namespace {

constexpr const char* kTags[NavFileRecorder::kFiles] = {"SB", "SB1"};

std::string formatText(const char* format, auto... values) {
    const int n = std::snprintf(nullptr, 0, format, values...);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(static_cast<size_t>(n));
    return text;
}

bool folderExists(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(platform::toNativePath(folder), error);
}

bool canBeRead(const std::string& windowsName) {
    if (std::FILE* f = std::fopen(platform::toNativePath(windowsName).c_str(), "r")) {
        std::fclose(f);
        return true;
    }
    return false;
}

}  // namespace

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
    const double altitude = (h.validityFlags & ValidAltitude) != 0 ? h.altitude / 1000.0 : 0.0;
    line.rest = formatText("%d %3.1f %d %d %d %d %5.1f %d %7.2f %d\n", static_cast<int>(h.course), h.speed / 10.0, 0,
                       static_cast<int>(h.fixHour), static_cast<int>(h.fixMinute), static_cast<int>(h.fixSecond),
                       static_cast<double>(record.value), static_cast<int>(h.pingNumber), altitude, 0);
    return line;
}

NavFileRecorder::NavFileRecorder(const settings::Profile& profile, Now now)
    : profile_(profile), now_(std::move(now)) {}

NavFileRecorder::~NavFileRecorder() {
    stop();
}

void NavFileRecorder::start() {
    if (queue_.started()) return;
    if (!queue_.start()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    try {
        thread_ = platform::startNamedThread("NavFileWriter", [this] { run(); });
    } catch (const std::system_error&) {
        queue_.stop();
    }
}

void NavFileRecorder::stop() {
    if (!queue_.started()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    arrived_.set();
    if (thread_.joinable()) thread_.join();
    queue_.stop();
}

int NavFileRecorder::enqueue(std::unique_ptr<NavFileRecord>&& record) {
    const int taken = queue_.enqueue(std::move(record));
    if (taken == kTaken) arrived_.set();
    return taken;
}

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

void NavFileRecorder::changePending(const std::function<void(NavFileSettings&)>& change) {
    std::lock_guard lock(mutex_);
    change(pending_);
}

void NavFileRecorder::applySettings() {
    {
        std::lock_guard lock(mutex_);
        active_ = pending_;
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

std::string NavFileRecorder::makeFileName(int tag, const std::string& folder, const std::string& base) const {
    std::string stem = base;
    if (stem.empty()) {
        std::tm utc{};
        gmtimeFromSeconds(utc, now_().seconds);
        stem = formatText("%04i%02i%02i%02i%02i%02i", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                      utc.tm_min, utc.tm_sec);
    }
    const std::string path = folder + "\\" + stem;
    const char* tagText = kTags[tag == 1 ? 1 : 0];
    std::string name = formatText("%s.%s.nav", path.c_str(), tagText);
    if (!canBeRead(name)) return name;
    for (int n = 1; n <= kMaxNumbered; ++n) {
        name = formatText("%s%03i.%s.nav", path.c_str(), n, tagText);
        if (!canBeRead(name)) return name;
    }
    return {};
}

void NavFileRecorder::reopenFiles() {
    changed_ = false;
    for (int i = 0; i < kFiles; ++i) {
        files_[static_cast<size_t>(i)].open = false;
        files_[static_cast<size_t>(i)].name.clear();
        status_[static_cast<size_t>(i)] = kOk;
        if (active_.record == 0 || i >= active_.fileCount) continue;
        const std::string name = makeFileName(i, active_.folder, active_.fileName);
        if (name.empty()) {
            status_[static_cast<size_t>(i)] = kNoFreeName;
            continue;
        }
        files_[static_cast<size_t>(i)].name = name;
        files_[static_cast<size_t>(i)].open = true;
    }
    const bool exists = folderExists(active_.folder);
    for (int i = 0; i < kFiles; ++i)
        if (files_[static_cast<size_t>(i)].open) status_[static_cast<size_t>(i)] = exists ? kOk : kInvalidFolder;
}

bool NavFileRecorder::step() {
    int fileCount = 0;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return false;
        if (active_.pagePresent && changed_) reopenFiles();
        fileCount = active_.fileCount;
    }
    std::unique_ptr<NavFileRecord> record = queue_.take();
    if (!record) return true;
    const int index = record->displayChannel;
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
    if (!(ms > last && ms < last + kLineIntervalMs)) {
        if (std::FILE* f = std::fopen(platform::toNativePath(name).c_str(), "a")) {
            const NavFileLine line = formatNavFileLine(*record);
            bool ok = std::fputs(line.position.c_str(), f) >= 0;
            if (ok) ok = std::fputs(line.rest.c_str(), f) >= 0;
            ok = std::fclose(f) == 0 && ok;
            status = ok ? kOk : kWriteFailed;
            written = true;
        } else {
            status = kOpenFailed;
        }
    }
    std::lock_guard lock(mutex_);
    if (written) files_[static_cast<size_t>(index)].lastMs = ms;
    status_[static_cast<size_t>(index)] = status;
    return true;
}

void NavFileRecorder::run() {
    while (step()) {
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
