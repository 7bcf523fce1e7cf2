#pragma once
// Whole messages out of a byte stream as it arrives: each start found by the 0x1601 marker at
// any byte, each end by the header's body size. A lone first marker byte at the end of what
// arrived is kept, since the next read may complete the marker.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "standins/sonar/WireMessage.h"

namespace qv::standin {

class MessageFramer {
public:
    // Bodies above largestBody make append() fail: the stream cannot be trusted after them.
    explicit MessageFramer(std::uint32_t largestBody = std::numeric_limits<std::uint32_t>::max())
        : largestBody_(largestBody) {}

    // Appends every whole message (header and body) the bytes complete to out. Returns false
    // when a header announces a body above the largest; what was buffered is then dropped.
    bool append(std::span<const std::uint8_t> bytes, std::vector<std::vector<std::uint8_t>>& out);
    bool append(std::span<const std::uint8_t> bytes, std::vector<ReceivedMessage>& out);
    void clear() { inbound_.clear(); }

private:
    std::uint32_t largestBody_;
    std::vector<std::uint8_t> inbound_;
};

}  // namespace qv::standin
