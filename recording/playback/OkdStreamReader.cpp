#include "recording/playback/OkdStreamReader.h"

#include <cstring>
#include <span>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessageHeader.h"
#include "recording/playback/PlaybackSource.h"
#include "recording/startrecords/StartRecords.h"

namespace qv {

namespace {

constexpr uint8_t kMarkerLow = kMessageMarker & 0xFF;
constexpr uint8_t kMarkerHigh = kMessageMarker >> 8;

bool isMarker(uint8_t low, uint8_t high) { return low == kMarkerLow && high == kMarkerHigh; }

uint32_t bodySizeOf(const std::array<uint8_t, 16>& header) {
    uint32_t size;
    std::memcpy(&size, header.data() + 12, sizeof size);
    return size;
}

}  // namespace

void OkdStreamReader::restart() {
    sync_ = Sync::Aligned;
    atStart_ = true;
    havePrevious_ = false;
    pendingAt_ = pendingEnd_ = 0;
    bytesRead_ = 0;
    skippedBytes_ = 0;
    badSizeHeaders_ = 0;
    anyMessage_ = false;
}

bool OkdStreamReader::plausibleHeader(uint16_t type, uint32_t bodySize) {
    return bodySize <= kMaxBodySize && (type == kNavOffsetsMessageType || !messageTypeName(type).empty());
}

OkdStreamReader::Result OkdStreamReader::endOfData() const {
    return {anyMessage_ || skippedBytes_ == 0 ? Outcome::End : Outcome::NoMessage, nullptr};
}

size_t OkdStreamReader::pull(uint8_t* into, size_t count, PlaybackSource& source) {
    size_t done = 0;
    while (done < count && pendingAt_ < pendingEnd_) into[done++] = pending_[pendingAt_++];
    if (done < count) {
        const size_t n = source.read(std::span<uint8_t>(into + done, count - done));
        bytesRead_ += static_cast<int64_t>(n);
        done += n;
    }
    return done;
}

void OkdStreamReader::pushBack(const uint8_t* bytes, size_t count) {
    // Only ever called with what the last pull returned, so the bytes still pending (none at
    // that point, or the tail of an earlier push-back) go after them.
    std::array<uint8_t, 16> merged{};
    const size_t rest = pendingEnd_ - pendingAt_;
    if (count + rest > merged.size()) return;  // cannot happen: pushes are at most one header
    std::memcpy(merged.data(), bytes, count);
    std::memcpy(merged.data() + count, pending_.data() + pendingAt_, rest);
    pending_ = merged;
    pendingAt_ = 0;
    pendingEnd_ = count + rest;
}

OkdStreamReader::Result OkdStreamReader::scanForMarker(PlaybackSource& source, std::array<uint8_t, 16>& header,
                                                       bool& found, int64_t& budget) {
    found = false;
    while (budget > 0) {
        uint8_t pair[2];
        const size_t n = pull(pair, 2, source);
        if (n < 2) {
            skippedBytes_ += static_cast<int64_t>(n) + (havePrevious_ ? 1 : 0);
            havePrevious_ = false;
            return endOfData();
        }
        budget -= 2;
        size_t have = 0;
        if (havePrevious_ && isMarker(previous_, pair[0])) {
            header[0] = previous_;
            header[1] = pair[0];
            header[2] = pair[1];
            have = 3;
        } else if (isMarker(pair[0], pair[1])) {
            header[0] = pair[0];
            header[1] = pair[1];
            have = 2;
            if (havePrevious_) ++skippedBytes_;
        } else {
            skippedBytes_ += havePrevious_ ? 2 : 1;
            havePrevious_ = true;
            previous_ = pair[1];
            continue;
        }
        havePrevious_ = false;
        const size_t rest = kMessageHeaderSize - have;
        const size_t got = pull(header.data() + have, rest, source);
        if (got < rest) {
            // Too short for a header: a marker in the last junk bytes.
            skippedBytes_ += static_cast<int64_t>(have + got);
            return endOfData();
        }
        found = true;
        return {Outcome::Message, nullptr};
    }
    return {Outcome::Scanning, nullptr};
}

OkdStreamReader::Result OkdStreamReader::next(PlaybackSource& source) {
    // Bytes this call may pass over before it hands the thread back.
    int64_t budget = kScanBudget;
    for (;;) {
        std::array<uint8_t, 16> header{};
        // The first header of a file is believed only when plausible, as one found by scanning:
        // junk before the first message may begin with the marker pair too.
        bool scanned = atStart_;
        atStart_ = false;
        if (sync_ == Sync::Aligned) {
            const size_t n = pull(header.data(), kMessageHeaderSize, source);
            if (n == 0) return endOfData();
            if (n >= 2 && isMarker(header[0], header[1])) {
                if (n < kMessageHeaderSize) return {Outcome::Truncated, nullptr};
            } else {
                // Not a header: scan on from its third byte, its second being the first
                // half of the next pair to look at.
                havePrevious_ = n >= 2;
                previous_ = header[1];
                skippedBytes_ += 1;
                if (n > 2) pushBack(header.data() + 2, n - 2);
                sync_ = Sync::Searching;
            }
        }
        if (sync_ == Sync::Searching) {
            bool found = false;
            Result r = scanForMarker(source, header, found, budget);
            if (!found) return r;
            sync_ = Sync::Aligned;
            scanned = true;
        }

        // A size that reads negative is beyond the limit as well.
        const uint32_t size = bodySizeOf(header);
        const uint16_t type = static_cast<uint16_t>(header[4] | (header[5] << 8));
        if (!scanned && size <= kMaxBodySize) return readBody(header, source);
        if (scanned && plausibleHeader(type, size)) return readBody(header, source);
        sync_ = Sync::Searching;
        if (!scanned) {
            // The header of a message in step whose size is damaged: nothing of its body is
            // believed, and the next message is searched for from the byte after the header.
            ++badSizeHeaders_;
            skippedBytes_ += kMessageHeaderSize;
            havePrevious_ = false;
            budget -= kMessageHeaderSize;
        } else {
            // A false marker (sample bytes that look like one): the scan goes on from its
            // second byte, so a true marker overlapping the false header is still found.
            skippedBytes_ += 1;
            havePrevious_ = true;
            previous_ = header[1];
            pushBack(header.data() + 2, kMessageHeaderSize - 2);
        }
        if (budget <= 0) return {Outcome::Scanning, nullptr};
    }
}

OkdStreamReader::Result OkdStreamReader::readBody(const std::array<uint8_t, 16>& header, PlaybackSource& source) {
    const uint32_t size = bodySizeOf(header);
    SonarMessagePtr message = allocateMessage(size);
    if (!message) {
        pushBack(header.data(), header.size());
        return {Outcome::NoMemory, nullptr};
    }
    std::memcpy(&message->header, header.data(), kMessageHeaderSize);
    if (pull(message->body().data(), size, source) < size) return {Outcome::Truncated, nullptr};
    anyMessage_ = true;
    return {Outcome::Message, std::move(message)};
}

}  // namespace qv
