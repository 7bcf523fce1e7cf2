/*
 * Connects the sonar health evaluation and the frame's child windows in both directions. The
 * evaluation asks through the HealthWindows overrides to open, close, show or hide a window by its
 * row. The makers registered by installSonarHealth give the windows they build a callback, through
 * which an acknowledged warning or an ended diagnostic display gets back to the evaluation. The
 * menu command works on the same diagnostic windows and records in the evaluation's latch whether
 * it left one shown.
 */
#include "mainframe/SonarHealthWindows.h"

#include "core/settings/GeneralSettings.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "mainframe/DiagnosticInfoHalvern.h"
#include "mainframe/DiagnosticInfoSonar.h"
#include "mainframe/WarningWindows.h"

namespace qv {

// evaluation_ is declared last, so both references are already bound when it receives *this as its
// window interface.
SonarHealthWindows::SonarHealthWindows(CMainFrame& frame, COkarn2App& app, const GeneralSettings& general,
                                       SonarHealthSources sources)
    : frame_(frame), general_(general), evaluation_(app, general, std::move(sources), *this) {}

bool SonarHealthWindows::isOpen(ChildRow row) const {
    return frame_.children().isOpen(row);
}

void SonarHealthWindows::openWarning(ChildRow row) {
    frame_.children().open(row);
}

void SonarHealthWindows::closeWarning(ChildRow row) {
    frame_.children().closeChild(row);
    frame_.children().setKeepOpen(row, 0, false);
}

void SonarHealthWindows::showDiagnostic(ChildRow row, bool overflowAlert) {
    ui::ChildWindow* window = frame_.children().open(row);
    // The alert state is set before the window is shown. A window of another type fails the cast
    // and is shown without it.
    if (auto* diagnostic = dynamic_cast<DiagnosticWindow*>(window)) diagnostic->setOverflowAlert(overflowAlert);
    if (!window->isVisible()) window->show();
}

void SonarHealthWindows::hideDiagnostic(ChildRow row) {
    // The lookup gives null for a row whose window was not made yet. Hiding keeps the window for a
    // later show.
    ui::ChildWindow* window = frame_.children().window(row);
    if (window && window->isVisible()) window->hide();
}

void SonarHealthWindows::diagnosticInformation() {
    // The port is read afresh at each command, so a changed setting turns the command to the other
    // row.
    const ChildRow row = general_.HalvernPort.load() != 0 ? ChildRow::DiagnosticInfoHalvern : ChildRow::DiagnosticInfoSonar;
    ui::ChildWindow* window = frame_.children().window(row);
    if (!window) {
        frame_.children().open(row);
        evaluation_.setDiagnosticWindowShown(true);
    } else if (window->isVisible()) {
        window->hide();
        evaluation_.setDiagnosticWindowShown(false);
    } else {
        window->show();
        evaluation_.setDiagnosticWindowShown(true);
    }
}

std::unique_ptr<SonarHealthWindows> installSonarHealth(CMainFrame& frame, SonarHealthServices services) {
    auto health = std::make_unique<SonarHealthWindows>(frame, services.app, services.general, std::move(services.health));
    // The handlers below keep this bare pointer, which stays valid when the unique_ptr is moved
    // out on return.
    SonarHealthWindows* h = health.get();
    COkarn2App& app = services.app;
    const GeneralSettings& general = services.general;
    // Both diagnostic makers capture their own copy. services ends with this call, but app and
    // general refer to objects outside it, so capturing them by reference is valid.
    const DiagnosticSources diagnostics = std::move(services.diagnostics);
    auto endLatch = [h] { h->evaluation().setDiagnosticWindowShown(false); };
    ChildWindowFactory& factory = frame.windowFactory();
    factory.setMaker(ChildRow::DiagnosticInfoSonar, [&app, &general, diagnostics, endLatch](const ChildWindowRequest& r) {
        return std::make_unique<DiagnosticInfoSonar>(app, general, diagnostics, endLatch, r.parent);
    });
    factory.setMaker(ChildRow::DiagnosticInfoHalvern, [&app, &general, diagnostics, endLatch](const ChildWindowRequest& r) {
        return std::make_unique<DiagnosticInfoHalvern>(app, general, diagnostics, endLatch, r.parent);
    });
    factory.setMaker(ChildRow::FishOutOfWater, [h](const ChildWindowRequest& r) {
        return std::make_unique<WarningWindow>(r.row, [h] { h->evaluation().acknowledgeDepthWarning(); }, r.parent);
    });
    for (ChildRow row : {ChildRow::RollWarning, ChildRow::SoundVelocityWarning}) {
        // One maker serves both rows. The row is copied out of the request because the callback
        // runs after the maker has returned.
        factory.setMaker(row, [h](const ChildWindowRequest& r) {
            return std::make_unique<WarningWindow>(r.row, [h, row = r.row] { h->evaluation().dismissInputWarning(row); },
                                                   r.parent);
        });
    }
    frame.commands().setHandler(cmd::kDiagnosticInformation, [h] { h->diagnosticInformation(); });
    frame.statusBarUpdater().setHealthEvaluation([h] { h->evaluation().evaluate(); });
    frame.statusBarUpdater().setEngineInputMissing([h] { return h->evaluation().engineInputMissing(); });
    return health;
}

}  // namespace qv
