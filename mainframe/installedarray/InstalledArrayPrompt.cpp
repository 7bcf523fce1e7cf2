/*
 * Opens the hydrophone selection window when the model, the saved state and the command link call
 * for it, and follows the choice until the sonar has answered. Opening marks the choice unsettled;
 * it settles when the window is done with no switch pending, or when checkSettled sees a newer
 * choice list. The progress lives in MainFrameState, not in this class.
 */
#include "mainframe/installedarray/InstalledArrayPrompt.h"

#include <QMenu>
#include <climits>
#include <utility>

#include "core/app/COkarn2App.h"
#include "core/app/FrameTraits.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/CommandIds.h"
#include "mainframe/FrameCommands.h"
#include "mainframe/MainFrameState.h"

namespace qv {

InstalledArrayPrompt::InstalledArrayPrompt(Sources sources, MainFrameState& state,
                                           ChildWindows& children, FrameCommands& commands)
    : sources_(std::move(sources)), state_(state), children_(children), commands_(commands) {}

void InstalledArrayPrompt::prompt() {
    if (!frameTraits(sources_.app.systemType.load()).installedArrayPrompt) return;
    if (!state_.popupKavrin || state_.hydrophoneSelectionConfirmed) return;
    const bool linkUp = sources_.commandLinkUp && sources_.commandLinkUp();
    if (!linkUp || children_.isOpen(ChildRow::SonarConfigSelection)) return;
    // Through the setter, so that the sonar's next choice list settles it again.
    setHydrophoneSelectionSettled(false);
    children_.open(ChildRow::SonarConfigSelection);
}

// Unsettled stores the current list version as the mark to beat: with 5 stored, version 6 settles
// the choice and another 5 does not. INT_MAX is a mark no version can pass.
void InstalledArrayPrompt::setHydrophoneSelectionSettled(bool settled) {
    state_.hydrophoneSelectionSettled = settled;
    state_.arrayChoicesReference =
        settled || !sources_.arrayChoicesVersion ? INT_MAX : sources_.arrayChoicesVersion();
}

void InstalledArrayPrompt::hydrophoneSelectionDone(bool switchPending) {
    state_.hydrophoneSelectionConfirmed = true;
    // With a switch pending the choice stays open for checkSettled to close.
    if (!switchPending) setHydrophoneSelectionSettled(true);
}

void InstalledArrayPrompt::checkSettled() {
    if (state_.hydrophoneSelectionSettled || !sources_.arrayChoicesVersion) return;
    // The sonar answers a new array choice with a new choice list.
    if (sources_.arrayChoicesVersion() > state_.arrayChoicesReference) {
        state_.hydrophoneSelectionSettled = true;
        state_.arrayChoicesReference = INT_MAX;
    }
}

void InstalledArrayPrompt::updateMenuItem(QMenu* menu) {
    // The choice count is only trusted while the command link is up.
    const bool linkUp = sources_.commandLinkUp && sources_.commandLinkUp();
    // Without a link the count is -1, which is below 2 and so removes the item.
    const int count = linkUp && sources_.arrayChoiceCount ? sources_.arrayChoiceCount() : -1;
    const int shown = state_.shownArrayChoiceCount;
    if (count == shown) return;
    // Only crossing between one and two choices changes the menu: 1 to 3 adds the item, 3 to 4
    // just updates the count.
    if (shown > 1 && count < 2)
        removeMenuItem(menu);
    else if (shown <= 1 && count > 1)
        addMenuItem(menu);
    state_.shownArrayChoiceCount = count;
}

void InstalledArrayPrompt::addMenuItem(QMenu* menu) {
    if (!menu) return;
    // An item already carrying this id is kept, which prevents a duplicate.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == cmd::kHydrophoneSelection) return;
    menu->addAction(commands_.addAction(cmd::kHydrophoneSelection,
                                        QStringLiteral("Hydrophone &Selection"), menu));
}

void InstalledArrayPrompt::removeMenuItem(QMenu* menu) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == cmd::kHydrophoneSelection) {
            menu->removeAction(a);
            delete a;
            return;
        }
    }
}

}  // namespace qv
