#pragma once
// Makes the window of a child-window row when the frame opens it. Each row's real window
// class plugs its maker in here; a row without one gets the least window: its caption, its
// dialog id and a "Done" button.
//
// ===================================================================================
// The recipe for a window (a modeless dialog of the main frame)
// ===================================================================================
// A dialog is three things, and nothing builds widgets by hand:
//   1. A model class without Qt, deriving from ui::FormModel (ui/FormModel.h): its
//      constructor declares the controls by id (addControl, addRealBox, addIntegerBox,
//      addSpin, addList), their tool tips (setToolTips) and, where the values live in named
//      members, binds them (bindText, bindState, bindChoice); loadSettings fills the members
//      from the stored values and sets pushPending_; storedValuesChanged says when a refresh
//      must reload; fillLists fills the lists once; the handlers (onCommitBox, onSpin,
//      onClick, onSelectItem, onCommitText) only change members and records: the window
//      reads the controls before and writes them after. A test drives the model alone.
//   2. A layout (ui/FormLayout.h): the groups, rows and fixed labels around the control ids;
//      `stacked` for a dialog, `grid` for rows of label, box, arrows and check box.
//   3. One `ChildRow -> maker` row in the install function of the folder that holds the
//      window: the maker wraps the model in ui::ModelessConfigDialog (Done, Escape, owner,
//      placement) with its layout, caption and class name.
// Each group of windows (a folder's dialogs, a folder's displays) has one install function,
// called once by the program after it made the frame; it plugs the group's makers:
//   installDisplayDialogs (dialogs/display/DisplayDialogs.h), installBathymetryDisplays
//   (bathymetry/ui/BathyDisplayInstall.h), installBathyDialogs (bathymetry/ui/BathyDialogInstall.h),
//   installSonarHealth (mainframe/SonarHealthWindows.h: the diagnostic and warning windows),
//   installSonarDialogs (dialogs/sonar/SonarDialogInstall.h: installed array, ports, heave, one-PPS).
// The command that opens a window is a row of the frame's command table
// (mainframe/WindowCommandTable.cpp: command id, rule, and the row per model through the
// frame-trait columns); the frame registers every row once, and an id given a second handler
// throws, so an install function never sets a command of the table.
// The program closes every installed window (ChildWindows::closeInstalled) before the objects
// they read go.
//
// The worked example of one dialog: "Basic Bathymetric Controls". Its model is
// BathymetricProcessingBasicConfigurationDialog, in
//   bathymetry/ui/BathymetricProcessingConfigurationDialog.h
// (declareControls, loadSettings, refresh and the on* handlers over the bathymetry state), its
// layout bathyConfigurationLayout (same file), and its row one line of the table in
// bathymetry/ui/BathyDialogInstall.cpp, whose loop plugs each maker; its command is the row
// {cmd::kBathyBasicControls, Rule::Toggle, ...} of the command table.
// tests/bathymetry/ui/BathyDialogsTest.cpp drives the model alone.
//
// The example of a family: the display configuration dialogs ("Configure Displays"), eleven
// classes that differ only in their row of dialogs/display/DisplayDialogTable.cpp. Their model is
// ConfigDisplay (dialogs/display/ConfigDisplay.h: declareControls and the on* handlers), their
// layout displayDialogLayout (same file), and their rows:
//
//   frame.windowFactory().setMaker(displayDialogRow(spec.kind), [shared, &spec](const ChildWindowRequest& r) {
//       auto model = std::make_unique<ConfigDisplay>(spec, shared->services);
//       if (CSubBottomData* document = shared->document()) model->setDocument(document);
//       return std::make_unique<ui::ModelessConfigDialog>(
//           std::move(model), displayDialogLayout(spec),
//           ui::ModelessConfigDialog::Frame{kDisplayDialogCaption, spec.className, "Done"}, r.parent);
//   });
// and "&Display" is the command table's row {cmd::kDisplayConfiguration, Rule::Toggle,
// displayDialog}, which toggles the row of the running type's displayDialog column.
//
// A window that draws a picture (the bathymetry displays) derives from ui::ChildWindow
// instead of using a form, and is plugged the same way.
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

#include "mainframe/ChildWindowTable.h"
#include "ui/ChildWindow.h"

namespace qv {

struct ChildWindowRequest {
    ChildRow row;
    int channel = 0;  // the capture channel of an image capture window
    QWidget* parent = nullptr;  // the frame
};

class ChildWindowFactory {
public:
    using Maker = std::function<std::unique_ptr<ui::ChildWindow>(const ChildWindowRequest&)>;

    void setMaker(ChildRow row, Maker maker);
    // Whether a row has its window class plugged in.
    bool hasMaker(ChildRow row) const { return static_cast<bool>(makers_[static_cast<size_t>(row)]); }
    // The row's window; the least window when no maker is plugged in (or it made none).
    std::unique_ptr<ui::ChildWindow> make(const ChildWindowRequest& request) const;

private:
    std::array<Maker, kChildRowCount> makers_;
};

}  // namespace qv
