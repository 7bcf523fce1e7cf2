/*
 * Registers a model maker and a layout maker for each of the five connection window variants, with
 * the spec worked out once at installation.
 */
#include "dialogs/connection/ConnectionInfoInstall.h"

#include <memory>

#include "mainframe/ChildWindowFactory.h"

namespace qv {

void installConnectionInfo(ChildWindowFactory& factory, ConnectionInfoWiring wiring) {
    const ConnectionStates states = wiring.states;
    const ConnectionWindowSpec running = connectionWindowSpec(wiring.systemType);
    for (ConnectionWindow kind : {ConnectionWindow::Single, ConnectionWindow::Pair, ConnectionWindow::Tesmir,
                                  ConnectionWindow::Four, ConnectionWindow::WendrikSB}) {
        // The one-link window shows the running type's link.
        const ConnectionWindowSpec spec = running.kind == kind ? running : connectionWindowSpec(kind, 0);
        // The callbacks capture copies because they may run after this function has returned; the
        // states behind the copied pointers must still exist then.
        factory.plugForm(
            childRowOf(kind),
            [states, spec](const ChildWindowRequest&) { return std::make_unique<ConnectionInfoModel>(spec, states); },
            [spec] { return connectionInfoLayout(spec); });
    }
}

}  // namespace qv
