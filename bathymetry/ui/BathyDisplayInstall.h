#pragma once
// The bathymetry displays in the main frame: the makers of their four child-window rows (the
// frame's command table opens them where the sonar model's menu has them; the windows
// themselves can still be restored with a saved layout). Called once by the program after it
// made the frame; the frame's passes paint and close them like every child window.

#include "bathymetry/ui/BathyDisplayServices.h"

namespace qv {

class CMainFrame;
class ChildWindowFactory;

// The makers of the four display rows alone (what a test without the whole frame plugs).
void plugBathymetryDisplayMakers(ChildWindowFactory& factory, const BathyDisplayServices& services);
void installBathymetryDisplays(CMainFrame& frame, const BathyDisplayServices& services);

}  // namespace qv
