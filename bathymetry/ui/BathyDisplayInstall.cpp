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

template <class Display>
void plugMaker(ChildWindowFactory& factory, const BathyDisplayServices& services, ChildRow row) {
    factory.setMaker(row, [services](const ChildWindowRequest& r) -> std::unique_ptr<ui::ChildWindow> {
        return std::make_unique<Display>(services, r.parent);
    });
}

// The frame's command that toggles the row's window, where the row has one.
void plugCommand(CMainFrame& frame, ChildRow row, int command) {
    if (command != 0) frame.commands().setHandler(command, [&frame, row] { frame.children().toggle(row); });
}

}  // namespace

void plugBathymetryDisplayMakers(ChildWindowFactory& factory, const BathyDisplayServices& services) {
    plugMaker<BathymetricInterferometryDisplay>(factory, services, ChildRow::BathyInterferometryDisplay);
    plugMaker<BathymetricBinningDisplay>(factory, services, ChildRow::BathyBinningDisplay);
    plugMaker<SeafloorDisplay>(factory, services, ChildRow::SeafloorDisplay);
    plugMaker<BathymetricUncertaintyDisplay>(factory, services, ChildRow::BathyUncertaintyDisplay);
}

void installBathymetryDisplays(CMainFrame& frame, const BathyDisplayServices& services, BathyDisplayCommands commands) {
    plugBathymetryDisplayMakers(frame.windowFactory(), services);
    const bool results = commands == BathyDisplayCommands::All;
    const bool gridded = commands != BathyDisplayCommands::None;
    plugCommand(frame, ChildRow::BathyInterferometryDisplay, results ? cmd::kBathymetryDisplay : 0);
    plugCommand(frame, ChildRow::BathyBinningDisplay, gridded ? cmd::kBinnedDataDisplay : 0);
    plugCommand(frame, ChildRow::SeafloorDisplay, gridded ? cmd::kSeafloorDisplay : 0);
}

}  // namespace qv
