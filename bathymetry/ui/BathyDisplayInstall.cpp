#include "bathymetry/ui/BathyDisplayInstall.h"

#include <memory>

#include "bathymetry/ui/BathymetricBinningDisplay.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "bathymetry/ui/BathymetricUncertaintyDisplay.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"

namespace qv {
namespace {

// The row's window, and the frame's command that toggles it where the row has one.
template <class Display>
void plug(CMainFrame& frame, const BathyDisplayServices& services, ChildRow row, int command) {
    frame.windowFactory().setMaker(row, [services](const ChildWindowRequest& r) -> std::unique_ptr<ui::ChildWindow> {
        return std::make_unique<Display>(services, r.parent);
    });
    if (command != 0) frame.commands().setHandler(command, [&frame, row] { frame.children().toggle(row); });
}

}  // namespace

void installBathymetryDisplays(CMainFrame& frame, const BathyDisplayServices& services, BathyDisplayCommands commands) {
    const bool results = commands == BathyDisplayCommands::All;
    const bool gridded = commands != BathyDisplayCommands::None;
    plug<BathymetricInterferometryDisplay>(frame, services, ChildRow::BathyInterferometryDisplay,
                                           results ? cmd::kBathymetryDisplay : 0);
    plug<BathymetricBinningDisplay>(frame, services, ChildRow::BathyBinningDisplay, gridded ? cmd::kBinnedDataDisplay : 0);
    plug<SeafloorDisplay>(frame, services, ChildRow::SeafloorDisplay, gridded ? cmd::kSeafloorDisplay : 0);
    plug<BathymetricUncertaintyDisplay>(frame, services, ChildRow::BathyUncertaintyDisplay, 0);
}

}  // namespace qv
