#pragma once
// The free space of a volume as the recorder, the status line and the topside peers' folder
// choice see it.

#include <cstdint>
#include <string>

namespace qv {

// Bytes free to the program on the volume holding nativePath (0: the volume is full);
// StorageStatus::kFolderNotFound when the folder cannot be read.
int64_t freeDiskBytes(const std::string& nativePath);

}  // namespace qv
