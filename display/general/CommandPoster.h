#pragma once
// Where settings records post the messages they send on the command bus. The program's
// wiring plugs the command bus in; tests plug in a recording fake.

#include <cstdint>
#include <span>

namespace qv {

class CommandPoster {
public:
    virtual ~CommandPoster() = default;
    // Posts a "set" message of the given type and body as the program (source 3). Returns
    // whether it was queued.
    virtual bool postCommand(uint16_t type, std::span<const uint8_t> body) = 0;
};

}  // namespace qv
