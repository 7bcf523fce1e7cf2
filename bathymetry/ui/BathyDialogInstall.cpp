/*
 * Registers the bathymetry configuration dialogs from a static table whose rows pair a
 * child-window row with one function that makes the model and one that makes the layout, so the
 * loop needs nothing specific to a dialog.
 */
#include "bathymetry/ui/BathyDialogInstall.h"

#include <memory>

#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "bathymetry/ui/BathymetricProcessingEngineeringConfigurationDialog.h"
#include "mainframe/ChildWindowFactory.h"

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

// The layout entries convert to plain function pointers, so a lambda here must not capture
// anything.
const DialogRow kDialogs[] = {
    {ChildRow::BathyBasicConfiguration, make<BathymetricProcessingBasicConfigurationDialog>,
     [] { return bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level::Basic); }},
    {ChildRow::BathyAdvancedConfiguration, make<BathymetricProcessingAdvancedConfigurationDialog>,
     [] { return bathyConfigurationLayout(BathymetricProcessingConfigurationDialog::Level::Advanced); }},
    {ChildRow::BathyEngineeringConfiguration, make<BathymetricProcessingEngineeringConfigurationDialog>, bathyEngineeringLayout},
};

}  // namespace

void installBathyDialogs(ChildWindowFactory& factory, const BathyDialogServices& services) {
    // The maker copies the services struct but refers to its table row. That reference stays good
    // because kDialogs has static storage; a local table would dangle.
    for (const DialogRow& dialog : kDialogs)
        factory.plugForm(dialog.row, [services, &dialog](const ChildWindowRequest&) { return dialog.model(services); },
                         dialog.layout);
}

}  // namespace qv
