#include "dialogs/display/DisplayDialogs.h"

#include <memory>

#include "mainframe/CMainFrame.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

void installDisplayDialogs(CMainFrame& frame, DisplayDialogWiring wiring) {
    auto shared = std::make_shared<DisplayDialogWiring>(std::move(wiring));
    for (const DisplayDialogSpec& spec : displayDialogSpecs()) {
        frame.windowFactory().setMaker(displayDialogRow(spec.kind), [shared, &spec](const ChildWindowRequest& r) {
            auto model = std::make_unique<ConfigDisplay>(spec, shared->services);
            // The document of the displays window in force when the dialog opens.
            if (CSubBottomData* document = shared->document ? shared->document() : nullptr)
                model->setDocument(document);
            return std::make_unique<ui::ModelessConfigDialog>(
                std::move(model), displayDialogLayout(spec),
                ui::ModelessConfigDialog::Frame{kDisplayDialogCaption, spec.className, spec.okButton ? "OK" : "Done"},
                r.parent);
        });
    }
}

}  // namespace qv
