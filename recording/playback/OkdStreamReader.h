#pragma once
// Reads the own message-stream format (".okd" and its kinds): messages one after another,
// each its 16-byte header and the body the header announces, with no file header.
//
// The bytes are untrusted. Every header must begin with the marker; before the first marker,
// after junk, or after a header whose body size cannot be real (negative, or beyond the
// limit), the reader scans for the next marker, taking the data two bytes at a time and also
// checking the pair that straddles two steps, so a marker at an odd offset is found too.
// A marker found by scanning (and the first of a file) may be a pair of sample bytes: it is
// believed only when the header it starts is plausible (a known message type, a body size within the limit), else
// the scan goes on from the byte after it. One damaged header thus costs its own message
// and never the rest of the file. A message is never handed out without its marker, and
// never with fewer body bytes than its header announces.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"

namespace qv {

class PlaybackSource;

class OkdStreamReader {
public:
    // Bodies larger than this (or of a size that reads negative) are not believed: the header
    // is passed over and the reader resynchronises on the next marker.
    static constexpr uint32_t kMaxBodySize = kMaxPlaybackBodySize;
    // Junk scanned in one call at most, so that a long stretch of it never holds up the
    // thread that plays back; the next call goes on where this one stopped.
    static constexpr int64_t kScanBudget = 1 << 20;

    enum class Outcome {
        Message,        // message holds the next message
        Scanning,       // the scan budget ran out inside junk; call again
        End,            // the data ended between messages (or inside junk)
        Truncated,      // the data ended inside a message
        NoMessage,      // the data ended and held no message at all, only junk
        NoMemory,       // the message could not be allocated; the header is read again next call
    };

    struct Result {
        Outcome outcome = Outcome::End;
        SonarMessagePtr message;
    };

    // A new file.
    void restart();
    Result next(PlaybackSource& source);

    // Bytes taken from the source since restart.
    int64_t bytesRead() const { return bytesRead_; }
    // Bytes passed over while resynchronising (junk, and the headers passed over for their
    // size with the bodies they announced), and those headers.
    int64_t skippedBytes() const { return skippedBytes_; }
    int64_t badSizeHeaders() const { return badSizeHeaders_; }
    // A header found by scanning is believed only when this holds.
    static bool plausibleHeader(uint16_t type, uint32_t bodySize);

private:
    enum class Sync { Aligned, Searching };

    size_t pull(uint8_t* into, size_t count, PlaybackSource& source);
    void pushBack(const uint8_t* bytes, size_t count);
    Result scanForMarker(PlaybackSource& source, std::array<uint8_t, 16>& header, bool& found, int64_t& budget);
    // The data end: End, or NoMessage when nothing but junk was read.
    Result endOfData() const;
    Result readBody(const std::array<uint8_t, 16>& header, PlaybackSource& source);

    Sync sync_ = Sync::Aligned;
    bool atStart_ = true;
    bool havePrevious_ = false;
    uint8_t previous_ = 0;
    // Bytes read from the source and given back, re-read before the source.
    std::array<uint8_t, 16> pending_{};
    size_t pendingAt_ = 0;
    size_t pendingEnd_ = 0;
    int64_t bytesRead_ = 0;
    int64_t skippedBytes_ = 0;
    int64_t badSizeHeaders_ = 0;
    bool anyMessage_ = false;
};

}  // namespace qv
