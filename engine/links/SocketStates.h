#pragma once
// The traffic of the engine's three links, for the connection dialog: per link the connected
// flag and the socket counters, the dropped counts of the two sending links, and the output
// queue's fill. Each link thread writes its own entry (the output path's dropped count and
// fill also by the producers); the main window reads.

#include <array>
#include <atomic>
#include <cstdint>

#include "common/net/SocketStats.h"
#include "engine/links/EngineLinkSettings.h"

namespace qv::engine {

struct LinkStates {
    std::atomic<uint32_t> connected{0};
    net::SocketStats stats;
    std::atomic<uint32_t> dropped{0};  // messages not sent while connected
};

class SocketStates {
public:
    virtual ~SocketStates() = default;
    LinkStates& link(EngineLinkKind kind) { return links_[static_cast<size_t>(kind)]; }
    const LinkStates& link(EngineLinkKind kind) const { return links_[static_cast<size_t>(kind)]; }
    std::atomic<float> outputFill{0.0f};  // output queue entries / 2048

private:
    std::array<LinkStates, kEngineLinkCount> links_;
};

}  // namespace qv::engine
