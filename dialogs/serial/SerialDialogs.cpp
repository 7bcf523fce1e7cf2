/*
 * Registers the serial port and navigation dialogs with the child window factory. Each
 * registration pairs a function that makes the dialog's model with one that makes its layout. The
 * model makers share one Shared object, which holds the wiring, the two port adapters and the
 * rebuild stamp.
 */
#include "dialogs/serial/SerialDialogs.h"

#include <memory>

#include "dialogs/serial/ConfigSerialPorts.h"
#include "dialogs/serial/NavigationDialogs.h"
#include "mainframe/ChildWindowFactory.h"
#include "navigation/serialout/RemoteSerial.h"
#include "navigation/serialout/SerialOutput.h"

namespace qv {

namespace {

// wiring comes first because both adapters are built from its members. The dialogs keep references
// to the adapters, so this object must outlive them; the closures hold it by shared_ptr.
struct Shared {
    explicit Shared(SerialDialogWiring w)
        : wiring(std::move(w)), bridges(wiring.remoteSerial), output(wiring.serialOutput) {
        // Without a provider from the caller, the device nodes are looked at.
        if (!wiring.presentPorts) wiring.presentPorts = presentDevicePorts;
    }
    SerialDialogWiring wiring;
    BridgePortsOf<RemoteSerial> bridges;
    NavOutputPortOf<SerialOutput> output;
    // When configNav last rebuilt its line list: one stamp for every configNav of the program.
    std::shared_ptr<uint32_t> lastNavRebuild = std::make_shared<uint32_t>(0);
};

}  // namespace

void installSerialDialogs(ChildWindowFactory& factory, SerialDialogWiring wiring) {
    auto shared = std::make_shared<Shared>(std::move(wiring));
    for (const SerialDialogSpec& spec : serialDialogSpecs()) {
        // Capturing spec by reference is sound because it names a row of the static table, not a
        // loop copy.
        factory.plugForm(
            spec.row,
            [shared, &spec](const ChildWindowRequest&) {
                const SerialDialogWiring& w = shared->wiring;
                return std::make_unique<ConfigSerialPorts>(
                    spec, SerialDialogServices{w.navigation, w.general, w.systemInfo, shared->bridges, w.reopens, w.presentPorts});
            },
            [&spec] { return serialDialogLayout(spec); }, {.caption = kSerialDialogCaption});
    }
    factory.plugForm(
        ChildRow::ConfigNav,
        [shared](const ChildWindowRequest&) {
            return std::make_unique<ConfigNav>(shared->wiring.navigation, shared->lastNavRebuild);
        },
        configNavLayout, {.caption = kConfigNavCaption});
    factory.plugForm(
        ChildRow::ConfigNavOut,
        [shared](const ChildWindowRequest&) {
            return std::make_unique<ConfigNavOut>(shared->wiring.general, shared->output, shared->wiring.presentPorts);
        },
        configNavOutLayout, {.caption = kConfigNavOutCaption});
}

}  // namespace qv
