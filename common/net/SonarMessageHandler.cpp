#include "common/net/SonarMessageHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qv::net {

SonarMessageHandler::~SonarMessageHandler() { socket_.close(true); }

int putSonarMessage(ESocket* socket, const SonarMessage* message, int timeoutMs) {
    if (!socket || !message) return 0;
    if (message->header.marker != kMessageMarker) return 0;
    // A header that announces more than the block holds would put the peer out of step.
    if (message->header.bodySize != message->bodySize()) return 0;
    const auto bytes = message->wireBytes();
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return 0;
    const int length = static_cast<int>(bytes.size());
    const int timeout = std::clamp(timeoutMs, kPutTimeoutMinMs, kPutTimeoutMaxMs);
    return socket->write(bytes.data(), length, timeout) == length ? length : -1;
}

}  // namespace qv::net
