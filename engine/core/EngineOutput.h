#pragma once
// The engine's one way to send a result to the main program. The data output link
// implements it; processing code and the main window call it from any thread.

#include "common/messages/SonarMessage.h"

namespace qv::engine {

class EngineOutput {
public:
    virtual ~EngineOutput() = default;
    // Queues the message for the data output link. 0 when queued; -1 (no message, no output
    // queue or no marker) or -2 (queue full) otherwise, the message then freed and, for a
    // queue that refused it, counted as dropped.
    virtual int postEngineOutput(SonarMessagePtr message) = 0;
};

}  // namespace qv::engine
