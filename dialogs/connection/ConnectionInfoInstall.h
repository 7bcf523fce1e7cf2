#pragma once
// The "Connection Information" windows in the main frame: the makers of their five child-window
// rows and the "&Connection Information" command, which toggles the variant of the running
// system type. The frame's passes refresh them while visible and close them after "Done"; the
// program closes every installed window before the topside links go.

#include "core/app/SystemType.h"
#include "dialogs/connection/ConnectionInfo.h"

namespace qv {

class ChildWindowFactory;

struct ConnectionInfoWiring {
    ConnectionStates states{};
    SystemType systemType = kNoSystemType;
};

void installConnectionInfo(ChildWindowFactory& factory, ConnectionInfoWiring wiring);

}  // namespace qv
