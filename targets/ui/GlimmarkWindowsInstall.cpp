/*
 * Connects menu commands to the windows and dialogs they bring up. The View commands and the timer
 * hook all act on one InformationWindows object, which is returned to the caller, while each
 * Configure command builds a dialog for that one run. The handlers keep references to the
 * settings, logs and runner, which must therefore live as long as a command can arrive.
 */
#include "targets/ui/GlimmarkWindowsInstall.h"

#include "targets/logs/TargetLogs.h"
#include "targets/ui/CGlimmarkDlg.h"
#include "targets/ui/InformationWindows.h"
#include "targets/ui/SetupDialogs.h"
#include "ui/ModalRunner.h"

namespace qv::glimmark {

std::unique_ptr<InformationWindows> installGlimmarkWindows(CGlimmarkDlg& window, MainSettings& settings,
                                                           TargetLogs& logs, ui::ModalRunner& runner) {
    auto windows = std::make_unique<InformationWindows>(
        window, *window.centralWidget(), [&window] { return window.workflow().shownTarget(); }, settings);
    // The handlers refer to the heap object itself, so moving the unique_ptr out to the caller
    // leaves them valid. Once that object is destroyed, none of them may run.
    InformationWindows& w = *windows;
    w.relayout = [&window] { window.viewPanel().relayout(true); };
    window.setCommandHandler(CmdTargetInformation, [&w] { w.open(InformationWindows::TargetInformation); });
    window.setCommandHandler(CmdMeasurements, [&w] { w.open(InformationWindows::Measurements); });
    window.setCommandHandler(CmdNavigationOffsets, [&w] { w.open(InformationWindows::NavigationOffsets); });
    window.addTimerHook([&w] { w.tick(); });

    window.setCommandHandler(CmdTargetSettings, [&window, &settings, &runner] {
        CSetupDialog dialog(settings, &window);
        runner.run(dialog);
    });
    window.setCommandHandler(CmdAsciiLogging, [&window, &settings, &logs, &runner] {
        ASCIILoggingConfiguration dialog(settings, &window);
        runner.run(dialog);
        // However the dialog closed, the next line of each log starts under a header line
        // (when Column Headers is on).
        logs.setHeadersPending();
    });
    window.setCommandHandler(CmdNavigationOverrides, [&window, &settings, &runner] {
        NavigationOverrides dialog(settings, &window);
        runner.run(dialog);
    });
    return windows;
}

}  // namespace qv::glimmark
