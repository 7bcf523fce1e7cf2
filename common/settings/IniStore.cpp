#include "common/settings/IniStore.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "common/settings/IniDocument.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "platform/RegularFile.h"

namespace qv::settings {

namespace {

enum class ReadResult { Ok, Missing, Failed };

// The size named in the operator's message.
std::string sizeText(uint64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

ReadResult readWhole(const std::string& path, std::string& out) {
    // A FIFO or device named like a settings file is refused (and named) rather than waited on.
    switch (platform::readRegularFile(path, out, IniStore::kMaxFileSize)) {
        case platform::FileOpen::Ok: return ReadResult::Ok;
        case platform::FileOpen::Missing: return ReadResult::Missing;
        default: return ReadResult::Failed;
    }
}

// Shown with no lock held: the box may wait for the operator (unless a pass or a reader
// holds it, platform::MessageBoxService::HeldNotices).
void showReport(const std::string& text) {
    platform::MessageBoxService::instance().show("Settings", text, platform::BoxButtons::Ok,
                                                 platform::BoxIcon::Warning);
}

// One key per file however the path is spelt ("./a.ini", "a.ini", "x/../a.ini").
std::string normalKey(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Settings files are few; the bound only keeps a stray caller from growing the cache.
constexpr size_t kMaxCachedFiles = 64;

// A file's times have the file system's granularity (up to seconds): a change made within
// the same tick, of the same size, would keep every field compared. A parsed file whose folder
// is not watched is trusted only once its modification lies this far before the moment it was
// parsed; until then reads parse it again.
constexpr int64_t kSettledNs = 2'000'000'000;

// File systems whose changes, from any program on this computer, reach a folder's watch: a
// network file system changed from another computer does not tell it.
bool watchableFileSystem(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0x858458F6:  // ramfs
        case 0x794C7630:  // overlay
        case 0xF2F52010:  // f2fs
        case 0x2FC12FC1:  // zfs
            return true;
        default:
            return false;
    }
}

// Where a file the store may watch lies: its folder as it is on disk (a watch follows no link),
// its name there, and, when the file's key names the folder through a link, the folder as the
// key spells it with the identity of the folder it led to. Such a link may be pointed elsewhere
// without the watch seeing it: a read that trusts the watch first checks that the spelt folder
// still leads to the watched one.
struct WatchPlace {
    std::string folder;
    std::string name;
    std::string spelt;  // empty when the key names the folder as it is on disk
    dev_t dev = 0;
    ino_t ino = 0;
};

bool sameFolder(const std::string& spelt, dev_t dev, ino_t ino) {
    struct stat st {};
    return ::stat(spelt.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

bool watchableFolder(const std::string& key, WatchPlace& place) {
    const std::filesystem::path path(key);
    const std::string spelt = path.parent_path().string();
    place.name = path.filename().string();
    if (spelt.empty() || place.name.empty()) return false;
    char real[PATH_MAX];
    if (!::realpath(spelt.c_str(), real)) return false;
    place.folder = real;
    struct stat st {};
    if (::stat(place.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    place.dev = st.st_dev;
    place.ino = st.st_ino;
    place.spelt = spelt == place.folder ? std::string() : spelt;
    return watchableFileSystem(place.folder);
}

// As above, for a file that is there: a regular file, not a link.
bool watchablePlace(const std::string& key, WatchPlace& place) {
    struct stat st {};
    if (::lstat(key.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return watchableFolder(key, place);
}

// The computer's calendar time, which the file's times are in (the program's clock, so a test
// moves it past the settle time without waiting).
int64_t nowNs() { return platform::clock().wallUnixMs() * 1'000'000; }

bool settled(const struct stat& st, int64_t parsedAtNs) {
    const int64_t modified = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    const int64_t changed = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
    return parsedAtNs - std::max(modified, changed) >= kSettledNs;
}

}  // namespace

struct IniStore::Cached {
    struct stat identity {};
    int64_t parsedAtNs = 0;
    IniDocument document;
    // Watched: the folder's watch and the count of its changes of the file when it was parsed.
    int watch = -1;
    std::string name;
    uint64_t changes = 0;
    // Watched through a link (WatchPlace): the folder as the key spells it and the identity of
    // the watched folder it must still lead to.
    std::string spelt;
    dev_t folderDev = 0;
    ino_t folderIno = 0;

    void watchedAt(int wd, const WatchPlace& place, uint64_t count) {
        watch = wd;
        name = place.name;
        changes = count;
        spelt = place.spelt;
        folderDev = place.dev;
        folderIno = place.ino;
    }
    // Whether the watch still covers the file the key names.
    bool watchHolds() const { return spelt.empty() || sameFolder(spelt, folderDev, folderIno); }
};

// One inotify instance for the folders of the files the store keeps parsed. Every event on a
// tracked name (written, attributes changed, created, moved or removed), on the folder itself,
// and every lost event counts as a change; the counts only grow.
class IniStore::FolderWatch {
public:
    FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The folder's watch with the name tracked in it, -1 when the folder cannot be watched.
    int track(const std::string& folder, const std::string& name) {
        if (fd_ < 0) return -1;
        auto it = byFolder_.find(folder);
        if (it == byFolder_.end()) {
            constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                       IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
            const int wd = ::inotify_add_watch(fd_, folder.c_str(), kMask);
            if (wd < 0) return -1;
            it = byFolder_.emplace(folder, wd).first;
            folders_[wd] = folder;
        }
        names_.try_emplace({it->second, name}, 0);
        return it->second;
    }
    // Takes every event waiting.
    void drain() {
        if (fd_ < 0) return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                take(*event);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    uint64_t changes(int wd, const std::string& name) const {
        const auto named = names_.find({wd, name});
        const auto folder = folderChanges_.find(wd);
        return lost_ + (named == names_.end() ? 0 : named->second) +
               (folder == folderChanges_.end() ? 0 : folder->second);
    }

private:
    void take(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            ++lost_;
            return;
        }
        if (event.len > 0 && !(event.mask & IN_IGNORED)) {
            const auto it = names_.find({event.wd, std::string(event.name)});
            if (it != names_.end()) ++it->second;
            return;
        }
        // The folder itself moved or went (its watch then ends): whatever was parsed under its
        // name is stale.
        ++folderChanges_[event.wd];
        if (event.mask & IN_IGNORED) {
            const auto folder = folders_.find(event.wd);
            if (folder != folders_.end()) {
                byFolder_.erase(folder->second);
                folders_.erase(folder);
            }
        }
    }

    const int fd_;
    std::map<std::string, int> byFolder_;
    std::map<int, std::string> folders_;
    std::map<std::pair<int, std::string>, uint64_t> names_;
    std::map<int, uint64_t> folderChanges_;
    uint64_t lost_ = 0;
};

IniStore::IniStore()
    : id_([] {
          static std::atomic<uint64_t> next{1};
          return next++;
      }()),
      watch_(std::make_unique<FolderWatch>()) {}

IniStore::~IniStore() = default;

IniStore& IniStore::global() {
    static IniStore store;
    return store;
}

std::string IniStore::lockKey(const std::string& path) {
    // A relative path's key depends on the working folder, which may change: worked out anew.
    // An absolute path's key is a function of its text alone, and a save pass names the same
    // few files thousands of times.
    if (path.empty() || path.front() != '/') return normalKey(path);
    std::lock_guard lock(keyMutex_);
    if (auto it = keys_.find(path); it != keys_.end()) return it->second;
    if (keys_.size() >= kMaxCachedFiles) keys_.clear();
    return keys_.emplace(path, normalKey(path)).first->second;
}

std::shared_ptr<std::mutex> IniStore::lockFor(const std::string& path) { return lockForKey(lockKey(path)); }

IniStore::FileLock IniStore::fileLockOf(const std::string& path) {
    // Locks stay in fileLocks_ for the store's life and an absolute path's key never changes,
    // so a thread may keep both for its last path.
    struct Last {
        uint64_t store = 0;
        std::string path;
        std::string key;
        std::shared_ptr<std::mutex> lock;
    };
    thread_local Last last;
    if (last.store == id_ && last.path == path) return {&last.key, last.lock};
    if (path.empty() || path.front() != '/') {
        thread_local std::string relativeKey;
        relativeKey = lockKey(path);
        return {&relativeKey, lockForKey(relativeKey)};
    }
    last.key = lockKey(path);
    last.lock = lockForKey(last.key);
    last.path = path;
    last.store = id_;
    return {&last.key, last.lock};
}

std::shared_ptr<std::mutex> IniStore::lockForKey(const std::string& key) {
    std::lock_guard lock(mapMutex_);
    auto& slot = fileLocks_[key];
    if (!slot) slot = std::make_shared<std::mutex>();
    return slot;
}

void IniStore::setBeforeRename(BeforeRename hook) {
    std::lock_guard lock(mapMutex_);
    beforeRename_ = std::move(hook);
}

IniStore::Load IniStore::loadLocked(const std::string& path,
                                    std::shared_ptr<const IniDocument>& out) {
    const std::string key = lockKey(path);
    // The usual read: a watched file that kept its identity and saw no change since it was
    // parsed.
    std::shared_ptr<const Cached> watched;
    {
        std::lock_guard lock(mapMutex_);
        watch_->drain();
        auto it = cache_.find(key);
        if (it != cache_.end() && it->second->watch >= 0 &&
            watch_->changes(it->second->watch, it->second->name) == it->second->changes)
            watched = it->second;
    }
    struct stat before {};
    const bool regular = ::stat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    if (watched && regular && sameFile(watched->identity, before) && watched->watchHolds()) {
        out = std::shared_ptr<const IniDocument>(watched, &watched->document);
        return Load::Ok;
    }
    WatchPlace place;
    const std::string& name = place.name;
    int watch = -1;
    uint64_t changesBefore = 0;
    // A document whose file looks unchanged but is not known to be (not watched, and not
    // settled yet: just written, by this store or by another program within the times'
    // granularity) is checked against the bytes.
    std::shared_ptr<const Cached> unsettled;
    if (watchablePlace(key, place)) {
        // The watch is in place before the file is read: any change from here on counts.
        std::lock_guard lock(mapMutex_);
        watch = watch_->track(place.folder, name);
        watch_->drain();
        if (watch >= 0) changesBefore = watch_->changes(watch, name);
    }
    if (regular && static_cast<uint64_t>(before.st_size) > kMaxFileSize) {
        std::lock_guard lock(mapMutex_);
        cache_.erase(key);
        return Load::TooLarge;
    }
    if (regular) {
        std::lock_guard lock(mapMutex_);
        auto it = cache_.find(key);
        if (it != cache_.end() && sameFile(it->second->identity, before)) {
            const Cached& cached = *it->second;
            const bool known = cached.watch >= 0 ? cached.watch == watch && cached.name == name &&
                                                       cached.changes == changesBefore
                                                 : settled(before, cached.parsedAtNs);
            if (known) {
                out = std::shared_ptr<const IniDocument>(it->second, &it->second->document);
                return Load::Ok;
            }
            if (cached.watch < 0) unsettled = it->second;
        }
    }
    const int64_t parsedAt = nowNs();
    std::string text;
    const ReadResult result = readWhole(path, text);
    if (result == ReadResult::Ok) {
        std::lock_guard lock(mapMutex_);
        ++diskReads_[key];
    }
    if (result != ReadResult::Ok) {
        std::lock_guard lock(mapMutex_);
        cache_.erase(key);
        return result == ReadResult::Missing ? Load::Missing : Load::Failed;
    }
    // The same bytes parse to the same document: a save pass that follows the last one reads
    // back what it wrote, and parsing it again would cost more than the write.
    if (unsettled && unsettled->document.text() == text) {
        // The bytes found equal, and the file's identity the same after the read as before: the
        // document is the file as it stood when this read began, as good as a parse made then.
        // Once that lies the settle time after the file's last change, it is trusted until the
        // file changes (a file that cannot be watched was otherwise read whole at every key for
        // as long as the program ran, and a start-up reads thousands of keys).
        struct stat after {};
        if (::stat(path.c_str(), &after) == 0 && sameFile(before, after)) {
            std::lock_guard lock(mapMutex_);
            auto it = cache_.find(key);
            if (it != cache_.end() && it->second == unsettled && parsedAt > it->second->parsedAtNs)
                it->second->parsedAtNs = parsedAt;
        }
        out = std::shared_ptr<const IniDocument>(unsettled, &unsettled->document);
        return Load::Ok;
    }
    auto cached = std::make_shared<Cached>();
    cached->document = IniDocument::parse(text);
    out = std::shared_ptr<const IniDocument>(cached, &cached->document);
    // Cache only what is known to be the file as it stood before and after the read.
    struct stat after {};
    const bool unchanged = regular && ::stat(path.c_str(), &after) == 0 && sameFile(before, after);
    std::lock_guard lock(mapMutex_);
    watch_->drain();
    if (!unchanged || (watch >= 0 && watch_->changes(watch, name) != changesBefore)) {
        cache_.erase(key);
    } else {
        if (cache_.size() >= kMaxCachedFiles && !cache_.count(key)) cache_.erase(cache_.begin());
        cached->identity = after;
        cached->parsedAtNs = parsedAt;
        if (watch >= 0) cached->watchedAt(watch, place, changesBefore);
        cache_[key] = std::move(cached);
    }
    return Load::Ok;
}

IniStore::Pending* IniStore::pendingLocked(const std::string& path, const std::string& key, Load& failed,
                                           std::vector<IniDocument::RefusedLine>& refused) {
    failed = Load::Ok;
    {
        std::lock_guard lock(mapMutex_);
        auto it = pending_.find(key);
        if (it != pending_.end()) return &it->second;
        if (passDepth_ == 0) return nullptr;
    }
    std::shared_ptr<const IniDocument> loaded;
    const Load result = loadLocked(path, loaded);
    // A file that could never be written fails now, as a direct write would, not at the end.
    std::error_code ec;
    const auto folder = std::filesystem::absolute(path, ec).parent_path();
    if (result == Load::Failed || result == Load::TooLarge ||
        (result == Load::Missing && !std::filesystem::is_directory(folder, ec))) {
        failed = result == Load::TooLarge ? Load::TooLarge : Load::Failed;
        return nullptr;
    }
    Pending pending{path, IniDocument(), false, nullptr};
    if (loaded) {
        refused = loaded->refusedLines();
        std::lock_guard lock(mapMutex_);
        // The pass takes the cached document over instead of copying it when no reader holds
        // it: its only holders are the cache and `loaded`, and a new reader needs the file's
        // lock, held here. It goes back to the cache when the pass ends.
        auto it = cache_.find(key);
        if (it != cache_.end() && &it->second->document == loaded.get() && it->second.use_count() == 2) {
            pending.origin = std::move(it->second);
            cache_.erase(it);
            loaded.reset();
            pending.document = std::move(pending.origin->document);
        }
    }
    if (loaded) pending.document = *loaded;
    std::lock_guard lock(mapMutex_);
    // Nodes of a map stay put; only this file's lock holder touches this entry.
    return &pending_.emplace(key, std::move(pending)).first->second;
}

std::optional<std::string> IniStore::read(const std::string& path, std::string_view section,
                                          std::string_view key) {
    if (path.empty()) return std::nullopt;
    const FileLock file = fileLockOf(path);
    std::shared_ptr<const IniDocument> document;
    Load loaded = Load::Ok;
    {
        std::lock_guard lock(*file.lock);
        {
            // Within a pass the key is looked up in the pass's document, not in a copy of it.
            std::lock_guard mapLock(mapMutex_);
            auto it = pending_.find(*file.key);
            if (it != pending_.end()) return it->second.document.get(section, key);
        }
        loaded = loadLocked(path, document);
    }
    if (loaded == Load::TooLarge) reportTooLarge(path);
    if (loaded != Load::Ok) return std::nullopt;
    reportRefused(path, document->refusedLines());
    return document->get(section, key);
}

std::shared_ptr<const IniDocument> IniStore::current(const std::string& path) {
    if (path.empty()) return nullptr;
    auto fileLock = lockFor(path);
    std::shared_ptr<const IniDocument> document;
    Load loaded = Load::Ok;
    {
        std::lock_guard lock(*fileLock);
        {
            std::lock_guard mapLock(mapMutex_);
            auto it = pending_.find(lockKey(path));
            if (it != pending_.end()) return std::make_shared<const IniDocument>(it->second.document);
        }
        loaded = loadLocked(path, document);
    }
    if (loaded == Load::TooLarge) reportTooLarge(path);
    if (loaded != Load::Ok) return nullptr;
    // After the file's lock is let go: the message may wait for the operator.
    reportRefused(path, document->refusedLines());
    return document;
}

bool IniStore::write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) {
    if (path.empty() || !IniDocument::isStorable(section, key, value)) return false;
    const FileLock file = fileLockOf(path);
    const std::string& fileKey = *file.key;
    const std::shared_ptr<std::mutex>& fileLock = file.lock;
    std::shared_ptr<const IniDocument> loaded;
    std::vector<IniDocument::RefusedLine> refused;
    bool written = true;
    Load failed = Load::Ok;
    {
        std::lock_guard lock(*fileLock);
        if (Pending* pending = pendingLocked(path, fileKey, failed, refused)) {
            if (pending->document.set(section, key, value)) pending->changed = true;
        } else if (failed == Load::Ok) {
            failed = loadLocked(path, loaded);
            if (failed == Load::Missing) failed = Load::Ok;
            if (failed == Load::Ok) {
                IniDocument doc = loaded ? *loaded : IniDocument();
                if (doc.set(section, key, value)) {
                    const std::string text = doc.text();
                    written = replaceFile(path, text, std::move(doc));
                }
            }
        }
    }
    // A file too large to read is never replaced: what it holds is not known.
    if (failed == Load::TooLarge) reportTooLarge(path);
    if (failed != Load::Ok) return false;
    // After the file's lock is let go: the message may wait for the operator.
    if (loaded) reportRefused(path, loaded->refusedLines());
    reportRefused(path, refused);
    return written;
}

std::optional<IniDocument> IniStore::readDocument(const std::string& path) {
    const std::shared_ptr<const IniDocument> document = current(path);
    if (!document) return std::nullopt;
    return *document;
}

void IniStore::reportRefused(const std::string& path, const std::vector<IniDocument::RefusedLine>& lines) {
    for (const IniDocument::RefusedLine& line : lines) {
        reportOnce(path, line.section, line.key,
                   "The line of [" + line.section + "] " + line.key + " in " + path + " holds " +
                       std::to_string(line.bytes) + " bytes, more than " +
                       std::to_string(IniDocument::kMaxLineBytes) + ": it is ignored.");
    }
}

void IniStore::reportTooLarge(const std::string& path) {
    struct stat st {};
    const uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // Told once per file, as a key is: under a section name no file can hold.
    reportOnce(path, "\n", "", "The settings file " + path + " holds " + sizeText(size) + ", more than the " +
                                    sizeText(kMaxFileSize) + " a settings file may hold: it is neither read nor "
                                    "written, and the program goes on with its defaults.");
}

void IniStore::reportOnce(const std::string& path, std::string_view section, std::string_view key,
                          const std::string& text) {
    {
        std::lock_guard lock(mapMutex_);
        // Sections and keys are found without regard to case, so they are told once that way too.
        std::string entry = std::string(section) + "\n" + std::string(key);
        std::transform(entry.begin(), entry.end(), entry.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!reported_.insert(lockKey(path) + "\n" + entry).second) return;
    }
    showReport(text);
}

IniStore::HoldReports::HoldReports() { platform::MessageBoxService::HeldNotices::hold(); }

IniStore::HoldReports::~HoldReports() { platform::MessageBoxService::HeldNotices::release(); }

bool IniStore::writeDocument(const std::string& path, const IniDocument& document) {
    if (path.empty()) return false;
    auto fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    return replaceNowLocked(path, document.text(), document);
}

bool IniStore::writeWhole(const std::string& path, std::string_view text) {
    if (path.empty()) return false;
    auto fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    return replaceNowLocked(path, text, std::nullopt);
}

// A whole file is already one replacement: it goes to disk at once, even within a pass, so
// its caller learns whether it was written; whatever the pass held for the file is superseded.
bool IniStore::replaceNowLocked(const std::string& path, std::string_view text,
                                std::optional<IniDocument> parsed) {
    {
        std::lock_guard mapLock(mapMutex_);
        pending_.erase(lockKey(path));
    }
    return replaceFile(path, text, std::move(parsed));
}

size_t IniStore::replacementCount() const {
    std::lock_guard lock(mapMutex_);
    return replacements_;
}

size_t IniStore::diskReadCount(const std::string& path) {
    const std::string key = lockKey(path);
    std::lock_guard lock(mapMutex_);
    const auto it = diskReads_.find(key);
    return it == diskReads_.end() ? 0 : it->second;
}

IniStore::Batch::Batch(IniStore& store) : store_(&store), owner_(std::this_thread::get_id()) {
    // What a box would tell the operator waits until the pass has ended.
    platform::MessageBoxService::HeldNotices::hold();
    std::lock_guard lock(store.mapMutex_);
    ++store.passDepth_;
    ++store.threadPasses_[owner_];
}

IniStore::Batch::~Batch() { finish(); }

bool IniStore::Batch::finish() {
    IniStore* store = std::exchange(store_, nullptr);
    if (!store) return true;
    const bool written = store->endPasses(owner_, 1);
    platform::MessageBoxService::HeldNotices::release();
    return written;
}

IniStore::PassBreak::PassBreak(IniStore& store) : store_(store) {
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard lock(store_.mapMutex_);
        auto it = store_.threadPasses_.find(self);
        if (it == store_.threadPasses_.end()) return;
        held_ = it->second;
    }
    store_.endPasses(self, held_);
    // Nothing is written in memory meanwhile, so nothing needs the boxes held either.
    notices_ = platform::MessageBoxService::HeldNotices::suspend();
}

IniStore::PassBreak::~PassBreak() {
    if (held_ == 0) return;
    platform::MessageBoxService::HeldNotices::resume(notices_);
    std::lock_guard lock(store_.mapMutex_);
    store_.passDepth_ += held_;
    store_.threadPasses_[std::this_thread::get_id()] += held_;
}

bool IniStore::endPasses(std::thread::id owner, int count) {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mapMutex_);
        if (auto it = threadPasses_.find(owner); it != threadPasses_.end() && (it->second -= count) <= 0)
            threadPasses_.erase(it);
        if ((passDepth_ -= count) > 0) return true;
        for (const auto& entry : pending_) keys.push_back(entry.first);
    }
    bool ok = true;
    for (const std::string& key : keys) {
        auto fileLock = lockFor(key);
        std::lock_guard lock(*fileLock);
        std::optional<Pending> pending;
        {
            std::lock_guard mapLock(mapMutex_);
            // A pass opened meanwhile by another thread takes over what is left.
            if (passDepth_ > 0) break;
            auto node = pending_.extract(key);
            if (node.empty()) continue;
            pending = std::move(node.mapped());
        }
        if (!pending->changed) {
            // Nothing to write: the document the pass took over is the file's again.
            if (pending->origin) {
                pending->origin->document = std::move(pending->document);
                std::lock_guard mapLock(mapMutex_);
                cache_.try_emplace(key, std::move(pending->origin));
            }
            continue;
        }
        const std::string text = pending->document.text();
        if (!replaceFile(pending->path, text, std::move(pending->document))) ok = false;
    }
    return ok;
}

bool IniStore::replaceFile(const std::string& path, std::string_view text,
                           std::optional<IniDocument> parsed) {
    // Written whole under a temporary name, with the permissions of the file it replaces. A
    // FIFO or device in the file's place was never read: it is left alone (putting defaults
    // over it would lose what the operator meant to be there).
    platform::FileReplacement file(path);
    bool ok = file.write(text) && file.close();
    if (ok) {
        BeforeRename hook;
        {
            std::lock_guard lock(mapMutex_);
            hook = beforeRename_;
        }
        if (hook && !hook(file.temporaryPath())) ok = false;
    }
    const std::string key = lockKey(path);
    WatchPlace place;
    int watch = -1;
    if (ok) {
        // Watched before the new file takes the name: a change after it counts.
        const bool watchable = watchableFolder(key, place);
        std::lock_guard lock(mapMutex_);
        if (watchable) watch = watch_->track(place.folder, place.name);
    }
    if (!ok || !file.commit()) return false;
    // The document just written is what the next read would parse: keep it, under the
    // identity of the file now in place.
    const int64_t writtenAt = nowNs();
    struct stat written {};
    const bool known = parsed && ::stat(path.c_str(), &written) == 0;
    std::lock_guard lock(mapMutex_);
    ++replacements_;
    if (!known) {
        cache_.erase(key);
    } else {
        if (cache_.size() >= kMaxCachedFiles && !cache_.count(key)) cache_.erase(cache_.begin());
        auto cached = std::make_shared<Cached>();
        cached->identity = written;
        cached->parsedAtNs = writtenAt;
        cached->document = std::move(*parsed);
        // The rename itself is a change of the name: the count after it is the new file's.
        watch_->drain();
        if (watch >= 0) cached->watchedAt(watch, place, watch_->changes(watch, place.name));
        cache_[key] = std::move(cached);
    }
    return true;
}

}  // namespace qv::settings
