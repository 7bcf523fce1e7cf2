#pragma once
// Glimmark's main window, "Quorvane Glimmark": the target views, the picture buttons, the
// remarks and tag controls, Save and Delete, and menu 136. It owns the dispatch (run by its
// 100 ms timer over the dialog queue) and the target workflow, and keeps its placement in
// [MainPosition]. Later parts plug in through the command handlers and timer hooks: the
// set-up dialogs, the information windows, the measurement.

#include <QMainWindow>
#include <QRect>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "targets/link/TargetDispatch.h"
#include "targets/settings/MainPosition.h"
#include "targets/settings/MainSettings.h"
#include "targets/tags/Tags.h"
#include "targets/ui/GlimmarkCommands.h"
#include "targets/ui/TargetViewPanel.h"
#include "targets/workflow/TargetWorkflow.h"

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv::ui {
class FileChooser;
class ModalRunner;
}  // namespace qv::ui

namespace qv::glimmark {

class DialogQueue;

struct GlimmarkWindowContext {
    MainSettings& settings;
    std::string iniPath;
    DialogQueue& dialogQueue;
    SaveExports& exports;
    ui::FileChooser& fileChooser;
    ui::ModalRunner& modalRunner;
    // The current TID name and PEE values that a new target starts with.
    std::function<SerialValues()> serialValues;
    // Makes the views; the plain panel when empty.
    TargetViewPanelFactory viewPanel;
};

class CGlimmarkDlg final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;
    static constexpr int kMinClientWidth = 380;
    static constexpr int kMinClientHeight = 150;
    static constexpr int kRemarksLimit = 127;
    // The size the window opens at without a saved placement, no larger than the part of the
    // screen Quorvane's windows use least (settings::ScreenArrangement): the main view at full
    // size beside the recent views.
    static constexpr int kInitialWidth = 1100;
    static constexpr int kInitialHeight = 820;
    // The pixels a first placement leaves between the window and what stands beside it.
    static constexpr int kRoomBeside = 4;
    // Width at the right of the control row kept free for the docked information windows.
    static constexpr int kDockReserve = 240;

    explicit CGlimmarkDlg(GlimmarkWindowContext context, QWidget* parent = nullptr);
    // Writes [MainPosition] first.
    ~CGlimmarkDlg() override;

    // OnInitDialog's tail: starts timer 3, reads and applies the placement, shows the window.
    void start();

    // Runs the command with this id as its menu item or button would; false when unknown or
    // without a handler.
    bool triggerCommand(int id);
    // Later parts plug their commands in (the set-up dialogs, the information windows).
    void setCommandHandler(int id, std::function<void()> handler);
    // Runs after the dispatch on every tick (measurement, information windows).
    void addTimerHook(std::function<void()> hook);

    // One tick of timer 3: the dispatch over the dialog queue, then the hooks.
    void onTimer();
    // Handles what the links queued and the timer has not taken yet; at exit, once the links
    // have stopped, nothing they took is lost.
    void dispatchPending();

    TargetWorkflow& workflow() { return *workflow_; }
    TargetDispatch& dispatch() { return *dispatch_; }
    TargetViewPanel& viewPanel() { return *panel_; }
    int measureTool() const { return measureTool_; }
    QPlainTextEdit* remarksEdit() const { return remarks_; }
    QComboBox* tagCombo() const { return tagCombo_; }
    QToolButton* pictureButton(int id) const;
    QAction* menuAction(int id) const;

    void loadMainPosition();
    void restoreMainPosition();
    void saveMainPosition();
    // The frame rectangle the window opens at without a saved placement on a screen with this
    // available area: on the part Quorvane's windows use least, clear of its main window's
    // menus, toolbars and status lines and of its transmitting waterfalls.
    static QRect firstPlacement(const QRect& available);
    const MainPosition& mainPosition() const { return position_; }

    // Reads the shown target's remarks and tag into the controls.
    void updateControls();
    // Reads the tag file into the tag box; without tags the box and its label stay hidden.
    void fillTagCombo();
    const tags& tagList() const { return tags_; }
    QLabel* tagLabel() const { return tagLabel_; }

signals:
    // The window was closed (Exit, the close box, Escape or a termination signal).
    void closed();

protected:
    // Places this window's dialogs as they show (placeDialog).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape outside the remarks ends the window as the close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenu();
    QWidget* buildCentral();
    void onOpen();
    void selectTool(int tool);
    void onRemarksEdited();
    void takePlacement();
    // A dialog of this window, centred over it by Qt, goes down to the nearest place on the
    // screen clear of the rows where Quorvane keeps its main window's menus, toolbars and
    // status lines (the top band, and the bottom rows a maximised main window's status lines
    // take), where there is one; elsewhere it stays.
    void placeDialog(QWidget& dialog) const;
    // Puts the window's frame (title bar and borders included) on the rectangle.
    void applyFramePlacement(const QRect& frame);
    void openFirstWindows();

    GlimmarkWindowContext context_;
    TargetViewPanel* panel_ = nullptr;
    std::unique_ptr<TargetWorkflow> workflow_;
    std::unique_ptr<TargetDispatch> dispatch_;
    QTimer timer_;
    std::map<int, std::function<void()>> handlers_;
    std::map<int, QAction*> actions_;
    std::map<int, QToolButton*> pictureButtons_;
    std::vector<std::function<void()>> timerHooks_;
    QPlainTextEdit* remarks_ = nullptr;
    tags tags_;
    QComboBox* tagCombo_ = nullptr;
    QLabel* tagLabel_ = nullptr;
    int measureTool_ = 0;
    bool updating_ = false;
    bool started_ = false;
    bool firstViewBeforeStart_ = false;
    MainPosition position_;
};

}  // namespace qv::glimmark
