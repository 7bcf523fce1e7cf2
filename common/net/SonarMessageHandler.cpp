#include "common/net/SonarMessageHandler.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace qv::net {

namespace {
// ESocket::read's `how` that waits for the whole size (bounded by the completion time-out).
constexpr int kCompleteWithoutPoll = 1;
}  // namespace

SonarMessageHandler::~SonarMessageHandler() { socket_.close(true); }

int getSonarMessage(ESocket* socket, uint8_t* buffer, int bufferSize) {
    if (!socket || !buffer || bufferSize < static_cast<int>(kMessageHeaderSize)) return 0;
    // The marker, at any byte offset: whatever precedes it is discarded. A glitch of an odd
    // number of bytes must not put every later message out of step.
    // A failed read (the connection is then closed) gives -1, nothing there yet 0.
    auto readInto = [socket](uint8_t* into, int size, int how) {
        const int n = socket->read(into, size, how);
        return n == size ? 1 : (n < 0 ? -1 : 0);
    };
    int got = readInto(buffer, 2, ESocket::kReadWaiting);
    if (got != 1) return got < 0 ? -1 : 0;
    const uint8_t markerLow = static_cast<uint8_t>(kMessageMarker & 0xFF);
    // Bytes discarded before a marker are said once per call (the log holds repeats back).
    bool discarded = false;
    const auto endDiscard = [&] {
        if (discarded) socket->noteRefusal(Refusal::BadBytes);
        discarded = false;
    };
    for (;;) {
        uint16_t marker = 0;
        std::memcpy(&marker, buffer, sizeof marker);
        if (marker == kMessageMarker) break;
        discarded = true;
        if (buffer[1] == markerLow) {
            // The second byte may begin the marker: keep it and complete the pair.
            buffer[0] = markerLow;
            got = readInto(buffer + 1, 1, kCompleteWithoutPoll);
        } else {
            got = readInto(buffer, 2, ESocket::kReadWaiting);
        }
        if (got != 1) {
            endDiscard();
            return got < 0 ? -1 : 0;
        }
    }
    endDiscard();
    const int rest = static_cast<int>(kMessageHeaderSize) - 2;
    int n = socket->read(buffer + 2, rest, ESocket::kReadWaiting);
    if (n == 0) return 0;
    if (n != rest) {
        socket->noteRefusal(Refusal::CutMessage);
        return -1;
    }
    SonarMessageHeader header;
    std::memcpy(&header, buffer, sizeof header);
    if (header.bodySize == 0) return static_cast<int>(kMessageHeaderSize);
    if (static_cast<uint64_t>(header.bodySize) + kMessageHeaderSize > static_cast<uint64_t>(bufferSize)) {
        socket->noteRefusal(Refusal::HugeLength);
        return -1;
    }
    const int body = static_cast<int>(header.bodySize);
    for (int attempt = 0; attempt < kBodyReadTries; ++attempt) {
        n = socket->read(buffer + kMessageHeaderSize, body, ESocket::kReadWaiting);
        if (n == body) return body + static_cast<int>(kMessageHeaderSize);
        if (n != 0) {
            socket->noteRefusal(Refusal::CutMessage);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kBodyReadPauseMs));
    }
    socket->noteRefusal(Refusal::CutMessage);
    return 0;  // the header is lost; the next call resynchronises on the next marker
}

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
