#pragma once
// The navigation configuration dialogs in the main frame: the makers of their child-window
// rows ("Configure Navigation Offsets", the heave sensor's lever arms, "Configure Sensor
// Placement", "Configure Layback", "Navigation Sources", "Motion Tolerant Data") and of the
// cable counter readout (their commands are rows of the frame's command table). The frame's passes refresh, reload and
// close them like every child window; the program closes them before the navigation input and
// the general settings go.

#include "dialogs/navigation/NavigationDialogServices.h"

namespace qv {

class ChildWindowFactory;

void installNavigationDialogs(ChildWindowFactory& factory, NavigationDialogServices services);

}  // namespace qv
