#pragma once
// Hands one target to the target link: the start message (when it could be built), the pings
// in order until the first empty slot, then the end message with the number processed.

#include <cstdint>
#include <functional>
#include <optional>

#include "display/targetexport/TargetExportServices.h"
#include "display/targetexport/TargetMessages.h"

namespace qv {

enum class PingFailure {
    Counted,     // a ping message that cannot be built still counts as processed
    EndsSending  // it ends the pings; the end message reports those sent
};

// ping(k) for k = 0 .. count - 1; nullopt (an empty slot) ends the loop. Returns the number
// processed.
uint32_t sendTargetMessages(const SonarMessageHeader& base, SonarMessagePtr start, uint32_t count,
                            const std::function<std::optional<TargetPing>(uint32_t)>& ping,
                            PingFailure failure, const std::function<int(SonarMessagePtr)>& send);

}  // namespace qv
