#pragma once
// The bathymetry configuration dialogs in the main frame: the makers of their three
// child-window rows (each model in the modeless dialog frame with its layout) and the commands
// that toggle them: "Basic &Controls", "&Advanced Controls" (which replaces an open basic
// dialog) and "&Engineering Controls". Called once by the program after it made the frame, on
// the models with bathymetry; the frame's passes refresh, reload and close them like every
// child window, and a saved layout reopens the basic or the advanced one.

#include "bathymetry/ui/BathyDialogServices.h"

namespace qv {

class ChildWindowFactory;

void installBathyDialogs(ChildWindowFactory& factory, const BathyDialogServices& services);

}  // namespace qv
