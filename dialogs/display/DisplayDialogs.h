#pragma once
// The display configuration dialogs in the main frame: the makers of their eleven child-window
// rows (a ConfigDisplay form in the modeless dialog frame, laid out by displayDialogLayout);
// the frame's "&Display" command toggles the dialog of the running system type. The frame's passes refresh, reload and close them like every child
// window; the program closes every installed window before the display document goes.

#include <functional>

#include "dialogs/display/ConfigDisplay.h"

namespace qv {

class ChildWindowFactory;

struct DisplayDialogWiring {
    DisplayDialogServices services;
    // The display document of the displays window; null while there is none.
    std::function<CSubBottomData*()> document;
};

void installDisplayDialogs(ChildWindowFactory& factory, DisplayDialogWiring wiring);

}  // namespace qv
