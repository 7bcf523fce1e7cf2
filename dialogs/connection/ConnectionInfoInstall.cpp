#include "dialogs/connection/ConnectionInfoInstall.h"

#include <memory>

#include "mainframe/CMainFrame.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

void installConnectionInfo(CMainFrame& frame, ConnectionInfoWiring wiring) {
    auto shared = std::make_shared<ConnectionInfoWiring>(std::move(wiring));
    auto spec = [shared] { return connectionWindowSpec(shared->systemType ? shared->systemType() : kNoSystemType); };
    for (ConnectionWindow kind : {ConnectionWindow::Single, ConnectionWindow::Pair, ConnectionWindow::Tesmir,
                                  ConnectionWindow::Four, ConnectionWindow::WendrikSB}) {
        frame.windowFactory().setMaker(childRowOf(kind), [shared, spec, kind](const ChildWindowRequest& r) {
            // The one-link window shows the running type's link.
            ConnectionWindowSpec s = spec();
            if (s.kind != kind) s = connectionWindowSpec(kind, 0);
            const ui::FormLayout layout = connectionInfoLayout(s);
            const ChildRowSpec& row = childRowSpec(r.row);
            return std::make_unique<ui::ModelessConfigDialog>(
                std::make_unique<ConnectionInfoModel>(std::move(s), shared->states), layout,
                ui::ModelessConfigDialog::Frame{row.caption, row.className}, r.parent);
        });
    }
}

}  // namespace qv
