#pragma once
// The display configuration dialogs in the main frame: the makers of their eleven child-window
// rows (a ConfigDisplay form in the modeless dialog frame, laid out by displayDialogLayout)
// and the "&Display" command, which toggles the dialog of the running system type (a type
// without one: nothing). The frame's passes refresh, reload and close them like every child
// window; the program closes every installed window before the display document goes.

#include <functional>

#include "dialogs/display/ConfigDisplay.h"

namespace qv {

class CMainFrame;

struct DisplayDialogWiring {
    DisplayDialogServices services;
    std::function<int()> systemType;
    // The display document of the displays window; null while there is none.
    std::function<CSubBottomData*()> document;
};

void installDisplayDialogs(CMainFrame& frame, DisplayDialogWiring wiring);

}  // namespace qv
