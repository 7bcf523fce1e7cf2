#pragma once
// Where settings records post the messages they send on the command bus. The program's
// wiring plugs the command bus in; tests plug in a recording fake.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv {

class CommandPoster {
public:
    virtual ~CommandPoster() = default;
    // As the bus's postMessage: 0 when queued (the message is moved from and belongs to the
    // bus); any other result leaves the message with the caller.
    virtual int postMessage(SonarMessagePtr&& message, int32_t source) = 0;
};

}  // namespace qv
