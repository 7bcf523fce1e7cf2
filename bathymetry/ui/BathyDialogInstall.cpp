#include "bathymetry/ui/BathyDialogInstall.h"

#include <memory>

#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "bathymetry/ui/BathymetricProcessingEngineeringConfigurationDialog.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

using MakeModel = std::unique_ptr<ui::FormModel> (*)(const BathyDialogServices&);
using MakeLayout = ui::FormLayout (*)();

struct DialogRow {
    ChildRow row;
    int command;
    MakeModel model;
    MakeLayout layout;
};

template <class Model>
std::unique_ptr<ui::FormModel> make(const BathyDialogServices& services) {
    return std::make_unique<Model>(services);
}

const DialogRow kDialogs[] = {
    {ChildRow::BathyBasicConfiguration, cmd::kBathyBasicControls, make<BathymetricProcessingBasicConfigurationDialog>,
     [] { return bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level::Basic); }},
    {ChildRow::BathyAdvancedConfiguration, cmd::kBathyAdvancedControls,
     make<BathymetricProcessingAdvancedConfigurationDialog>,
     [] { return bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level::Advanced); }},
    {ChildRow::BathyEngineeringConfiguration, cmd::kBathyEngineeringControls,
     make<BathymetricProcessingEngineeringConfigurationDialog>, bathyEngineeringLayout},
};

}  // namespace

void installBathyDialogs(CMainFrame& frame, const BathyDialogServices& services) {
    for (const DialogRow& dialog : kDialogs) {
        frame.windowFactory().setMaker(dialog.row, [services, &dialog](const ChildWindowRequest& r) {
            const ChildRowSpec& spec = childRowSpec(dialog.row);
            const ui::ModelessConfigDialog::Frame window{spec.caption, spec.className};
            return std::make_unique<ui::ModelessConfigDialog>(dialog.model(services), dialog.layout(), window,
                                                              r.parent);
        });
        // The shared toggle: the advanced dialog closes an open basic one.
        frame.commands().setHandler(dialog.command, [&frame, row = dialog.row] { frame.children().toggle(row); });
    }
}

}  // namespace qv
