/*
 * Multiplies the blocks open to unprivileged processes by the fragment size, widening both factors
 * first for a 64-bit product.
 */
#include "core/settings/FreeDiskSpace.h"

#include <sys/statvfs.h>

#include "core/settings/StorageStatus.h"

namespace qv {

int64_t freeDiskBytes(const std::string& nativePath) {
    struct statvfs vfs {};
    if (::statvfs(nativePath.c_str(), &vfs) != 0) return StorageStatus::kFolderNotFound;
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

}  // namespace qv
