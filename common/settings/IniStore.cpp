#include "common/settings/IniStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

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
std::string lockKey(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

}  // namespace

IniStore& IniStore::global() {
    static IniStore store;
    return store;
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

std::optional<std::string> IniStore::read(const std::string& path, std::string_view section,
                                          std::string_view key) {
    const std::optional<IniDocument> document = readDocument(path);
    if (!document) return std::nullopt;
    return document->get(section, key);
}

bool IniStore::write(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value) {
    if (path.empty() || !IniDocument::isStorable(section, key, value)) return false;
    auto fileLock = lockFor(path);
    IniDocument doc;
    bool written = true;
    {
        std::lock_guard lock(*fileLock);
        std::string text;
        if (readWhole(path, text) == ReadResult::Failed) return false;
        doc = IniDocument::parse(text);
        if (doc.set(section, key, value)) written = replaceFile(path, doc.text());
    }
    // After the file's lock is let go: the message may wait for the operator.
    reportRefused(path, doc);
    return written;
}

std::optional<IniDocument> IniStore::readDocument(const std::string& path) {
    if (path.empty()) return std::nullopt;
    auto fileLock = lockFor(path);
    std::string text;
    {
        std::lock_guard lock(*fileLock);
        if (readWhole(path, text) != ReadResult::Ok) return std::nullopt;
    }
    IniDocument document = IniDocument::parse(text);
    reportRefused(path, document);
    return document;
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
    return writeWhole(path, document.text());
}

bool IniStore::writeWhole(const std::string& path, std::string_view text) {
    if (path.empty()) return false;
    auto fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    return replaceFile(path, text);
}

bool IniStore::replaceFile(const std::string& path, std::string_view text) {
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
    return true;
}

}  // namespace qv::settings
