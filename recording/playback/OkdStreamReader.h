#pragma once
// Reads the own message-stream format (".okd" and its kinds): messages one after another,
// each its 16-byte header and the body the header announces, with no file header.
//
// The bytes are untrusted. Every header must begin with the marker; after junk, or after a
// header whose body is too large to be real, the reader scans for the next marker, taking
// the data two bytes at a time and also checking the pair that straddles two steps, so a
// marker at an odd offset is found too. A message is never handed out without its marker,
// and never with fewer body bytes than its header announces.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"

namespace qv {

class PlaybackSource;

class OkdStreamReader {
public:
    // Bodies larger than this are not believed: the header is passed over and the reader
    // resynchronises on the next marker.
    static constexpr uint32_t kMaxBodySize = kMaxPlaybackBodySize;
    // Junk scanned in one call at most, so that a long stretch of it never holds up the
    // thread that plays back; the next call goes on where this one stopped.
    static constexpr int64_t kScanBudget = 1 << 20;

    enum class Outcome {
        Message,        // message holds the next message
        Scanning,       // the scan budget ran out inside junk; call again
        End,            // the data ended between messages (or inside junk)
        Truncated,      // the data ended inside a message
        NoStartMarker,  // the data do not begin with a message header
        BadSize,        // a header with a negative body size
        NoMemory,       // the message could not be allocated; the header is read again next call
    };

    struct Result {
        Outcome outcome = Outcome::End;
        SonarMessagePtr message;
    };

    // A new file: the first header's marker is still to be checked.
    void restart();
    Result next(PlaybackSource& source);

    // Bytes taken from the source since restart.
    int64_t bytesRead() const { return bytesRead_; }
    // Bytes passed over while resynchronising, and headers passed over for their size.
    int64_t skippedBytes() const { return skippedBytes_; }
    int64_t oversizedHeaders() const { return oversizedHeaders_; }

private:
    enum class Sync { Start, Aligned, Searching };

    size_t pull(uint8_t* into, size_t count, PlaybackSource& source);
    void pushBack(const uint8_t* bytes, size_t count);
    Result scanForMarker(PlaybackSource& source, std::array<uint8_t, 16>& header, bool& found);
    Result readBody(const std::array<uint8_t, 16>& header, PlaybackSource& source);

    Sync sync_ = Sync::Start;
    bool havePrevious_ = false;
    uint8_t previous_ = 0;
    // Bytes read from the source and given back, re-read before the source.
    std::array<uint8_t, 16> pending_{};
    size_t pendingAt_ = 0;
    size_t pendingEnd_ = 0;
    int64_t bytesRead_ = 0;
    int64_t skippedBytes_ = 0;
    int64_t oversizedHeaders_ = 0;
};

}  // namespace qv
