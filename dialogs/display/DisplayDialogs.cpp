/*
 * Registers a form maker for each row of the display dialog table; on request it builds the model,
 * attaches the current display document if there is one, and hands the model over.
 */
#include "dialogs/display/DisplayDialogs.h"

#include <memory>

#include "mainframe/ChildWindowFactory.h"

namespace qv {

void installDisplayDialogs(ChildWindowFactory& factory, DisplayDialogWiring wiring) {
    // The makers outlive this call, so they share ownership of one wiring.
    auto shared = std::make_shared<DisplayDialogWiring>(std::move(wiring));
    for (const DisplayDialogSpec& spec : displayDialogSpecs()) {
        factory.plugForm(
            displayDialogRow(spec.kind),
            [shared, &spec](const ChildWindowRequest&) {
                auto model = std::make_unique<ConfigDisplay>(spec, shared->services);
                // The document of the displays window in force when the dialog opens.
                if (CSubBottomData* document = shared->document ? shared->document() : nullptr)
                    model->setDocument(document);
                return model;
            },
            [&spec] { return displayDialogLayout(spec); }, {spec.okButton ? "OK" : "Done", kDisplayDialogCaption});
    }
}

}  // namespace qv
