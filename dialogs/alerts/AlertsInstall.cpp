/*
 * Plugs the makers of four dialogs, each with its layout function, and of the readout windows in a
 * table into the child-window factory. The wiring moves into one shared block that the stored
 * lambdas hold, so its callbacks and services outlast the install call. What it refers to, such as
 * the monitor and the general settings, is owned elsewhere and must outlive the makers and the
 * windows they build.
 */
#include "dialogs/alerts/AlertsInstall.h"

#include <memory>

#include "alarms/StatusMonitor.h"
#include "core/settings/GeneralSettings.h"
#include "dialogs/alerts/ConfigAlerts.h"
#include "dialogs/alerts/FloatingReadoutWindow.h"
#include "display/document/CSubBottomData.h"
#include "mainframe/ChildWindowFactory.h"

namespace qv {

namespace {

struct ReadoutRow {
    ChildRow row;
    ReadoutKind kind;
};
constexpr ReadoutRow kReadouts[] = {
    {ChildRow::FloatingAltitude, ReadoutKind::Altitude},   {ChildRow::FloatingDepth, ReadoutKind::Depth},
    {ChildRow::FloatingIce, ReadoutKind::IceDraft},        {ChildRow::FloatingPitchRoll, ReadoutKind::PitchRoll},
    {ChildRow::FloatingWaterDepth, ReadoutKind::WaterDepth},
};

}  // namespace

void installAlertsAndReadouts(ChildWindowFactory& factory, AlertsAndReadoutsWiring wiring) {
    // The lambdas run after this function has returned, so they share ownership of the wiring
    // instead of referring to the parameter.
    auto shared = std::make_shared<AlertsAndReadoutsWiring>(std::move(wiring));
    const SystemType systemType = shared->systemType;

    factory.plugForm(
        ChildRow::ConfigAlerts,
        [shared, systemType](const ChildWindowRequest&) {
            return std::make_unique<ConfigAlerts>(AlertsDialogServices{shared->monitor, systemType, shared->depthUnits});
        },
        alertsDialogLayout);
    factory.plugForm(
        ChildRow::ConfigNetwork,
        [shared](const ChildWindowRequest&) { return std::make_unique<ConfigNetwork>(shared->network); },
        networkDialogLayout);
    factory.plugForm(
        ChildRow::ConfigTarget2,
        [shared, systemType](const ChildWindowRequest&) { return std::make_unique<ConfigTarget2>(shared->general, systemType); },
        appsDialogLayout);
    factory.plugForm(
        ChildRow::ConfigTimeSet,
        [shared](const ChildWindowRequest&) { return std::make_unique<ConfigTimeSet>(shared->timeSync); },
        timeSetDialogLayout);

    for (const ReadoutRow& readout : kReadouts) {
        // The table row is captured by copy; one loop body serves the five readouts, which differ
        // in kind and in row.
        factory.setMaker(readout.row, [shared, systemType, readout](const ChildWindowRequest& r) {
            ReadoutSources sources;
            // The document is looked up again at each call because it can come and go while the
            // window stays open; without one the readout gets null instead of values.
            sources.latest = [shared]() -> const LatestValues* {
                CSubBottomData* document = shared->document ? shared->document() : nullptr;
                return document ? &document->latest() : nullptr;
            };
            sources.alerts = [shared] { return shared->monitor.getAlertSettings(); };
            sources.arrayOffset = [shared] { return shared->general.arrayOffset.load(); };
            sources.pressureSensorOffset = [shared] { return shared->general.pressureSensorOffset.load(); };
            sources.depthUnits = shared->depthUnits;
            sources.systemType = systemType;
            sources.bathymetric = shared->bathymetric;
            // The spec's texts carry a length, which is passed on so that no terminating zero is
            // needed.
            const ChildRowSpec& spec = childRowSpec(r.row);
            auto window = std::make_unique<FloatingReadoutWindow>(
                readout.kind, std::move(sources),
                QString::fromUtf8(spec.caption.data(), static_cast<qsizetype>(spec.caption.size())), r.parent);
            window->setObjectName(QString::fromUtf8(spec.className.data(), static_cast<qsizetype>(spec.className.size())));
            return window;
        });
    }
}

}  // namespace qv
