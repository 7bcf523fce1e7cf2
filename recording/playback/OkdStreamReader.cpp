#include "recording/playback/OkdStreamReader.h"

#include <cstring>
#include <span>

#include "common/messages/SonarMessageHeader.h"
#include "recording/playback/PlaybackSource.h"

namespace qv {

namespace {

constexpr uint8_t kMarkerLow = kMessageMarker & 0xFF;
constexpr uint8_t kMarkerHigh = kMessageMarker >> 8;

bool isMarker(uint8_t low, uint8_t high) { return low == kMarkerLow && high == kMarkerHigh; }

int32_t bodySizeOf(const std::array<uint8_t, 16>& header) {
    int32_t size;
    std::memcpy(&size, header.data() + 12, sizeof size);
    return size;
}

}  // namespace

void OkdStreamReader::restart() {
    sync_ = Sync::Start;
    havePrevious_ = false;
    pendingAt_ = pendingEnd_ = 0;
    bytesRead_ = 0;
    skippedBytes_ = 0;
    oversizedHeaders_ = 0;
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
                                                       bool& found) {
    found = false;
    int64_t scanned = 0;
    while (scanned < kScanBudget) {
        uint8_t pair[2];
        const size_t n = pull(pair, 2, source);
        if (n < 2) {
            skippedBytes_ += static_cast<int64_t>(n) + (havePrevious_ ? 1 : 0);
            havePrevious_ = false;
            return {Outcome::End, nullptr};
        }
        scanned += 2;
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
        if (pull(header.data() + have, rest, source) < rest) return {Outcome::Truncated, nullptr};
        found = true;
        return {Outcome::Message, nullptr};
    }
    return {Outcome::Scanning, nullptr};
}

OkdStreamReader::Result OkdStreamReader::next(PlaybackSource& source) {
    for (int64_t oversizedInCall = 0;; ++oversizedInCall) {
        std::array<uint8_t, 16> header{};
        if (sync_ == Sync::Start) {
            const size_t n = pull(header.data(), 2, source);
            if (n == 0) return {Outcome::End, nullptr};
            if (n < 2 || !isMarker(header[0], header[1])) return {Outcome::NoStartMarker, nullptr};
            if (pull(header.data() + 2, 14, source) < 14) return {Outcome::Truncated, nullptr};
            sync_ = Sync::Aligned;
        } else if (sync_ == Sync::Aligned) {
            const size_t n = pull(header.data(), kMessageHeaderSize, source);
            if (n == 0) return {Outcome::End, nullptr};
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
            Result r = scanForMarker(source, header, found);
            if (!found) return r;
            sync_ = Sync::Aligned;
        }

        const int32_t size = bodySizeOf(header);
        if (size < 0) return {Outcome::BadSize, nullptr};
        if (static_cast<uint32_t>(size) > kMaxBodySize) {
            // Nothing of a body that large is believed: the next message is searched for from
            // the byte after this header.
            ++oversizedHeaders_;
            skippedBytes_ += kMessageHeaderSize;
            havePrevious_ = false;
            sync_ = Sync::Searching;
            if (oversizedInCall * kMessageHeaderSize >= kScanBudget) return {Outcome::Scanning, nullptr};
            continue;
        }
        return readBody(header, source);
    }
}

OkdStreamReader::Result OkdStreamReader::readBody(const std::array<uint8_t, 16>& header, PlaybackSource& source) {
    const auto size = static_cast<uint32_t>(bodySizeOf(header));
    SonarMessagePtr message = allocateMessage(size);
    if (!message) {
        pushBack(header.data(), header.size());
        return {Outcome::NoMemory, nullptr};
    }
    std::memcpy(&message->header, header.data(), kMessageHeaderSize);
    if (pull(message->body().data(), size, source) < size) return {Outcome::Truncated, nullptr};
    return {Outcome::Message, std::move(message)};
}

}  // namespace qv
