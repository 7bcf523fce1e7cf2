#pragma once
// The display configuration dialogs in the main frame: the makers of their eleven child-window
// rows and the "&Display" command, which toggles the dialog of the running system type (a type
// without one: nothing). The frame's passes refresh, reload and close them like every child
// window; closeDisplayDialogs closes them before the display document goes.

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
void closeDisplayDialogs(CMainFrame& frame);

}  // namespace qv
