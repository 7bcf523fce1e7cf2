#include "dialogs/display/DisplayDialogs.h"

#include <memory>

#include "dialogs/display/ConfigDisplayDialog.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"

namespace qv {

void installDisplayDialogs(CMainFrame& frame, DisplayDialogWiring wiring) {
    auto shared = std::make_shared<DisplayDialogWiring>(std::move(wiring));
    for (const DisplayDialogSpec& spec : displayDialogSpecs()) {
        frame.windowFactory().setMaker(displayDialogRow(spec.kind),
                                       [shared, &spec](const ChildWindowRequest& r) {
                                           return std::make_unique<ConfigDisplayDialog>(
                                               spec, shared->services, shared->document, r.parent);
                                       });
    }
    frame.commands().setHandler(cmd::kDisplayConfiguration, [&frame, shared] {
        if (const DisplayDialogSpec* spec =
                displayDialogForSystemType(shared->systemType ? shared->systemType() : -1))
            frame.children().toggle(displayDialogRow(spec->kind));
    });
}

void closeDisplayDialogs(CMainFrame& frame) {
    for (const DisplayDialogSpec& spec : displayDialogSpecs())
        frame.children().closeChild(displayDialogRow(spec.kind));
}

}  // namespace qv
