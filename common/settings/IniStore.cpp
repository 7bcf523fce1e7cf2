#include "common/settings/IniStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "common/settings/IniDocument.h"
#include "platform/MessageBoxService.h"

namespace qv::settings {

namespace {

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWhole(const std::string& path, std::string& out) {
    out.clear();
    // Without blocking: a FIFO named like a settings file would otherwise stop the program until
    // a writer came; anything but a regular file is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > IniStore::kMaxFileSize) {
        ::close(fd);
        return ReadResult::Failed;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > IniStore::kMaxFileSize) {
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool writeAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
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

std::shared_ptr<std::mutex> IniStore::lockFor(const std::string& path) {
    std::lock_guard lock(mapMutex_);
    auto& slot = fileLocks_[lockKey(path)];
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
    if (regular) {
        std::lock_guard lock(mapMutex_);
        auto it = cache_.find(key);
        if (it != cache_.end() && sameFile(it->second->identity, before) &&
            settled(before, it->second->parsedAtNs)) {
            out = std::shared_ptr<const IniDocument>(it->second, &it->second->document);
            return Load::Ok;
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

IniStore::Pending* IniStore::pendingLocked(const std::string& path, bool& failed,
                                           std::shared_ptr<const IniDocument>& loaded) {
    failed = false;
    const std::string key = lockKey(path);
    {
        std::lock_guard lock(mapMutex_);
        auto it = pending_.find(key);
        if (it != pending_.end()) return &it->second;
        if (passDepth_ == 0) return nullptr;
    }
    const Load result = loadLocked(path, loaded);
    // A file that could never be written fails now, as a direct write would, not at the end.
    std::error_code ec;
    const auto folder = std::filesystem::absolute(path, ec).parent_path();
    if (result == Load::Failed ||
        (result == Load::Missing && !std::filesystem::is_directory(folder, ec))) {
        failed = true;
        return nullptr;
    }
    Pending pending{path, loaded ? *loaded : IniDocument(), false};
    std::lock_guard lock(mapMutex_);
    // Nodes of a map stay put; only this file's lock holder touches this entry.
    return &pending_.emplace(key, std::move(pending)).first->second;
}

std::optional<std::string> IniStore::read(const std::string& path, std::string_view section,
                                          std::string_view key) {
    const std::shared_ptr<const IniDocument> document = current(path);
    if (!document) return std::nullopt;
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
    reportRefused(path, *document);
    return document;
}

bool IniStore::write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) {
    if (path.empty() || !IniDocument::isStorable(section, key, value)) return false;
    auto fileLock = lockFor(path);
    std::shared_ptr<const IniDocument> loaded;
    bool written = true;
    {
        std::lock_guard lock(*fileLock);
        bool failed = false;
        if (Pending* pending = pendingLocked(path, failed, loaded)) {
            if (pending->document.set(section, key, value)) pending->changed = true;
        } else {
            if (failed) return false;
            if (loadLocked(path, loaded) == Load::Failed) return false;
            IniDocument doc = loaded ? *loaded : IniDocument();
            if (doc.set(section, key, value)) written = replaceFile(path, doc.text(), &doc);
        }
    }
    // After the file's lock is let go: the message may wait for the operator.
    if (loaded) reportRefused(path, *loaded);
    return written;
}

std::optional<IniDocument> IniStore::readDocument(const std::string& path) {
    const std::shared_ptr<const IniDocument> document = current(path);
    if (!document) return std::nullopt;
    return *document;
}

void IniStore::reportRefused(const std::string& path, const IniDocument& document) {
    for (const IniDocument::RefusedLine& line : document.refusedLines()) {
        {
            std::lock_guard lock(mapMutex_);
            if (!reported_.insert(lockKey(path) + "\n" + line.section + "\n" + line.key).second) continue;
        }
        // Shown with no lock held: the box may wait for the operator.
        platform::MessageBoxService::instance().show(
            "Settings",
            "The line of [" + line.section + "] " + line.key + " in " + path + " holds " + std::to_string(line.bytes) +
                " bytes, more than " + std::to_string(IniDocument::kMaxLineBytes) + ": it is ignored.",
            platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    }
}

bool IniStore::writeDocument(const std::string& path, const IniDocument& document) {
    if (path.empty()) return false;
    auto fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    return replaceNowLocked(path, document.text(), &document);
}

bool IniStore::writeWhole(const std::string& path, std::string_view text) {
    if (path.empty()) return false;
    auto fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    return replaceNowLocked(path, text, nullptr);
}

// A whole file is already one replacement: it goes to disk at once, even within a pass, so
// its caller learns whether it was written; whatever the pass held for the file is superseded.
bool IniStore::replaceNowLocked(const std::string& path, std::string_view text,
                                const IniDocument* parsed) {
    {
        std::lock_guard mapLock(mapMutex_);
        pending_.erase(lockKey(path));
    }
    return replaceFile(path, text, parsed);
}

size_t IniStore::replacementCount() const {
    std::lock_guard lock(mapMutex_);
    return replacements_;
}

IniStore::Batch::Batch(IniStore& store) : store_(&store) {
    std::lock_guard lock(store.mapMutex_);
    ++store.passDepth_;
}

IniStore::Batch::~Batch() { finish(); }

bool IniStore::Batch::finish() {
    IniStore* store = std::exchange(store_, nullptr);
    return store ? store->endPass() : true;
}

bool IniStore::endPass() {
    std::vector<std::string> keys;
    {
        std::lock_guard lock(mapMutex_);
        if (--passDepth_ > 0) return true;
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
        if (pending->changed &&
            !replaceFile(pending->path, pending->document.text(), &pending->document))
            ok = false;
    }
    return ok;
}

bool IniStore::replaceFile(const std::string& path, std::string_view text,
                           const IniDocument* parsed) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file is readable by all, as
    // settings files are, rather than mkstemp's owner-only 0600.
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        BeforeRename hook;
        {
            std::lock_guard lock(mapMutex_);
            hook = beforeRename_;
        }
        if (hook && !hook(temp)) ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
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
        cached->document = *parsed;
        cache_[key] = std::move(cached);
    }
    return true;
}

}  // namespace qv::settings
