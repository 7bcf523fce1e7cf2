#pragma once
// What the main window's dialogs read and change of the running engine: the links' counters,
// the shared records and the situation. None is owned; each outlives the window.

#include "engine/core/EngineRecords.h"
#include "engine/links/SocketStates.h"
#include "engine/sensors/SituationState.h"

namespace qv::engine {

struct EngineView {
    const SocketStates& sockets;
    const EngineRecords& records;
    SituationState& situation;
};

}  // namespace qv::engine
