/*
 * Turns arbitrary chunks of a byte stream into whole messages. The buffer persists between calls
 * and holds the unfinished message until its rest arrives, so a framer must serve one stream at a
 * time and be cleared before another starts.
 */
#include "standins/sonar/MessageFramer.h"

#include <algorithm>
#include <cstring>

#include "common/messages/SonarMessageHeader.h"

namespace qv::standin {

bool MessageFramer::append(std::span<const std::uint8_t> bytes, std::vector<std::vector<std::uint8_t>>& out) {
    inbound_.insert(inbound_.end(), bytes.begin(), bytes.end());
    const std::uint8_t marker[2] = {kMessageMarker & 0xFF, kMessageMarker >> 8};
    std::size_t pos = 0;
    for (;;) {
        // Bytes before the marker are skipped. With no marker left, pos becomes the buffer's size
        // and the header check below ends the loop.
        auto start = std::search(inbound_.begin() + static_cast<std::ptrdiff_t>(pos), inbound_.end(), marker,
                                 marker + 2);
        pos = static_cast<std::size_t>(start - inbound_.begin());
        if (inbound_.size() - pos < kMessageHeaderSize) break;
        SonarMessageHeader header;
        std::memcpy(&header, inbound_.data() + pos, sizeof header);
        // Checked before waiting for the body, so an oversized announcement fails at once.
        // Messages cut earlier in this call stay in out.
        if (header.bodySize > largestBody_) {
            inbound_.clear();
            return false;
        }
        const std::size_t total = kMessageHeaderSize + header.bodySize;
        if (inbound_.size() - pos < total) break;
        out.emplace_back(inbound_.begin() + static_cast<std::ptrdiff_t>(pos),
                         inbound_.begin() + static_cast<std::ptrdiff_t>(pos + total));
        pos += total;
    }
    // Keep a lone first marker byte at the end: the next read may complete the marker.
    if (pos >= inbound_.size() && !inbound_.empty() && inbound_.back() == marker[0]) pos = inbound_.size() - 1;
    inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, inbound_.size())));
    return true;
}

bool MessageFramer::append(std::span<const std::uint8_t> bytes, std::vector<ReceivedMessage>& out) {
    std::vector<std::vector<std::uint8_t>> whole;
    // Messages completed before a failure are still handed over along with the false.
    const bool ok = append(bytes, whole);
    for (auto& message : whole) out.push_back({std::move(message)});
    return ok;
}

}  // namespace qv::standin
