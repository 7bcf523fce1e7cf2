#pragma once
// The sonar health evaluation with the frame's windows it opens: the two diagnostic windows,
// the towfish depth warning and the roll and sound-velocity input warnings. installSonarHealth
// plugs the five windows' makers and "&Diagnostic Information" into the frame, and the
// evaluation into the status update (every 4 s); the program keeps the returned object for the
// frame's life (it must outlive the frame's last update).
//
// User-interface thread only.

#include <memory>

#include "mainframe/DiagnosticWindow.h"
#include "mainframe/SonarHealthEvaluation.h"

namespace qv {

class CMainFrame;

struct SonarHealthServices {
    COkarn2App& app;
    const GeneralSettings& general;
    SonarHealthSources health;
    DiagnosticSources diagnostics;
};

class SonarHealthWindows final : public HealthWindows {
public:
    SonarHealthWindows(CMainFrame& frame, COkarn2App& app, const GeneralSettings& general, SonarHealthSources sources);

    SonarHealthEvaluation& evaluation() { return evaluation_; }
    // "&Diagnostic Information": the window of the tow-link modem while "HalvernPort" is set,
    // else the sonar's. A missing window is made and shown, a visible one hidden, a hidden one
    // shown (never destroyed); shown sets the latch, hidden clears it.
    void diagnosticInformation();

    // --- HealthWindows ---
    bool isOpen(ChildRow row) const override;
    void openWarning(ChildRow row) override;
    void closeWarning(ChildRow row) override;
    void showDiagnostic(ChildRow row, bool overflowAlert) override;
    void hideDiagnostic(ChildRow row) override;

private:
    CMainFrame& frame_;
    const GeneralSettings& general_;
    SonarHealthEvaluation evaluation_;
};

std::unique_ptr<SonarHealthWindows> installSonarHealth(CMainFrame& frame, SonarHealthServices services);

}  // namespace qv
