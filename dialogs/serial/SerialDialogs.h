#pragma once
// The serial port and NMEA navigation dialogs in the main frame: the makers of the five
// "Configure Serial Ports" rows, of configNav and of configNavOut. Their commands ("&Serial
// Ports", "&NMEA Navigation", "Navigation O&utputs") are rows of the frame's command table.
// The program closes every installed window before the objects they read go.

#include <functional>

#include "dialogs/serial/SerialDialogServices.h"

namespace qv {

class ChildWindowFactory;
class RemoteSerial;
class SerialOutput;

struct SerialDialogWiring {
    NavigationInput& navigation;
    GeneralSettings& general;
    SystemInfoStore& systemInfo;
    RemoteSerial& remoteSerial;
    SerialOutput& serialOutput;
    SensorReopens reopens;
    // The present COM ports (none: the device nodes of the COM prefix).
    PresentPorts presentPorts = {};
};

void installSerialDialogs(ChildWindowFactory& factory, SerialDialogWiring wiring);

}  // namespace qv
