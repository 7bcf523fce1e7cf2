#pragma once
// Whole messages out of a byte stream as it arrives: each start found by the 0x1601 marker,
// each end by the header's body size.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/messages/SonarMessageHeader.h"
#include "standins/sonar/WireMessage.h"

namespace qv::test {

class MessageFramer {
public:
    // Appends every message the bytes complete to out.
    void append(std::span<const uint8_t> bytes, std::vector<standin::ReceivedMessage>& out) {
        inbound_.insert(inbound_.end(), bytes.begin(), bytes.end());
        const uint8_t marker[2] = {kMessageMarker & 0xFF, kMessageMarker >> 8};
        size_t pos = 0;
        for (;;) {
            auto start = std::search(inbound_.begin() + static_cast<std::ptrdiff_t>(pos), inbound_.end(), marker,
                                     marker + 2);
            pos = static_cast<size_t>(start - inbound_.begin());
            if (inbound_.size() - pos < kMessageHeaderSize) break;
            SonarMessageHeader header;
            std::memcpy(&header, inbound_.data() + pos, sizeof header);
            const size_t total = kMessageHeaderSize + header.bodySize;
            if (inbound_.size() - pos < total) break;
            out.push_back({std::vector<uint8_t>(inbound_.begin() + static_cast<std::ptrdiff_t>(pos),
                                                inbound_.begin() + static_cast<std::ptrdiff_t>(pos + total))});
            pos += total;
        }
        inbound_.erase(inbound_.begin(), inbound_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, inbound_.size())));
    }
    void clear() { inbound_.clear(); }

private:
    std::vector<uint8_t> inbound_;
};

}  // namespace qv::test
