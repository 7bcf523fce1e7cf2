#pragma once
// Whole framed messages written over an ESocket: putSonarMessage writes one message within a
// time-out. SonarMessageHandler is the small object that owns the socket of such a link.
// Framed messages are read through FramedMessageReader, which keeps its place between calls.

#include <cstdint>

#include "common/messages/SonarMessage.h"
#include "common/net/ESocket.h"

namespace qv::net {

class SonarMessageHandler {
public:
    SonarMessageHandler() = default;
    // Closes the socket and its listener.
    virtual ~SonarMessageHandler();
    SonarMessageHandler(const SonarMessageHandler&) = delete;
    SonarMessageHandler& operator=(const SonarMessageHandler&) = delete;

    ESocket& socket() { return socket_; }

private:
    ESocket socket_;
};

inline constexpr int kPutTimeoutMinMs = 1000;
inline constexpr int kPutTimeoutMaxMs = 600000;

// bodySize + 16 when the whole message went out; 0 for a null socket or message, a message
// without the marker, or one whose header announces more body than the message holds
// (nothing is written); -1 when the write failed or was incomplete. timeoutMs is taken
// into 1000..600000.
int putSonarMessage(ESocket* socket, const SonarMessage* message, int timeoutMs);

}  // namespace qv::net
