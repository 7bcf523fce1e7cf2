#pragma once
// Where the pre-processor hands the three status records of the bathymetry engine. The
// main window implements it (its records, its bathymetric results display and its
// auxiliary sensor dialog); the program wiring plugs it into the pre-processor.
//
// The calls come from the bus worker threads, possibly from two buses at once; an
// implementation copies the body (it is only valid during the call) under its own lock and
// never calls back into a bus.

#include <cstdint>
#include <span>

#include "common/messages/MessageTypes.h"

namespace qv {

class EngineStatusReceiver {
public:
    virtual ~EngineStatusReceiver() = default;

    // 3060: for the bathymetric results display's status line, while that display is open.
    virtual void takeEngineStatus(std::span<const uint8_t, kEngineStatusBodySize> body) = 0;
    // 3061: for the auxiliary sensor status dialog's statistics, while that dialog is open.
    virtual void takeSensorStatus(std::span<const uint8_t, kEngineSensorStatusBodySize> body) = 0;
    // 3062: the main frame's engine check status, always.
    virtual void takeEngineCheckStatus(std::span<const uint8_t, kEngineCheckStatusBodySize> body) = 0;
};

}  // namespace qv
