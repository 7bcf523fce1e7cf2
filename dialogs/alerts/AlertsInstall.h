#pragma once
// The alerts, network, companion-program and system time dialogs and the five floating
// readouts in the main frame: the makers of their nine child-window rows. The frame's command
// table toggles them ("&Alerts", "Net&work", "Quorvane Apps", "S&ystem Time Set" and the
// readout commands), its alarm checks open the readouts, and its passes refresh, reload and
// close them like every child window; the program closes every installed window before the
// display document and the subsystems they read go.

#include <functional>
#include <optional>

#include "core/app/SystemType.h"
#include "dialogs/alerts/SystemDialogs.h"

namespace qv {

class ChildWindowFactory;
class CSubBottomData;
class StatusMonitor;

struct AlertsAndReadoutsWiring {
    StatusMonitor& monitor;
    NetworkDialogServices network;
    TimeSync& timeSync;
    GeneralSettings& general;
    SystemType systemType = kNoSystemType;
    // The program processes bathymetry (the readouts' depth rule, as the status line's).
    std::function<bool()> bathymetric;
    // The active survey's depth unit code; none without an active survey.
    std::function<std::optional<int32_t>()> depthUnits;
    // The display document of the displays window; null while there is none.
    std::function<CSubBottomData*()> document;
};

void installAlertsAndReadouts(ChildWindowFactory& factory, AlertsAndReadoutsWiring wiring);

}  // namespace qv
