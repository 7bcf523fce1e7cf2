#pragma once
// What the main frame does with the displays window that fills its client area: sizing and
// placing it, showing its control panel, re-applying the side-scan and sub-bottom layouts and
// the floating waterfall frames' pane sizes and placements. The program plugs in the real
// displays window; tests plug in a recorder.

#include <optional>
#include <vector>

#include "common/settings/WindowPlacement.h"
#include "mainframe/StatusLine.h"

class QWidget;

namespace qv {

class CSubBottomData;
struct DisplayState;

class FrameDisplayWindow {
public:
    virtual ~FrameDisplayWindow() = default;
    virtual void showControls(bool shown) = 0;
    // Nothing to show in the frame's client area: no pane frame (the waterfalls are floating
    // frames of their own) and the control panel hidden.
    virtual bool hasNothingToShow() const { return false; }
    // Sizes the displays area and the control panel; nothing for a width or height not above 0.
    virtual void layoutPanes(int width, int availableHeight) = 0;
    // Moves and sizes the window inside the frame's client area.
    virtual void place(int x, int y, int width, int height) = 0;
    // Takes the requested side-scan (sub-bottom) layout into the applied one and lays out again.
    virtual void applySideScanLayout() = 0;
    virtual void applySubBottomLayout() = 0;
    // Floating waterfall frame n (0 motion tolerant ... 5 second sub-bottom); frames the
    // arrangement did not make are skipped.
    virtual void refreshFloatingFrameLayout(int frame) = 0;
    virtual void applyFloatingFramePlacement(int frame, const settings::WindowPlacementRecord& placement) = 0;
    // Switches floating frame n between shown normally and minimised (from minimised or
    // maximised it comes back normal); hideWhenMinimised also hides it once minimised. A
    // frame the arrangement did not make: nothing.
    virtual void toggleFloatingFrameMinimised(int frame, bool hideWhenMinimised) = 0;
    // Whether floating frame n is on the screen as made to show (neither minimised nor
    // hidden); none for a frame the arrangement did not make.
    virtual std::optional<bool> floatingFrameShownNormally(int /*frame*/) const { return std::nullopt; }
    // The display document whose latest values the status bar shows; none before it exists.
    virtual const CSubBottomData* document() const { return nullptr; }
    // The display settings the document shares with its views (speed correction); none
    // before the document exists.
    virtual DisplayState* displayState() { return nullptr; }
    // The view under the mouse (side-scan first, else sub-bottom) refreshes the document's
    // cursor readout, which is returned; none while no waterfall had the mouse.
    virtual std::optional<CursorReadout> cursorReadout() { return std::nullopt; }
    // The floating waterfall frames shown now whose sonar channel transmits (what the operator
    // watches, kept clear by the windows opened beside the frame); none without floating frames.
    virtual std::vector<const QWidget*> transmittingWaterfalls() const { return {}; }
};

}  // namespace qv
