/*
 * Resets a message header to zeros plus marker and version, and passes a null pointer through.
 */
#include "common/messages/SonarMessageHeader.h"

#include <cstring>

namespace qv {

SonarMessageHeader* initMessageHeader(SonarMessageHeader* header) {
    if (header == nullptr) return nullptr;
    std::memset(header, 0, sizeof(*header));
    header->marker = kMessageMarker;
    header->version = kMessageVersion;
    return header;
}

}  // namespace qv
