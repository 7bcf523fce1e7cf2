/*
 * Owns up to one window per display kind and mirrors whether it is open into the bathymetry
 * display record. Opening fills a slot and sets its keepOpen flag; a window that wants to end only
 * clears that flag through its owner callback. The next pass of apply then destroys it, or paints
 * it if the flag still stands.
 */
#include "bathymetry/ui/BathyDisplayWindows.h"

#include "bathymetry/ui/BathymetricBinningDisplay.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "bathymetry/ui/BathymetricUncertaintyDisplay.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplayStore.h"

namespace qv {

BathyDisplayWindows::BathyDisplayWindows(const BathyDisplayServices& services, QWidget* parent)
    : services_(services), parent_(parent) {}

// Going through close() also clears the open field of each window still open.
BathyDisplayWindows::~BathyDisplayWindows() { closeAll(); }

bool BathyDisplayWindows::isOpen(BathyDisplayKind kind) const { return slot(kind).window != nullptr; }
bool BathyDisplayWindows::keepOpen(BathyDisplayKind kind) const { return slot(kind).keepOpen; }
BathyDisplayBase* BathyDisplayWindows::window(BathyDisplayKind kind) const { return slot(kind).window.get(); }

void BathyDisplayWindows::toggle(BathyDisplayKind kind) {
    if (isOpen(kind)) close(kind);
    else open(kind);
}

void BathyDisplayWindows::setOpenField(BathyDisplayKind kind, bool open) {
    LockedBathyDisplay d = services_.store.lockBathyDisplay();
    const uint8_t v = open ? 1 : 0;
    switch (kind) {
        case BathyDisplayKind::Results: d->interferometryOpen = v; break;
        case BathyDisplayKind::Binning: d->binningOpen = v; break;
        case BathyDisplayKind::Seafloor: d->seafloorOpen = v; break;
        case BathyDisplayKind::Uncertainty: d->uncertaintyMode = v; break;
    }
    d.markChanged();
}

void BathyDisplayWindows::open(BathyDisplayKind kind) {
    Slot& s = slot(kind);
    if (s.window) return;
    s.keepOpen = true;
    switch (kind) {
        case BathyDisplayKind::Results:
            s.window = std::make_unique<BathymetricInterferometryDisplay>(services_, parent_);
            break;
        case BathyDisplayKind::Binning: s.window = std::make_unique<BathymetricBinningDisplay>(services_, parent_); break;
        case BathyDisplayKind::Seafloor: s.window = std::make_unique<SeafloorDisplay>(services_, parent_); break;
        case BathyDisplayKind::Uncertainty:
            s.window = std::make_unique<BathymetricUncertaintyDisplay>(services_, parent_);
            break;
    }
    // The callback may run inside the window's own event handling, so it must not destroy the
    // window; it captures the kind and looks the slot up again.
    s.window->setOwner([this, kind] { slot(kind).keepOpen = false; });
    s.window->show();
    setOpenField(kind, true);
}

void BathyDisplayWindows::close(BathyDisplayKind kind) {
    Slot& s = slot(kind);
    if (!s.window) return;
    setOpenField(kind, false);
    // The callback comes off before the window is destroyed, so nothing it does while going can
    // reach the slot.
    s.window->setOwner({});
    s.window.reset();
    s.keepOpen = false;
}

void BathyDisplayWindows::closeAll() {
    for (int k = 0; k < kBathyDisplayKinds; ++k) close(static_cast<BathyDisplayKind>(k));
}

void BathyDisplayWindows::periodicUpdate() { apply(true); }
void BathyDisplayWindows::afterLoadConfiguration() { apply(false); }

void BathyDisplayWindows::apply(bool onlyVisible) {
    for (int k = 0; k < kBathyDisplayKinds; ++k) {
        const auto kind = static_cast<BathyDisplayKind>(k);
        Slot& s = slot(kind);
        if (!s.window) continue;
        // Tested before visibility, so a window that asked to end is closed even when hidden.
        // Hidden windows are painted only after a configuration load.
        if (!s.keepOpen) close(kind);
        else if (!onlyVisible || s.window->isVisible()) s.window->paint();
    }
}

}  // namespace qv
