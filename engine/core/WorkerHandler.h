#pragma once
// What a processing worker does with each message it takes from its queue. Workers 0..6 hand
// element messages to their ping assembler, worker 7 sensor messages to the sensor
// processing; the program plugs the handlers in.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv::engine {

class WorkerHandler {
public:
    virtual ~WorkerHandler() = default;
    // Handles one message of worker `worker`. Returns 0 when the handler took the message
    // (moved it out of `message` to keep or pass on); with any other result, or whatever is
    // still left in `message`, the worker frees it.
    virtual int32_t process(SonarMessagePtr& message, int worker) = 0;
};

}  // namespace qv::engine
