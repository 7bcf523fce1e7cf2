/*
 * Runs the life of the main frame's modeless child windows. open() has the factory make one and
 * puts it in the row's slot, the passes reach it there through apply(), and closeChild() or
 * deleteChild() empties the slot again. Ending a window can take two steps: the keep-open flag is
 * cleared first, and a later pass that finds it clear does the closing. A bathymetry display also
 * has an open field in the display settings, which is written through the setDisplayOpen hook when
 * the window is toggled or closed as a display.
 */
#include "mainframe/ChildWindows.h"

#include <algorithm>

#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplaySettings.h"

namespace qv {

void writeBathyDisplayOpen(DisplaySettings& store, BathyDisplayField field, bool open) {
    // Returns before changeBathyDisplay() is called, so None does not count as a change to the
    // record.
    if (field == BathyDisplayField::None) return;
    const uint8_t value = open ? 1 : 0;
    store.changeBathyDisplay([&](BathyDisplaySettings& display) {
        switch (field) {
            case BathyDisplayField::Interferometry: display.interferometryOpen = value; break;
            case BathyDisplayField::Binning: display.binningOpen = value; break;
            case BathyDisplayField::Seafloor: display.seafloorOpen = value; break;
            // This display's state is kept in uncertaintyMode, so opening it writes 1 over
            // whatever value was there.
            case BathyDisplayField::Uncertainty: display.uncertaintyMode = value; break;
            case BathyDisplayField::None: break;
        }
    });
}

ChildWindows::ChildWindows(const ChildWindowFactory& factory, Hooks hooks)
    : factory_(factory), hooks_(std::move(hooks)) {}

ChildWindows::~ChildWindows() {
    // The members still exist while this body runs, so the closes call the hooks as usual;
    // whatever the hooks refer to must outlive this object.
    closeAll();
}

ChildWindows::Slot& ChildWindows::slot(ChildRow row, int channel) {
    // A channel out of range is clamped, not rejected: with channels 0 to 5, 9 gives slot 5 and -1
    // gives slot 0. Capture windows live in their own array, so the ConfigImageCapture entry of
    // rows_ never holds a window.
    if (row == ChildRow::ConfigImageCapture) return captures_[static_cast<size_t>(std::clamp(channel, 0, kCaptureChannels - 1))];
    return rows_[static_cast<size_t>(row)];
}

const ChildWindows::Slot& ChildWindows::slot(ChildRow row, int channel) const {
    // The other overload only picks an element and writes nothing, so casting const away here is
    // harmless and the lookup rule stays in one place.
    return const_cast<ChildWindows*>(this)->slot(row, channel);
}

ui::ChildWindow* ChildWindows::window(ChildRow row, int channel) const {
    return slot(row, channel).window.get();
}

bool ChildWindows::keepOpen(ChildRow row, int channel) const {
    // The flag is read from the slot of flagRow, which may differ from the row's own slot: rows
    // with the same flagRow share one flag, and clearing it for one clears it for all of them.
    return slot(childRowSpec(row).flagRow, channel).keepOpen;
}

void ChildWindows::setKeepOpen(ChildRow row, int channel, bool keep) {
    slot(childRowSpec(row).flagRow, channel).keepOpen = keep;
}

ReadoutPosition& ChildWindows::position(ChildRow row) {
    return slot(row, 0).position;
}

const ReadoutPosition& ChildWindows::position(ChildRow row) const {
    return slot(row, 0).position;
}

bool ChildWindows::shown(const ui::ChildWindow& window) const {
    return hooks_.isShown ? hooks_.isShown(window) : window.isVisible();
}

void ChildWindows::deleteChild(ChildRow row, int channel) {
    Slot& s = slot(row, channel);
    if (!s.window) return;
    // Out of the slot first: nothing the window does while it goes finds it there.
    std::unique_ptr<ui::ChildWindow> window = std::move(s.window);
    // Cut before the destructor runs, so the window has no owner left to report to while it goes.
    window->setOwner(nullptr);
    window.reset();
    // Called last, with the window destroyed and the slot empty, so a hook that asks isOpen() gets
    // false.
    if (hooks_.windowLife) hooks_.windowLife(row, false);
}

void ChildWindows::closeChild(ChildRow row, int channel) {
    Slot& s = slot(row, channel);
    if (!s.window) return;
    // The keep-open flag is left as it is; callers that end a window for good clear it themselves,
    // as toggle() does.
    s.window->hide();
    deleteChild(row, channel);
}

void ChildWindows::refreshOrCloseChild(ChildRow row, int channel) {
    Slot& s = slot(row, channel);
    if (!s.window) return;
    // The flag is tested before visibility, so a window that is hidden or behind a minimised frame
    // is still closed once its flag is clear.
    if (!keepOpen(row, channel)) {
        closeChild(row, channel);
        return;
    }
    if (shown(*s.window)) s.window->refresh();
}

void ChildWindows::reloadOrCloseChild(ChildRow row, int channel) {
    Slot& s = slot(row, channel);
    if (!s.window) return;
    if (!keepOpen(row, channel)) {
        closeChild(row, channel);
        return;
    }
    // Unlike the refresh, a reload does not ask shown(): a window out of sight takes the new
    // values too.
    if (readoutOf(row)) s.window->updateText();
    else s.window->loadControls();
}

ui::ChildWindow* ChildWindows::open(ChildRow row, int channel) {
    Slot& s = slot(row, channel);
    // A window already open is returned untouched: it is not placed or shown again, and its flag
    // is not set.
    if (s.window) return s.window.get();
    // Set before the window exists, so no pass can find the new window with a clear flag and close
    // it at once.
    setKeepOpen(row, channel, true);
    s.window = factory_.make({row, channel, hooks_.parent});
    // A readout carries what the operator watches and its alarm's red: it stays above the
    // windows of every program (the target logger's window opens, and comes up again with each
    // marked target, where the operator may have left a readout).
    if (readoutOf(row)) s.window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Every window answers to its class name (the form frames set it themselves).
    if (s.window->objectName().isEmpty()) {
        const std::string_view name = childRowSpec(row).className;
        // The length is passed because a string_view need not end in a null character.
        s.window->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    s.window->setOwner(hooks_.owner);
    // The slot is already filled, so this hook and the next can find the window by its row, while
    // nothing is on screen yet.
    if (hooks_.windowLife) hooks_.windowLife(row, true);
    if (hooks_.place) hooks_.place(row, *s.window);
    // Comes last because Qt hides a widget whose window flags change; the stay-on-top flag must be
    // set by now.
    s.window->show();
    return s.window.get();
}

bool ChildWindows::toggle(ChildRow row, int channel) {
    const ChildRowSpec& spec = childRowSpec(row);
    if (isOpen(row, channel)) {
        if (spec.bathyField != BathyDisplayField::None && hooks_.setDisplayOpen)
            hooks_.setDisplayOpen(spec.bathyField, false);
        closeChild(row, channel);
        // For a row that shares its flag this clears it for the others too, so another recording
        // dialog still open is closed by the next pass that applies a keep-open rule to it.
        setKeepOpen(row, channel, false);
        return false;
    }
    // The advanced bathymetry dialog replaces the basic one; the basic one leaves it alone.
    if (row == ChildRow::BathyAdvancedConfiguration && isOpen(ChildRow::BathyBasicConfiguration)) {
        closeChild(ChildRow::BathyBasicConfiguration);
        setKeepOpen(ChildRow::BathyBasicConfiguration, 0, false);
    }
    open(row, channel);
    if (spec.bathyField != BathyDisplayField::None && hooks_.setDisplayOpen) hooks_.setDisplayOpen(spec.bathyField, true);
    return true;
}

void ChildWindows::closeDisplay(ChildRow row) {
    // The field is written even when the row has no window, since only closeChild() checks for
    // one.
    if (hooks_.setDisplayOpen) hooks_.setDisplayOpen(childRowSpec(row).bathyField, false);
    closeChild(row);
}

void ChildWindows::apply(ChildRule rule, ChildRow row, int channel) {
    Slot& s = slot(row, channel);
    // A closed row ends here, so a pass can list rows without checking which are open.
    if (!s.window) return;
    const bool keep = keepOpen(row, channel);
    switch (rule) {
        case ChildRule::RefreshOrClose:
            refreshOrCloseChild(row, channel);
            break;
        case ChildRule::ReloadOrClose:
            reloadOrCloseChild(row, channel);
            break;
        case ChildRule::CloseWhenDone:
            if (!keep) closeChild(row, channel);
            break;
        case ChildRule::CloseAlways:
            closeChild(row, channel);
            // The window goes whatever its flag says, and the flag is cleared so that it matches
            // the closed row.
            setKeepOpen(row, channel, false);
            break;
        case ChildRule::RefreshIfShown:
            // Does not look at the flag, so this rule never closes a window.
            if (shown(*s.window)) s.window->refresh();
            break;
        case ChildRule::ReadoutRefresh:
        case ChildRule::ReadoutReload:
            // The hook runs while the readout's window still exists. The close below looks up slot
            // and flag again, so it works with whatever the hook left there.
            if (!keep && hooks_.readoutDone) {
                if (const ReadoutSpec* readout = readoutOf(row)) hooks_.readoutDone(*readout);
            }
            if (rule == ChildRule::ReadoutRefresh) refreshOrCloseChild(row, channel);
            else reloadOrCloseChild(row, channel);
            break;
        case ChildRule::DisplayPaint:
            if (!keep) closeDisplay(row);
            else if (shown(*s.window)) s.window->refresh();
            break;
        case ChildRule::DisplayReload:
            // Refreshes without asking shown(), where DisplayPaint skips a window out of sight.
            if (!keep) closeDisplay(row);
            else s.window->refresh();
            break;
        case ChildRule::None:
            break;
    }
}

void ChildWindows::runPass(std::span<const ChildPassStep> steps) {
    for (const ChildPassStep& step : steps) {
        switch (step.selection) {
            case ChildPassStep::Each:
                for (ChildRow row : step.rows) apply(step.rule, row);
                break;
            case ChildPassStep::FirstOpen:
                // The order of the rows is their priority, and at most one gets the rule: if the
                // second and third are open, only the second does. The inner break leaves this
                // loop, not just the test.
                for (ChildRow row : step.rows) {
                    if (!isOpen(row)) continue;
                    apply(step.rule, row);
                    break;
                }
                break;
            // Goes over the capture channels and ignores step.rows.
            case ChildPassStep::ImageCaptures:
                for (int channel = 0; channel < kCaptureChannels; ++channel)
                    apply(step.rule, ChildRow::ConfigImageCapture, channel);
                break;
        }
    }
}

bool ChildWindows::find(const ui::ChildWindow& window, ChildRow& row, int& channel) const {
    for (int r = 0; r < kChildRowCount; ++r) {
        // Compares addresses. A window being deleted has already left its slot and is not found;
        // row and channel then keep the caller's values.
        if (rows_[static_cast<size_t>(r)].window.get() == &window) {
            row = static_cast<ChildRow>(r);
            channel = 0;
            return true;
        }
    }
    for (int c = 0; c < kCaptureChannels; ++c) {
        if (captures_[static_cast<size_t>(c)].window.get() == &window) {
            row = ChildRow::ConfigImageCapture;
            channel = c;
            return true;
        }
    }
    return false;
}

void ChildWindows::closeAll() {
    closeRows(false);
}

void ChildWindows::closeInstalled() {
    closeRows(true);
}

void ChildWindows::closeRows(bool onlyInstalled) {
    // Rows close in table order. Those without a keep-open flag are deleted without being hidden
    // first, and the capture row is left for the channel loop at the end.
    for (const ChildRowSpec& spec : childRowSpecs()) {
        if (spec.row == ChildRow::ConfigImageCapture || !isOpen(spec.row)) continue;
        if (onlyInstalled && !factory_.hasMaker(spec.row)) continue;
        // A bathymetry display takes its open field with it: nobody is left to draw its lists.
        if (spec.bathyField != BathyDisplayField::None) closeDisplay(spec.row);
        else if (spec.hasKeepOpenFlag) closeChild(spec.row);
        else deleteChild(spec.row);
    }
    // All capture channels hang on the one maker of their row, so they are closed together or left
    // together.
    if (onlyInstalled && !factory_.hasMaker(ChildRow::ConfigImageCapture)) return;
    for (int channel = 0; channel < kCaptureChannels; ++channel) closeChild(ChildRow::ConfigImageCapture, channel);
}

}  // namespace qv
