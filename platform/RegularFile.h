#pragma once
// The one way the programs open a file they read. A FIFO, a device or a socket named like a
// settings file, a palette or a tag icon would otherwise stop the program in open() until a
// writer came (or read forever): the file is opened without blocking, kept only when it is a
// regular file, and then read normally. A file refused that way is treated by the caller as
// missing, and named on stderr here (once per path) so the operator learns why it was not read.

#include <cstddef>
#include <cstdio>
#include <string>

namespace qv::platform {

enum class FileOpen {
    Ok,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a FIFO, device, socket or folder: refused, never waited on
    Failed,      // exists but cannot be read (permissions, I/O error, too large)
};

// A read-only descriptor (close-on-exec, blocking reads) of a regular file, or -1 with the
// reason in `outcome`.
int openRegularFile(const std::string& nativePath, FileOpen* outcome = nullptr);

// The same open as a stdio stream ("rb" reads); null when refused.
std::FILE* openRegularStream(const std::string& nativePath, FileOpen* outcome = nullptr);

// The whole file into `out`; a file larger than maxBytes is Failed (out left empty).
FileOpen readRegularFile(const std::string& nativePath, std::string& out, std::size_t maxBytes);

// Whether a file may be replaced by renaming a new one over it: true when nothing is there or
// a regular file is; anything else is named on stderr (once per path) and must be left alone,
// as a reader would have refused it.
bool isReplaceable(const std::string& nativePath);

// Copies a regular file to `toNativePath` (created or replaced); false when the source is
// refused or the copy fails.
bool copyRegularFile(const std::string& fromNativePath, const std::string& toNativePath);

}  // namespace qv::platform
