#pragma once
// Thread-safe access to INI files on disk, in place of the system's profile-file functions.
//
// Every operation takes the file's own lock, so reads and writes of one file from many
// threads are serialised while other files stay free. A write reads the file, changes one
// line and replaces the file through a temporary file in the same folder, its data synced
// before it is renamed over the file: a crash or power loss at any moment leaves either the
// old or the new file whole.
// A write that would not change what reads return leaves the file untouched.
//
// Paths here are native paths; callers turn Windows text into them first.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/settings/IniDocument.h"

namespace qv::settings {

class IniStore {
public:
    // Test seam: called with the temporary file's path after it has been written and synced,
    // just before the rename. Returning false abandons the write (the temporary file is
    // removed, the write fails).
    using BeforeRename = std::function<bool(const std::string& tempPath)>;

    // The store every ProfileSection uses. Use one store per file: locks are per store.
    static IniStore& global();

    IniStore() = default;
    IniStore(const IniStore&) = delete;
    IniStore& operator=(const IniStore&) = delete;

    // nullopt when the key, its section or the file is absent or the file cannot be read.
    std::optional<std::string> read(const std::string& path, std::string_view section,
                                    std::string_view key);

    // False when the texts cannot be stored (see IniDocument::isStorable), when an existing
    // file cannot be read (it is never replaced then) or when writing or renaming fails.
    bool write(const std::string& path, std::string_view section, std::string_view key,
               std::string_view value);

    // The whole file, parsed; nullopt when it is absent, not a regular file or cannot be read.
    std::optional<IniDocument> readDocument(const std::string& path);

    // Replaces the whole file with the document (or with the bytes of text) in one step: a
    // reader, a crash or a power loss sees the old file or the new one, never a part of it.
    // False when writing, syncing or renaming fails (the old file then stays as it was).
    bool writeDocument(const std::string& path, const IniDocument& document);
    bool writeWhole(const std::string& path, std::string_view text);

    void setBeforeRename(BeforeRename hook);

    // Files larger than this are treated as unreadable rather than loaded whole.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

private:
    std::shared_ptr<std::mutex> lockFor(const std::string& path);
    // Tells the operator, once per file and key, of a line the document refused.
    void reportRefused(const std::string& path, const IniDocument& document);
    bool replaceFile(const std::string& path, std::string_view text);

    std::mutex mapMutex_;
    std::map<std::string, std::shared_ptr<std::mutex>> fileLocks_;
    BeforeRename beforeRename_;  // guarded by mapMutex_
    std::set<std::string> reported_;  // guarded by mapMutex_
};

}  // namespace qv::settings
