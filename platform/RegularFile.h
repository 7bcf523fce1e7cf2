#pragma once
// The one way the programs open a file they read or write. A FIFO, a device or a socket named
// like a settings file, a palette, a log or an image would otherwise stop the program in open()
// until a writer (or a reader) came, or take what is written away: the file is opened without
// blocking, kept only when it is a regular file, and then read or written normally. A file
// refused that way is treated by a reader as missing and reported by a writer with its own
// message, and named on stderr here (once per path) so the operator learns why.
//
// A file that replaces another (settings, a copy, a target file, an image) is written whole
// under a temporary name beside it and renamed over it only when complete: a failure part-way
// leaves the file that was there as it was, and a reader never sees half a file.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv::platform {

enum class FileOpen {
    Ok,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a FIFO, device, socket or folder: refused, never waited on
    Failed,      // exists but cannot be read or written (permissions, I/O error, too large)
};

// A read-only descriptor (close-on-exec, blocking reads) of a regular file, or -1 with the
// reason in `outcome`.
int openRegularFile(const std::string& nativePath, FileOpen* outcome = nullptr);

// The same open as a stdio stream ("rb" reads); null when refused.
std::FILE* openRegularStream(const std::string& nativePath, FileOpen* outcome = nullptr);

// The whole file into `out`; a file larger than maxBytes is Failed (out left empty).
FileOpen readRegularFile(const std::string& nativePath, std::string& out, std::size_t maxBytes);

// A write-only descriptor (close-on-exec, blocking writes) of a regular file opened to append
// to, created (rw-r--r--) when missing, with `created` telling which; -1 with the reason in
// `outcome` (and errno) otherwise. Missing means a folder on the way is missing. A symbolic
// link in the file's place is refused (NotRegular) and named, never followed.
int openRegularFileToAppend(const std::string& nativePath, FileOpen* outcome = nullptr, bool* created = nullptr);

// The same open as a stdio stream ("ab"); null when refused.
std::FILE* openRegularStreamToAppend(const std::string& nativePath, FileOpen* outcome = nullptr,
                                     bool* created = nullptr);

// Whether a file may be replaced by renaming a new one over it: true when nothing is there or
// a regular file is; anything else is named on stderr (once per path) and must be left alone,
// as a reader would have refused it.
bool isReplaceable(const std::string& nativePath);

// A new content for the file at a path, written under a temporary name in the same folder
// (the file's name and six random characters) and put in the file's place by commit(). A FIFO,
// device or folder in that place is never replaced: ok() is false from the start. A temporary
// file not committed is removed. The new file keeps the permissions of the one it replaces
// (rw-r--r-- when there was none).
class FileReplacement {
public:
    explicit FileReplacement(std::string nativePath);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // No write has failed and the temporary file is there.
    bool ok() const { return outcome_ == FileOpen::Ok; }
    FileOpen outcome() const { return outcome_; }
    // The errno of the first failure (0 while ok).
    int error() const { return error_; }
    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temp_; }

    // Appends bytes to the temporary file; false (and not ok any more) when not all went in.
    bool write(std::string_view bytes);
    // Puts what was written on the disk and closes the temporary file; false when that failed.
    bool close();
    // close(), then the temporary file is renamed over the path; false (the temporary file
    // removed, whatever was at the path left as it was) when anything failed.
    bool commit();

private:
    void fail(int error, FileOpen outcome = FileOpen::Failed);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    FileOpen outcome_ = FileOpen::Ok;
    int error_ = 0;
    bool committed_ = false;
};

// The path's file replaced by bytes (FileReplacement); false when it was not.
bool replaceFile(const std::string& nativePath, std::string_view bytes, FileOpen* outcome = nullptr);

// Copies a regular file to `toNativePath`, replacing what is there only once the copy is whole
// (FileReplacement); false when the source or the target is refused or the copy fails.
bool copyRegularFile(const std::string& fromNativePath, const std::string& toNativePath);

}  // namespace qv::platform
