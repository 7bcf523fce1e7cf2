#include "dialogs/serial/SerialDialogs.h"

#include <memory>

#include "dialogs/serial/ConfigSerialPorts.h"
#include "dialogs/serial/NavigationDialogs.h"
#include "mainframe/CMainFrame.h"
#include "navigation/serialout/RemoteSerial.h"
#include "navigation/serialout/SerialOutput.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

namespace {

struct Shared {
    explicit Shared(SerialDialogWiring w)
        : wiring(std::move(w)), bridges(wiring.remoteSerial), output(wiring.serialOutput) {
        if (!wiring.presentPorts) wiring.presentPorts = presentDevicePorts;
    }
    SerialDialogWiring wiring;
    BridgePortsOf<RemoteSerial> bridges;
    NavOutputPortOf<SerialOutput> output;
    // When configNav last rebuilt its line list: one stamp for every configNav of the program.
    std::shared_ptr<uint32_t> lastNavRebuild = std::make_shared<uint32_t>(0);
};

}  // namespace

void installSerialDialogs(CMainFrame& frame, SerialDialogWiring wiring) {
    auto shared = std::make_shared<Shared>(std::move(wiring));
    for (const SerialDialogSpec& spec : serialDialogSpecs()) {
        frame.windowFactory().setMaker(spec.row, [shared, &spec](const ChildWindowRequest& r) {
            const SerialDialogWiring& w = shared->wiring;
            auto model = std::make_unique<ConfigSerialPorts>(
                spec, SerialDialogServices{w.navigation, w.general, w.systemInfo, shared->bridges, w.reopens, w.presentPorts});
            return std::make_unique<ui::ModelessConfigDialog>(
                std::move(model), serialDialogLayout(spec),
                ui::ModelessConfigDialog::Frame{kSerialDialogCaption, spec.className, "Done"}, r.parent);
        });
    }
    frame.windowFactory().setMaker(ChildRow::ConfigNav, [shared](const ChildWindowRequest& r) {
        return std::make_unique<ui::ModelessConfigDialog>(
            std::make_unique<ConfigNav>(shared->wiring.navigation, shared->lastNavRebuild), configNavLayout(),
            ui::ModelessConfigDialog::Frame{kConfigNavCaption, "configNav", "Done"}, r.parent);
    });
    frame.windowFactory().setMaker(ChildRow::ConfigNavOut, [shared](const ChildWindowRequest& r) {
        return std::make_unique<ui::ModelessConfigDialog>(
            std::make_unique<ConfigNavOut>(shared->wiring.general, shared->output, shared->wiring.presentPorts),
            configNavOutLayout(), ui::ModelessConfigDialog::Frame{kConfigNavOutCaption, "configNavOut", "Done"}, r.parent);
    });
}

}  // namespace qv
