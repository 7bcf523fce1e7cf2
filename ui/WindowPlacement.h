#pragma once
// Window placement records of real windows: taken from a window, and applied to one.

#include "common/settings/WindowPlacement.h"

class QWidget;

namespace qv::ui {

// The placement record of a window: its state and its normal rectangle on the screen.
settings::WindowPlacementRecord placementOf(const QWidget& window);
// Puts a window where the record says: its normal state and rectangle (a record without a
// usable rectangle leaves it where it is), then a minimised or maximised state.
void applyPlacement(QWidget& window, const settings::WindowPlacementRecord& record);

}  // namespace qv::ui
