#pragma once

#include "core/app/SystemType.h"
// The About boxes ("About Quorvane", and the Nerrin edition's own) as modal Qt dialogs.

class QWidget;
class QDialog;

namespace qv {

// Builds the box for the system type (not shown); the caller owns it.
QDialog* makeAboutBox(QWidget* parent, SystemType systemType, bool externalKavrin);
// Builds and runs it modally.
void showAboutBox(QWidget* parent, SystemType systemType, bool externalKavrin);

}  // namespace qv
