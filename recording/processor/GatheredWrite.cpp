/*
 * Binds the resuming write loop to the system's writev on one descriptor.
 */
#include "recording/processor/GatheredWrite.h"

#include <unistd.h>

namespace qv {

int writeGathered(int fd, std::span<iovec> pieces, int64_t& written) {
    return writeGatheredWith([fd](const iovec* io, int count) { return ::writev(fd, io, count); }, pieces, written);
}

}  // namespace qv
