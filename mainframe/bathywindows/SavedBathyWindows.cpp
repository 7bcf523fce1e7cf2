#include "mainframe/bathywindows/SavedBathyWindows.h"

#include <span>

#include "mainframe/ChildWindows.h"
#include "mainframe/placement/ChildWindowPlacement.h"
#include "ui/ChildWindow.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

struct SavedWindow {
    ChildRow row;
    config::BathyWindow window;
};
// Every bathymetry window of the saved layout: first the displays, in the order restore
// reopens them, then the two parameter dialogs.
constexpr SavedWindow kSavedWindows[] = {
    {ChildRow::BathyInterferometryDisplay, config::BathyWindow::Interferometry},
    {ChildRow::BathyBinningDisplay, config::BathyWindow::Binning},
    {ChildRow::SeafloorDisplay, config::BathyWindow::Seafloor},
    {ChildRow::BathyBasicConfiguration, config::BathyWindow::BathyParameters},
    {ChildRow::BathyAdvancedConfiguration, config::BathyWindow::AdvBathyParameters},
};
constexpr size_t kDisplayCount = 3;

size_t index(config::BathyWindow w) {
    return static_cast<size_t>(w);
}

}  // namespace

void SavedBathyWindows::applyLayout(const config::WindowLayout& layout) {
    visible_ = layout.bathyVisible;
    saved_ = layout.bathyWindows;
}

void SavedBathyWindows::restore() {
    for (const SavedWindow& d : std::span(kSavedWindows).first<kDisplayCount>()) {
        if (!visible_[index(d.window)] || children_.isOpen(d.row)) continue;
        ui::ChildWindow* window = children_.open(d.row);
        const settings::WindowPlacementRecord& saved = saved_[index(d.window)];
        ui::applyPlacement(*window, saved);
        setDisplayOpen_(childRowSpec(d.row).bathyField, true);
        if (saved.hasRectangle()) {
            // A place stored on another screen, or under where the frame's bars now stand, is
            // brought onto this one clear of them.
            placement_.placeStoredWindow(d.row);
        } else {
            placement_.placeBathyDisplay(childRowSpec(d.row).bathyField);
            // Reopened before the window manager has framed the frame (at start-up): its
            // title bar will push it down and its toolbar rows are still to come, so the
            // display is placed again once it is framed.
            placement_.placeWhenFramed(d.row);
        }
    }
    // The basic bathymetry dialog, else the advanced one: never both.
    const auto basic = config::BathyWindow::BathyParameters;
    const auto advanced = config::BathyWindow::AdvBathyParameters;
    auto reopen = [&](ChildRow row, const settings::WindowPlacementRecord& saved) {
        ui::ChildWindow* window = children_.open(row);
        ui::applyPlacement(*window, saved);
        if (saved.hasRectangle()) placement_.placeStoredWindow(row);
    };
    if (visible_[index(basic)])
        reopen(ChildRow::BathyBasicConfiguration, saved_[index(basic)]);
    else if (visible_[index(advanced)] && !children_.isOpen(ChildRow::BathyAdvancedConfiguration))
        reopen(ChildRow::BathyAdvancedConfiguration, saved_[index(advanced)]);
}

void SavedBathyWindows::fillLiveLayout(config::LiveLayout& live) const {
    for (const SavedWindow& w : kSavedWindows) {
        ui::ChildWindow* window = children_.window(w.row);
        if (window && children_.keepOpen(w.row)) live.bathyWindows[index(w.window)] = ui::placementOf(*window);
        else live.bathyWindows[index(w.window)].reset();
    }
}

}  // namespace qv
