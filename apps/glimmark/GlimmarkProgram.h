#pragma once
// The Glimmark program: every subsystem as a member, in start-up order (destruction is the
// reverse). start() runs the start-up up to the shown main window; shutdown() stops and
// joins the threads with deadlines, writes [Main], and lets the window write its placement.

#include <memory>
#include <string>

#include "apps/glimmark/ProgramExports.h"
#include "targets/coverage/CoverageServer.h"
#include "targets/serial/SerialOutput.h"
#include "targets/serial/SerialValuesStore.h"
#include "targets/link/DialogQueue.h"
#include "targets/link/TopsideReceive.h"
#include "targets/settings/MainSettings.h"
#include "targets/ui/CGlimmarkDlg.h"
#include "targets/ui/InformationWindows.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"

namespace qv::glimmark {

inline constexpr const char* kGlimmarkTitle = "Quorvane Glimmark";

struct GlimmarkOptions {
    // Windows text (".\target.ini", relative to the working folder) or a native path.
    std::string iniPath = kTargetIniFile;
    ui::FileChooser* fileChooser = nullptr;  // the toolkit's dialogs when null
    ui::ModalRunner* modalRunner = nullptr;
    TargetViewPanelFactory viewPanel;        // the target views when empty
};

class GlimmarkProgram {
public:
    static constexpr int64_t kJoinDeadlineMs = 5'000;
    // Exit code when the dialog queue cannot be made.
    static constexpr int kNoQueueExit = -10;

    explicit GlimmarkProgram(GlimmarkOptions options);
    ~GlimmarkProgram();
    GlimmarkProgram(const GlimmarkProgram&) = delete;
    GlimmarkProgram& operator=(const GlimmarkProgram&) = delete;

    // Settings, then the window with its queue, links and servers; 0, or an exit code.
    int start();
    // After the window closed: every thread stopped and joined, [Main] written, the window
    // gone (its placement written). Idempotent.
    void shutdown();

    CGlimmarkDlg& window() { return *window_; }
    MainSettings& settings() { return settings_; }
    const std::string& iniPath() const { return options_.iniPath; }
    TopsideReceive& receive() { return *receive_; }
    CoverageServer& coverage() { return *coverage_; }
    SerialOutput& serialOutput() { return *serial_; }
    SerialValuesStore& serialValues() { return *serialValues_; }
    ProgramExports& exports() { return *exports_; }
    InformationWindows& informationWindows() { return *infoWindows_; }
    // "glimmark: N connections, N targets received, N candidates stored, N targets opened"
    std::string closingLine() const;

private:
    GlimmarkOptions options_;
    // The TCP ports this program listens on; no link of its own connects to one of them.
    net::OwnListeners ownListeners_{"glimmark"};
    ui::QtFileChooser qtChooser_;
    ui::QtModalRunner qtRunner_;
    MainSettings settings_;
    std::unique_ptr<SerialValuesStore> serialValues_;
    std::unique_ptr<SerialOutput> serial_;
    std::unique_ptr<DialogQueue> dialogQueue_;
    std::unique_ptr<CoverageServer> coverage_;
    std::unique_ptr<ProgramExports> exports_;
    std::unique_ptr<TopsideReceive> receive_;
    std::unique_ptr<CGlimmarkDlg> window_;
    // Owned by the main window's side; they go before it.
    std::unique_ptr<InformationWindows> infoWindows_;
    bool started_ = false;
    bool shutDown_ = false;
    // Counts kept once the window is gone, for the closing line.
    int connections_ = 0;
    uint64_t received_ = 0;
    uint64_t stored_ = 0;
    uint64_t opened_ = 0;
};

}  // namespace qv::glimmark
