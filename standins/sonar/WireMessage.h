#pragma once
// A whole message as it travels on a link: the 16-byte header, then the body; and a message
// as a stand-in received it.

#include <cstdint>
#include <span>
#include <vector>

namespace qv::standin {

struct WireFields {
    std::uint8_t session = 0;
    std::uint8_t subsystem = 0;
    std::uint8_t channel = 0;
    std::uint8_t sequence = 0;
};

// A message as a stand-in received it.
struct ReceivedMessage {
    std::vector<std::uint8_t> bytes;  // header and body as they arrived
    std::uint16_t type() const;
    std::uint8_t commandType() const;
    std::uint8_t session() const;
    std::uint8_t channel() const;
    std::uint8_t sequence() const;
    std::span<const std::uint8_t> body() const;
};

std::vector<std::uint8_t> wireMessage(std::uint16_t type, std::uint8_t commandType,
                                      std::span<const std::uint8_t> body = {}, WireFields fields = {});

}  // namespace qv::standin
