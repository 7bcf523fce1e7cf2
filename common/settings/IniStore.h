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
// Passes: while a Batch is open, writes change an in-memory document per file and each
// changed file is replaced once, whole, when the outermost Batch ends (temporary file, sync,
// rename, file after file). A crash mid-pass leaves every file either old or new, never a mix
// within a file. Rule for other threads during a pass: the batch's documents are the store's
// view of those files for every thread, so a reader sees each key as soon as any thread has
// written it (exactly as when every key went to disk at once) and a write from another thread
// joins the pass instead of being overwritten by it. A pass is not atomic across keys for
// readers, as it never was; each value read is whole.
//
// Reads outside a pass read and parse a file once per change of its bytes, however recently it
// was written: the store watches the folder of each file it keeps parsed (inotify), so a
// change from outside is seen even when it keeps the file's size and times. A folder named
// through a link is watched where the link leads (and a read checks that it still leads
// there). A file whose folder cannot be watched (another file system, no watches left) is read
// again while its times lie less than two seconds before the read; once a read made later finds
// its bytes unchanged, it is trusted until the file changes.
//
// A file larger than kMaxFileSize is never read (and never replaced): reads find nothing in
// it, writes fail, and the operator is told once, naming the file and its size.
//
// Paths here are native paths; callers turn Windows text into them first.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

    IniStore();
    ~IniStore();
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
    // Within a pass too the file is replaced at once (what the pass held for it is dropped).
    // False when writing, syncing or renaming fails (the old file then stays as it was).
    bool writeDocument(const std::string& path, const IniDocument& document);
    bool writeWhole(const std::string& path, std::string_view text);

    void setBeforeRename(BeforeRename hook);

    // Opens a pass on the store (nested passes join the outer one); the outermost ends by
    // replacing each file the pass changed. finish() ends it early and says whether every
    // file was written; the destructor finishes a pass not yet finished. While a pass is open
    // on a thread, the boxes that only tell (a value out of range, a refused line) asked for on
    // it wait until the thread's passes have ended (platform::MessageBoxService::HeldNotices):
    // no box's loop runs inside a pass.
    class Batch {
    public:
        explicit Batch(IniStore& store = IniStore::global());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool finish();

    private:
        IniStore* store_;
        std::thread::id owner_;  // the thread that opened it
    };

    // Ends the passes the calling thread holds open (and their hold on boxes), for as long as
    // it lives, and opens them again when it goes. Held while the thread waits on the operator
    // (a modal chooser): what its passes wrote is on disk before the wait, and a write from any
    // thread meanwhile goes to disk at once instead of waiting in memory for the operator
    // (another thread's pass still gathers its own writes). Nothing when the thread holds no
    // pass.
    class PassBreak {
    public:
        explicit PassBreak(IniStore& store = IniStore::global());
        ~PassBreak();
        PassBreak(const PassBreak&) = delete;
        PassBreak& operator=(const PassBreak&) = delete;

    private:
        IniStore& store_;
        int held_ = 0;     // the passes ended, opened again at the end
        int notices_ = 0;  // the thread's holds of boxes, taken back at the end
    };

    // No settings file of these programs comes near it (every key of every section is some
    // 100 KB): a larger file is refused rather than loaded whole.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

    // Shows text to the operator (caption "Settings") the first time a file's key is told of:
    // one message per file and key however often the file is read. The box may wait for the
    // operator: a reader that holds a lock of its own holds the reports (HoldReports).
    void reportOnce(const std::string& path, std::string_view section, std::string_view key,
                    const std::string& text);

    // While one is alive on a thread, what reportOnce would show on that thread is kept; the
    // outermost hold (of these, the passes and platform::MessageBoxService::HeldNotices) shows
    // it when it ends. A loader that reads a file inside a step of a shared record opens one
    // before the step, so no box waits for the operator under the lock.
    class HoldReports {
    public:
        HoldReports();
        ~HoldReports();
        HoldReports(const HoldReports&) = delete;
        HoldReports& operator=(const HoldReports&) = delete;
    };

    // Counts whole-file replacements made by this store (a pass's own and direct ones).
    size_t replacementCount() const;
    // Counts the times this store read the file from disk (however its path is spelt).
    size_t diskReadCount(const std::string& path);

private:
    struct Cached;
    class FolderWatch;
    struct Pending {
        std::string path;  // as the pass first named it
        IniDocument document;
        bool changed = false;
        std::shared_ptr<Cached> origin;  // the cache entry whose document the pass took over
    };
    enum class Load { Ok, Missing, Failed, TooLarge };

    // The path as one key per file, however it is spelt.
    std::string lockKey(const std::string& path);
    std::shared_ptr<std::mutex> lockFor(const std::string& path);
    // The file's key and lock in one step; a thread's last absolute path is remembered, since a
    // save pass names the same file thousands of times in a row.
    struct FileLock {
        const std::string* key;  // valid until the thread's next call
        std::shared_ptr<std::mutex> lock;
    };
    FileLock fileLockOf(const std::string& path);
    std::shared_ptr<std::mutex> lockForKey(const std::string& key);
    // Tells the operator, once per file and key, of a line the document refused. Called with
    // no lock held.
    void reportRefused(const std::string& path, const std::vector<IniDocument::RefusedLine>& lines);
    // Tells the operator, once per file, that it is too large to read. Called with no lock held.
    void reportTooLarge(const std::string& path);
    // All below run with the file's lock held.
    Load loadLocked(const std::string& path, std::shared_ptr<const IniDocument>& out);
    // The pass's document of the file (loaded when the pass first touches it); null outside
    // a pass or when the file cannot be read (failed is set then).
    // refused: the lines the file's document refused, when it was loaded here.
    Pending* pendingLocked(const std::string& path, const std::string& key, Load& failed,
                           std::vector<IniDocument::RefusedLine>& refused);
    // The file's document as reads see it (the pass's, else the file's); null when absent or
    // unreadable. Takes the file's lock itself.
    std::shared_ptr<const IniDocument> current(const std::string& path);
    // parsed: the document the text was made from, kept for the reads that follow.
    bool replaceFile(const std::string& path, std::string_view text,
                     std::optional<IniDocument> parsed = std::nullopt);
    // Ends `count` passes the thread holds; the last pass open on the store replaces the files.
    bool endPasses(std::thread::id owner, int count);
    bool replaceNowLocked(const std::string& path, std::string_view text, std::optional<IniDocument> parsed);

    const uint64_t id_;  // tells this store from one that took its address after it
    mutable std::mutex mapMutex_;  // taken after a file's lock, never before
    std::map<std::string, std::shared_ptr<std::mutex>> fileLocks_;
    BeforeRename beforeRename_;            // guarded by mapMutex_
    int passDepth_ = 0;                    // guarded by mapMutex_
    std::map<std::thread::id, int> threadPasses_;  // of passDepth_, by thread; guarded by mapMutex_
    std::map<std::string, Pending> pending_;  // by path as given; guarded by mapMutex_
    std::map<std::string, std::shared_ptr<Cached>> cache_;  // guarded by mapMutex_
    size_t replacements_ = 0;              // guarded by mapMutex_
    std::set<std::string> reported_;  // guarded by mapMutex_
    std::unique_ptr<FolderWatch> watch_;     // guarded by mapMutex_
    std::map<std::string, size_t> diskReads_;  // by key; guarded by mapMutex_
    std::mutex keyMutex_;  // taken last, alone
    std::map<std::string, std::string> keys_;  // absolute path -> key; guarded by keyMutex_
};

}  // namespace qv::settings
