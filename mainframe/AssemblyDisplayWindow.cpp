/*
 * Passes the main frame's calls on to the displays assembly, asking it anew for its window,
 * document or floating frame each time and keeping no pointer to them. Where one is absent the
 * call does nothing or answers with null, false or no value. Floating frames are addressed by a
 * plain number, which is checked before it becomes a slot. The cursor readout goes through the
 * document's DisplayState, which knows the view under the cursor.
 */
#include "mainframe/AssemblyDisplayWindow.h"

#include "display/document/CSubBottomData.h"
#include "display/frames/MiniFrame.h"
#include "display/views/DisplayView.h"
#include "display/window/DisplayWindowAssembly.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

MiniFrame* floating(DisplayWindowAssembly& displays, int frame) {
    // A number out of range is answered with null before the cast, so the callers' null test
    // covers it as well.
    if (frame < 0 || frame > static_cast<int>(FloatingFrameSlot::SubBottom2)) return nullptr;
    return displays.floatingFrame(static_cast<FloatingFrameSlot>(frame));
}

}  // namespace

void AssemblyDisplayWindow::showControls(bool shown) {
    if (DisplayWindow* w = displays_.window()) w->showControls(shown);
}

bool AssemblyDisplayWindow::hasNothingToShow() const {
    const DisplayWindow* w = displays_.window();
    // Without a window the answer is false, which is not a statement that there is something to
    // show.
    return w && w->hasNothingToShow();
}

void AssemblyDisplayWindow::layoutPanes(int width, int availableHeight) {
    if (DisplayWindow* w = displays_.window()) w->layoutPanes(width, availableHeight);
}

void AssemblyDisplayWindow::place(int x, int y, int width, int height) {
    // The height left for the displays can come out negative in a small frame; it is then taken as
    // 0.
    if (DisplayWindow* w = displays_.window()) w->setGeometry(x, y, width, std::max(0, height));
}

void AssemblyDisplayWindow::applySideScanLayout() {
    displays_.applySideScanLayout();
}

void AssemblyDisplayWindow::applySubBottomLayout() {
    displays_.applySubBottomLayout();
}

void AssemblyDisplayWindow::refreshFloatingFrameLayout(int frame) {
    if (MiniFrame* f = floating(displays_, frame)) f->refreshLayout();
}

void AssemblyDisplayWindow::applyFloatingFramePlacement(int frame, const settings::WindowPlacementRecord& placement) {
    // A frame made hidden stays so until the main frame shows it.
    if (MiniFrame* f = floating(displays_, frame); f && f->isVisible()) ui::applyFramePlacement(*f, placement);
}

void AssemblyDisplayWindow::toggleFloatingFrameMinimised(int frame, bool hideWhenMinimised) {
    MiniFrame* f = floating(displays_, frame);
    if (!f) return;
    settings::WindowPlacementRecord placement = ui::framePlacementOf(*f);
    // Any status other than normal, not just minimised, is turned back to normal.
    const bool minimise = placement.status == settings::WindowPlacementRecord::kStatusNormal;
    placement.status = minimise ? settings::WindowPlacementRecord::kStatusMinimised
                                : settings::WindowPlacementRecord::kStatusNormal;
    ui::applyFramePlacement(*f, placement);
    // Hiding belongs to the minimising half alone and comes after the placement is applied;
    // restoring never hides.
    if (minimise && hideWhenMinimised) f->hide();
}

std::optional<bool> AssemblyDisplayWindow::floatingFrameShownNormally(int frame) const {
    const MiniFrame* f = floating(displays_, frame);
    // No value means there is no such frame, as opposed to false for a frame that exists but is
    // not shown normally.
    if (!f) return std::nullopt;
    return f->shownNormally();
}

DisplayState* AssemblyDisplayWindow::displayState() {
    CSubBottomData* document = displays_.document();
    return document ? &document->state() : nullptr;
}

std::optional<CursorReadout> AssemblyDisplayWindow::cursorReadout() {
    DisplayState* state = displayState();
    if (!state) return std::nullopt;
    // The side-scan view wins if both are set.
    DisplayView* view = state->sideScanViewUnderCursor ? state->sideScanViewUnderCursor : state->subBottomViewUnderCursor;
    if (!view) return std::nullopt;
    // Called before the state's cursor fields are copied, so the readout is taken from the state
    // as this call leaves it.
    view->updateCursorReadout();
    // A ping number below 1 is reported as 0, which keeps a negative one from becoming a huge
    // unsigned number: -1 gives 0, 57 stays 57.
    return CursorReadout{.sideScanView = view == state->sideScanViewUnderCursor,
                         .ping = state->cursorPingNumber < 1 ? 0u : static_cast<uint32_t>(state->cursorPingNumber),
                         .depth = static_cast<float>(state->cursorDepth),
                         .x = state->cursorPositionX,
                         .y = state->cursorPositionY,
                         .kind = state->cursorPositionUnits};
}

const CSubBottomData* AssemblyDisplayWindow::document() const {
    return displays_.document();
}

std::vector<const QWidget*> AssemblyDisplayWindow::transmittingWaterfalls() const {
    return displays_.transmittingFrames();
}

}  // namespace qv
