#pragma once
// The bathymetry displays in the main frame: the makers of their four child-window rows (the
// frame's command table opens them where the sonar model's menu has them; the windows
// themselves can still be restored with a saved layout). Called once by the program after it
// made the frame; the frame's passes paint and close them like every child window.

#include "bathymetry/ui/BathyDisplayServices.h"

namespace qv {

class ChildWindowFactory;

void installBathymetryDisplays(ChildWindowFactory& factory, const BathyDisplayServices& services);

}  // namespace qv
