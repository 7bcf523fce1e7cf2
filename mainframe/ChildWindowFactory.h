#pragma once
// Makes the window of a child-window row when the frame opens it. Each row's real window
// class plugs its maker in here; a row without one gets the least window: its caption, its
// dialog id and a "Done" button.
//
// ===================================================================================
// How a change reaches the sonar (every window, page, peer and toolbar that writes)
// ===================================================================================
// A writer changes the record and does nothing else: SonarAccess::changeSlot(slot, fn) for
// one slot, changeSlots(fn) for slots that change together, changeSelectedSubsystem(fn) for
// the trigger selection, setResponderConfig for the responder. It never sends and never calls
// the facade's heartbeat. The change asks the facade for a send (an atomic flag: any thread may
// ask, a topside peer's thread too); the first ask since the last send wakes the sender (the
// program posts one SonarIF::sendAsked to the user-interface thread), every ask made before it
// runs rides on that one send, and the send carries only the differences. The facade's
// heartbeat (SonarIF::heartbeat, run by the program's sonar timer every kSonarHeartbeatMs
// = 100 ms from the start of the subsystems, with or without a window open) runs the connect
// sequence, automatic recording and trigger coupling and sends whatever is still unsent, so a
// change reaches the sonar within one heartbeat. So a change leaves after whatever its writer
// posts next. Where the sonar must take the change first (the writer changes slots and then
// posts a command, or passes a peer's message on, and the order matters: calibration, pulse
// power, array choice, network changes), the post goes through the one helper
// SonarIF::sendAskedThen(post), which sends every change asked so far and then posts. A single
// command goes through the facade's one door, SonarCommandsAfterChanges::post(type,
// commandType, subsystem, channel, body) (SonarIF::commandsAfterChanges; the only sonar sink a
// window, page, handler or topside link can hold: the raw sink's post is the facade's): the
// sonar dialogs' commands (SonarDialogServices::commands, SonarOptionAccess::post, e.g. the
// ping-off before an array choice) and the multi-pulse calibration's (e.g. a frequency
// switched on before it is calibrated); a peer's message passed on goes whole through the same
// door's forward (TopsideLinkContext::forwardToSonar: e.g. a peer's pulse power applied here
// before it is passed on); sendAskedThen itself serves the network settings' rebuild of the
// links. A writer whose change has no command behind it, or whose command comes first, uses
// none of this: its change rides on the next send. Tests of a writer check the record it
// changed (tests/pages/PageFakes.h records each change's ask); tests of the facade run
// heartbeat() and sendAsked() by hand; tests/core/sonarif/SonarOrderTest.cpp checks the order
// each helper user gives the sonar.
//
// ===================================================================================
// The recipe for a window (a modeless dialog of the main frame)
// ===================================================================================
// A dialog is a model and a layout in the row's frame; nothing builds widgets by hand. The
// worked example is "Sonar 1 PPS Input" (dialogs/sonar/SonarOnePPS.h and .cpp, about 100
// lines); adding a window is these steps, each one place:
//   1. The model, without Qt, deriving from ui::FormModel (ui/FormModel.h): its constructor
//      declares the controls by id (addControl, addRealBox, addIntegerBox, addSpin, addList),
//      their tool tips (setToolTips) and, where the values live in named members, binds them
//      (bindText, bindState, bindChoice); loadSettings fills the members from the stored values
//      and sets pushPending_; refresh shows what changed meanwhile; the handlers (onCommitBox,
//      onSpin, onClick, onSelectItem, onCommitText) only change members and records: the
//      window reads the controls before and writes them after. It takes what it works on by
//      reference (SonarOnePPS: the sonar's options through SonarOptionAccess, and whether the
//      model offers two choices). A test drives the model alone (tests/dialogs/sonar).
//   2. The layout (ui/FormLayout.h): a function returning the groups, rows and fixed labels
//      around the control ids; `stacked` for a dialog, `grid` for rows of label, box, arrows
//      and check box (sonarOnePpsLayout, beside the model).
//   3. The row of the child-window table (mainframe/ChildWindowTable.h and .cpp): a ChildRow
//      value and its ChildRowSpec: class name, dialog id, caption, and the rules the periodic
//      update (perTick) and the reload after Load Configuration (afterLoad) apply to it
//      ({R::SonarOnePPS, "SonarOnePPS", 471, "Sonar 1 PPS Input", U::RefreshOrClose,
//      U::CloseWhenDone}).
//   4. The two passes in the same file: the row in a step of kPeriodic and of kAfterLoad whose
//      rule is the row's (SonarOnePPS: kSonarWindows and kSonarPorts). A window the periodic
//      update visits through the model's printer row goes in mainframe/SonarModelWindows.cpp
//      instead.
//   5. The command: its id in mainframe/CommandIds.h (cmd::kOnePps), its row of the command
//      table (mainframe/WindowCommandTable.cpp: {cmd::kOnePps, Rule::Toggle,
//      fixed<R::SonarOnePPS>}, or a chooser over the frame-trait columns where the class differs
//      by model), and its menu item, naming the constant, in the menu template
//      (mainframe/MenuTable.cpp: {E::Item, cmd::kOnePps, "&One PPS"}) with the id in the lists
//      of the frame resources whose menus carry it. The frame registers every command of the
//      table once, and an id given a second handler throws, so an install function never sets
//      a command of the table. tests/mainframe/WindowTableTest.cpp checks that every row is
//      opened by a command in a model's menus and that both passes visit it with its rules.
//   6. The maker, one plugForm call in the install function of the folder that holds the
//      window (SonarOnePPS: installSonarDialogs, dialogs/sonar/SonarDialogInstall.cpp):
//
//        factory.plugForm(
//            ChildRow::SonarOnePPS,
//            [&sonar, &frameState, &traits](const ChildWindowRequest&) {
//                return std::make_unique<SonarOnePPS>(sonar, traits.twoChoiceOnePps || frameState.onePPSWendrik);
//            },
//            sonarOnePpsLayout);
//
//      plugForm frames the model in ui::ModelessConfigDialog (Done, Escape, owner, placement)
//      with its layout, the row's caption and class name; FormFrame changes the "Done" text or
//      the caption, and plugForm<Window> takes a class deriving from ModelessConfigDialog
//      where a window handles keys or its close box itself. A maker that needs more than the
//      frame (a signal of the dialog) calls formWindow itself inside setMaker.
//   7. What the window needs goes in its folder's services struct (references, plain values
//      such as the system type, which is fixed before the frame is made, and a function only
//      for what exists later, such as the displays window's document); the program fills it
//      in its install call (apps/quorvane/Program.cpp, createMainFrame).
// Each folder with windows has one install function, called once by the program after it made
// the frame, with the frame's ChildWindowFactory and the folder's services:
//   installDisplayDialogs (dialogs/display/DisplayDialogs.h), installRecordingDialogs
//   (dialogs/recording/RecordingDialogs.h), installSonarControlDialogs (dialogs/sonar/SonarDialogs.h),
//   installSonarDialogs (dialogs/sonar/SonarDialogInstall.h: installed array, ports, heave,
//   one-PPS), installConnectionInfo (dialogs/connection/ConnectionInfoInstall.h),
//   installCalibrationDialogs (dialogs/calibration/CalibrationDialogs.h),
//   installNavigationDialogs (dialogs/navigation/NavigationDialogsInstall.h),
//   installSerialDialogs (dialogs/serial/SerialDialogs.h), installAlertsAndReadouts
//   (dialogs/alerts/AlertsInstall.h), installBathymetryDisplays (bathymetry/ui/BathyDisplayInstall.h),
//   installBathyDialogs (bathymetry/ui/BathyDialogInstall.h), installAuxSensorsDialog
//   (bathymetry/ui/AuxSensorsInstall.h); and installSonarHealth (mainframe/SonarHealthWindows.h:
//   the diagnostic and warning windows), which takes the frame because it answers a command
//   and runs in the status update.
// The program closes every installed window (ChildWindows::closeInstalled) before the objects
// they read go.
//
// The example of a family: the display configuration dialogs ("Configure Displays"), eleven
// classes that differ only in their row of dialogs/display/DisplayDialogTable.cpp. Their model is
// ConfigDisplay (dialogs/display/ConfigDisplay.h), their layout displayDialogLayout (same
// file), and installDisplayDialogs plugs one form per row of that table; "&Display" is the
// command table's row {cmd::kDisplayConfiguration, Rule::Toggle, displayDialog}, which toggles
// the row of the running type's displayDialog column.
//
// A window that draws a picture (the bathymetry displays) derives from ui::ChildWindow
// instead of using a form, and is plugged with setMaker.
//
// The page recipe (a tab of the control bar) is the same form in another frame: a model
// deriving from ControlBarPage (pages/ControlBarPage.h, itself a ui::FormModel), its layout in
// pages/PageLayouts.cpp, and one row of kPageClasses in pages/ProgramPageFactory.cpp; the
// frame is ControlBarPageWidget. pages/ProgramPageFactory.h spells it out, with the Nav File
// page (pages/PropPageNavFileControl.h) as its example.
// ===================================================================================

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "mainframe/ChildWindowTable.h"
#include "ui/ChildWindow.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {

struct ChildWindowRequest {
    ChildRow row;
    int channel = 0;  // the capture channel of an image capture window
    QWidget* parent = nullptr;  // the frame
};

// How a form window differs from its row: the text of its "Done" button (empty: none) and a
// caption other than the row's (empty: the row's).
struct FormFrame {
    std::string_view doneText = "Done";
    std::string_view caption = {};
};

// The modeless dialog of a request's row around a model and its layout, titled with the row's
// caption and named with its class name. Window is ui::ModelessConfigDialog or a class that
// derives from it (a window with its own key or close handling).
template <class Window = ui::ModelessConfigDialog>
std::unique_ptr<Window> formWindow(const ChildWindowRequest& request, std::unique_ptr<ui::FormModel> model,
                                   const ui::FormLayout& layout, FormFrame frame = {}) {
    const ChildRowSpec& spec = childRowSpec(request.row);
    const ui::ModelessConfigDialog::Frame window{frame.caption.empty() ? spec.caption : frame.caption, spec.className,
                                                 frame.doneText};
    return std::make_unique<Window>(std::move(model), layout, window, request.parent);
}

class ChildWindowFactory {
public:
    using Maker = std::function<std::unique_ptr<ui::ChildWindow>(const ChildWindowRequest&)>;
    // A form window's model and layout, made each time the frame opens the row.
    using ModelMaker = std::function<std::unique_ptr<ui::FormModel>(const ChildWindowRequest&)>;
    using LayoutMaker = std::function<ui::FormLayout()>;

    void setMaker(ChildRow row, Maker maker);
    // Plugs a form window: the model and the layout in the row's frame (formWindow).
    template <class Window = ui::ModelessConfigDialog>
    void plugForm(ChildRow row, ModelMaker model, LayoutMaker layout, FormFrame frame = {}) {
        setMaker(row, [model = std::move(model), layout = std::move(layout),
                       frame](const ChildWindowRequest& r) -> std::unique_ptr<ui::ChildWindow> {
            return formWindow<Window>(r, model(r), layout(), frame);
        });
    }
    // Whether a row has its window class plugged in.
    bool hasMaker(ChildRow row) const { return static_cast<bool>(makers_[static_cast<size_t>(row)]); }
    // The row's window; the least window when no maker is plugged in (or it made none).
    std::unique_ptr<ui::ChildWindow> make(const ChildWindowRequest& request) const;

private:
    std::array<Maker, kChildRowCount> makers_;
};

}  // namespace qv
