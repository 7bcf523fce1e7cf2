#pragma once
// Whole framed messages over an ESocket. getSonarMessage finds a message by its 2-byte
// marker at any byte offset behind garbage, then reads the header and the body; nothing
// the peer sends can make it write past the caller's buffer. putSonarMessage writes one
// message within a time-out. SonarMessageHandler is the small object that owns the socket
// of such a link. What getSonarMessage turns away (bytes before a marker, a length beyond the
// buffer, a message cut short) is said through the socket's refusal log (ESocket::noteRefusal).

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

// Tries for a body that has not arrived yet, and the pause between tries.
inline constexpr int kBodyReadTries = 250;
inline constexpr int kBodyReadPauseMs = 2;
inline constexpr int kPutTimeoutMinMs = 1000;
inline constexpr int kPutTimeoutMaxMs = 600000;

// The whole message length (bodySize + 16) when a complete message is now at the start of
// buffer; 0 when nothing (or not enough) arrived; -1 when the connection failed (the socket
// is then closed) or the message does not fit bufferSize (its body stays unread and the
// next call looks for the next marker inside it). 0 at once for a null socket, a null
// buffer or a buffer under 16 bytes.
int getSonarMessage(ESocket* socket, uint8_t* buffer, int bufferSize);

// bodySize + 16 when the whole message went out; 0 for a null socket or message, a message
// without the marker, or one whose header announces more body than the message holds
// (nothing is written); -1 when the write failed or was incomplete. timeoutMs is taken
// into 1000..600000.
int putSonarMessage(ESocket* socket, const SonarMessage* message, int timeoutMs);

}  // namespace qv::net
