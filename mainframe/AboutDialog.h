#pragma once
// The About boxes ("About Quorvane", and the Nerrin edition's own) as modal Qt dialogs.

class QWidget;
class QDialog;

namespace qv {

// Builds the box for the system type (not shown); the caller owns it.
QDialog* makeAboutBox(QWidget* parent, int systemType, bool externalKavrin);
// Builds and runs it modally.
void showAboutBox(QWidget* parent, int systemType, bool externalKavrin);

}  // namespace qv
