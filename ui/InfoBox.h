#pragma once
// An information box of a program's main window (its About box): a dialog that belongs to
// that window. A window manager that minimises a dialog together with the window it belongs to
// (and that window's other dialogs, its readouts among them) would take the operator's whole
// display away for an information box, and offers a minimise box whatever the dialog asks for.
// Such a box asks for no minimise box and comes straight back when minimised anyway, which
// brings back whatever the window manager minimised with it.
//
// User-interface thread only.

class QDialog;

namespace qv::ui {

// Sets the box's frame (title, close box, no minimise or maximise box) and keeps it up.
void keepInfoBoxUp(QDialog& box);

}  // namespace qv::ui
