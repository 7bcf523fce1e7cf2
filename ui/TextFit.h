#pragma once
// Widths that keep a window's texts whole: a drop-down list as wide as its longest item, a
// window as wide as the title its window manager draws. User-interface thread only.

class QComboBox;
class QFileDialog;
class QWidget;

namespace qv::ui {

// Makes a drop-down list at least as wide as it needs to show any of its items whole in its
// closed box (the toolkit's measure of a list sized to its contents: text, icon, frame and
// arrow), plus `indent` where the box draws something of its own before the text, and never
// narrower than `least` (a width the window gave it). Called
// after every change of the items: a list filled after its window was shown otherwise keeps
// the minimum the toolkit measured while it was empty, and its window's layout squeezes the
// items to a few letters.
void fitListToItems(QComboBox& list, int indent = 0, int least = 0);

// The width a window manager's title bar needs to show the window's title whole.
int titleBarWidth(const QWidget& window);

// Keeps a window at least as wide as its title bar needs (and as its layout needs), from now
// on: the minimum follows the title and the layout, and a window whose own code fixed its
// width grows only where its title would be cut.
void keepTitleWhole(QWidget& window);

// Keeps the columns of a file dialog's detail view whole: size, type and date as wide as their
// texts, the name taking the width left (a date cut to "15/12/2026 1..." tells nothing). Takes
// effect when the dialog is shown, its views being made then; a native dialog is left as its
// system draws it.
void keepFileColumnsWhole(QFileDialog& dialog);

}  // namespace qv::ui
