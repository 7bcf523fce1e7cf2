/*
 * Gives the factory one maker for each of four display rows, all from a single template, so a
 * window is built only when its maker is called.
 */
#include "bathymetry/ui/BathyDisplayInstall.h"

#include <memory>

#include "bathymetry/ui/BathymetricBinningDisplay.h"
#include "bathymetry/ui/BathymetricInterferometryDisplay.h"
#include "bathymetry/ui/BathymetricUncertaintyDisplay.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "mainframe/ChildWindowFactory.h"

namespace qv {
namespace {

template <class Display>
void plugMaker(ChildWindowFactory& factory, const BathyDisplayServices& services, ChildRow row) {
    // The lambda holds its own copy of the services struct, so the caller's may go after
    // installation, though the objects it refers to may not. The parent is taken from each
    // request, not fixed here.
    factory.setMaker(row, [services](const ChildWindowRequest& r) -> std::unique_ptr<ui::ChildWindow> {
        return std::make_unique<Display>(services, r.parent);
    });
}

}  // namespace

void installBathymetryDisplays(ChildWindowFactory& factory, const BathyDisplayServices& services) {
    plugMaker<BathymetricInterferometryDisplay>(factory, services, ChildRow::BathyInterferometryDisplay);
    plugMaker<BathymetricBinningDisplay>(factory, services, ChildRow::BathyBinningDisplay);
    plugMaker<SeafloorDisplay>(factory, services, ChildRow::SeafloorDisplay);
    plugMaker<BathymetricUncertaintyDisplay>(factory, services, ChildRow::BathyUncertaintyDisplay);
}

}  // namespace qv
