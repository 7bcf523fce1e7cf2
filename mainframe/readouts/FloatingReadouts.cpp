/*
 * Keeps the menu check marks, the stored places and the saved layout in step with the child window
 * table, which holds the windows and their state. At start-up applyLayout must run before restore,
 * because restore opens the rows whose keep-open flag is set. Opening through open or restore goes
 * by way of toggle, so the check marks follow there too.
 */
#include "mainframe/readouts/FloatingReadouts.h"

#include "mainframe/ChildWindows.h"
#include "ui/ChildWindow.h"

namespace qv {

void FloatingReadouts::toggle(ChildRow row) {
    const ReadoutSpec* readout = readoutOf(row);
    if (!readout) return;
    const bool open = children_.toggle(row);
    checkMenuItem_(readout->command, open);
    if (readout->secondCommand != 0) checkMenuItem_(readout->secondCommand, open);
}

void FloatingReadouts::open(ChildRow row) {
    if (!children_.isOpen(row)) toggle(row);
}

void FloatingReadouts::ended(const ReadoutSpec& readout) {
    checkMenuItem_(readout.command, false);
    if (readout.secondCommand != 0) checkMenuItem_(readout.secondCommand, false);
    // A default position stands for no remembered place, as for a closed readout in
    // fillLiveLayout.
    children_.position(readout.row) = ReadoutPosition{};
}

void FloatingReadouts::restore() {
    for (const ReadoutSpec& readout : floatingReadouts()) {
        // toggle would close a readout that is already open, so open ones are skipped.
        if (children_.keepOpen(readout.row) && !children_.isOpen(readout.row)) toggle(readout.row);
    }
}

void FloatingReadouts::applyLayout(const config::WindowLayout& layout) {
    for (const ReadoutSpec& readout : floatingReadouts()) {
        const config::FloatingReadoutPlacement& saved =
            layout.readouts[static_cast<size_t>(readout.layoutIndex)];
        // A readout already open keeps its own keep-open flag; only its stored corner is replaced.
        if (!children_.isOpen(readout.row)) children_.setKeepOpen(readout.row, 0, saved.active);
        children_.position(readout.row) = {saved.rectLeft, saved.rectTop};
    }
}

void FloatingReadouts::fillLiveLayout(config::LiveLayout& live) {
    for (const ReadoutSpec& readout : floatingReadouts()) {
        // Where an open readout stands now; a closed one opens at the default place next time.
        ReadoutPosition& at = children_.position(readout.row);
        if (const ui::ChildWindow* window = children_.window(readout.row)) {
            const QPoint corner = window->frameGeometry().topLeft();
            at = {corner.x(), corner.y()};
        } else {
            at = ReadoutPosition{};
        }
        live.readouts[static_cast<size_t>(readout.layoutIndex)] =
            config::FloatingReadoutPlacement{children_.keepOpen(readout.row), at.left, at.top};
    }
}

}  // namespace qv
