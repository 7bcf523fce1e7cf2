#include "common/settings/IniStore.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include "platform/MessageBoxService.h"
#include "platform/RegularFile.h"

namespace qv::settings {

namespace {

enum class ReadResult { Ok, Missing, Failed };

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
// the same tick, of the same size, would keep every field compared. A parsed file is
// trusted only once its modification lies this far before the moment it was parsed; until
// then reads parse it again, as every read once did.
constexpr int64_t kSettledNs = 2'000'000'000;

int64_t nowNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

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
};

IniStore::IniStore() : id_([] {
    static std::atomic<uint64_t> next{1};
    return next++;
}()) {}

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
    struct stat before {};
    const bool regular = ::stat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    // A document whose file looks unchanged but has not settled yet (just written, by this
    // store or by another program within the times' granularity) is checked against the bytes.
    std::shared_ptr<const Cached> unsettled;
    if (regular) {
        std::lock_guard lock(mapMutex_);
        auto it = cache_.find(key);
        if (it != cache_.end() && sameFile(it->second->identity, before)) {
            if (settled(before, it->second->parsedAtNs)) {
                out = std::shared_ptr<const IniDocument>(it->second, &it->second->document);
                return Load::Ok;
            }
            unsettled = it->second;
        }
    }
    const int64_t parsedAt = nowNs();
    std::string text;
    const ReadResult result = readWhole(path, text);
    if (result != ReadResult::Ok) {
        std::lock_guard lock(mapMutex_);
        cache_.erase(key);
        return result == ReadResult::Missing ? Load::Missing : Load::Failed;
    }
    // The same bytes parse to the same document: a save pass that follows the last one reads
    // back what it wrote, and parsing it again would cost more than the write.
    if (unsettled && unsettled->document.text() == text) {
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
    if (!unchanged) {
        cache_.erase(key);
    } else {
        if (cache_.size() >= kMaxCachedFiles && !cache_.count(key)) cache_.erase(cache_.begin());
        cached->identity = after;
        cached->parsedAtNs = parsedAt;
        cache_[key] = std::move(cached);
    }
    return Load::Ok;
}

IniStore::Pending* IniStore::pendingLocked(const std::string& path, const std::string& key, bool& failed,
                                           std::vector<IniDocument::RefusedLine>& refused) {
    failed = false;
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
    if (result == Load::Failed ||
        (result == Load::Missing && !std::filesystem::is_directory(folder, ec))) {
        failed = true;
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
    {
        std::lock_guard lock(*file.lock);
        {
            // Within a pass the key is looked up in the pass's document, not in a copy of it.
            std::lock_guard mapLock(mapMutex_);
            auto it = pending_.find(*file.key);
            if (it != pending_.end()) return it->second.document.get(section, key);
        }
        if (loadLocked(path, document) != Load::Ok) return std::nullopt;
    }
    reportRefused(path, document->refusedLines());
    return document->get(section, key);
}

std::shared_ptr<const IniDocument> IniStore::current(const std::string& path) {
    if (path.empty()) return nullptr;
    auto fileLock = lockFor(path);
    std::shared_ptr<const IniDocument> document;
    {
        std::lock_guard lock(*fileLock);
        {
            std::lock_guard mapLock(mapMutex_);
            auto it = pending_.find(lockKey(path));
            if (it != pending_.end()) return std::make_shared<const IniDocument>(it->second.document);
        }
        if (loadLocked(path, document) != Load::Ok) return nullptr;
    }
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
    {
        std::lock_guard lock(*fileLock);
        bool failed = false;
        if (Pending* pending = pendingLocked(path, fileKey, failed, refused)) {
            if (pending->document.set(section, key, value)) pending->changed = true;
        } else {
            if (failed) return false;
            if (loadLocked(path, loaded) == Load::Failed) return false;
            IniDocument doc = loaded ? *loaded : IniDocument();
            if (doc.set(section, key, value)) {
                const std::string text = doc.text();
                written = replaceFile(path, text, std::move(doc));
            }
        }
    }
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
    if (!ok || !file.commit()) return false;
    // The document just written is what the next read would parse: keep it, under the
    // identity of the file now in place.
    const int64_t writtenAt = nowNs();
    struct stat written {};
    const bool known = parsed && ::stat(path.c_str(), &written) == 0;
    std::lock_guard lock(mapMutex_);
    ++replacements_;
    const std::string key = lockKey(path);
    if (!known) {
        cache_.erase(key);
    } else {
        if (cache_.size() >= kMaxCachedFiles && !cache_.count(key)) cache_.erase(cache_.begin());
        auto cached = std::make_shared<Cached>();
        cached->identity = written;
        cached->parsedAtNs = writtenAt;
        cached->document = std::move(*parsed);
        cache_[key] = std::move(cached);
    }
    return true;
}

}  // namespace qv::settings
