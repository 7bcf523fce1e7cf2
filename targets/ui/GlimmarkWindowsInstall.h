#pragma once
// Plugs the information windows and the set-up dialogs into Glimmark's main window: the View
// commands, the Configure commands and the windows' refresh on the main window's tick. Called
// once by the program after it made the window and before the window starts (the first main
// view opens two of the windows).

#include <memory>

namespace qv::ui {
class ModalRunner;
}

namespace qv::glimmark {

class CGlimmarkDlg;
class InformationWindows;
class TargetLogs;
struct MainSettings;

// The returned object owns the windows; it must go before the main window.
std::unique_ptr<InformationWindows> installGlimmarkWindows(CGlimmarkDlg& window, MainSettings& settings,
                                                           TargetLogs& logs, ui::ModalRunner& runner);

}  // namespace qv::glimmark
