/*
 * Restores the panel's top-level window if minimised, then raises and activates it.
 */
#include "targets/ui/TargetViewPanel.h"

namespace qv::glimmark {

void TargetViewPanel::bringToFront() {
    QWidget* w = window();
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
}

}  // namespace qv::glimmark
