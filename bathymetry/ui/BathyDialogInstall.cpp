#include "bathymetry/ui/BathyDialogInstall.h"

#include <memory>

#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "bathymetry/ui/BathymetricProcessingEngineeringConfigurationDialog.h"
#include "mainframe/CMainFrame.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

using MakeModel = std::unique_ptr<ui::FormModel> (*)(const BathyDialogServices&);
using MakeLayout = ui::FormLayout (*)();

struct DialogRow {
    ChildRow row;
    MakeModel model;
    MakeLayout layout;
};

template <class Model>
std::unique_ptr<ui::FormModel> make(const BathyDialogServices& services) {
    return std::make_unique<Model>(services);
}

const DialogRow kDialogs[] = {
    {ChildRow::BathyBasicConfiguration, make<BathymetricProcessingBasicConfigurationDialog>,
     [] { return bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level::Basic); }},
    {ChildRow::BathyAdvancedConfiguration, make<BathymetricProcessingAdvancedConfigurationDialog>,
     [] { return bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level::Advanced); }},
    {ChildRow::BathyEngineeringConfiguration, make<BathymetricProcessingEngineeringConfigurationDialog>, bathyEngineeringLayout},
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
    }
}

}  // namespace qv
