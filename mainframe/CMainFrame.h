#pragma once
// The program's main window. Start-up makes it and loads it with the frame resource of the
// system type: the menus of that resource, the toolbars and value boxes of the type, one or
// two colour status bars with the type's panes, and the small icon. The displays window fills
// its client area between the toolbars and the status bars; the frame sizes it (OnSize).
//
// The window keeps what a window does: menus, bars, child windows, layout, and its own 200 ms
// timer that runs the periodic update (title, close request, capture windows and toolbar
// values, status bar, child windows, the installed-array prompt of the models that ask for
// it). What its toolbars and status bars show comes from the classes it owns: the quick
// controls (the toolbar commands and their boxes), the toolbar value display (the model's
// printer row) and the status bar updater. It owns the table of modeless child windows and
// the families of windows kept in folders of their own, to which its commands, timer and
// events forward: the image capture windows (capture/), the installed-array prompt
// (installedarray/), the floating readouts (readouts/), the bathymetry windows of the saved
// layout (bathywindows/) and where its windows stand (placement/). Tests reach those, the
// steps of the periodic update and the boxes, bars and menus the frame looks up through
// MainFrameProbe, the one class the frame befriends: no function of the frame is public for
// tests alone.
//
// Commands are registered by id (FrameCommands): the menus and toolbar buttons trigger them,
// tests trigger them by id. Commands whose handlers come with other parts of the main window
// stay disabled until those plug theirs in.
//
// User-interface thread only, except the survey slot of the status bar updater.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app/FrameTraits.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonar/SubsystemConfig.h"
#include "core/config/WindowLayout.h"
#include "core/startup/MainFrameView.h"
#include "core/startup/ShutdownSequence.h"
#include "display/window/MainFrameLink.h"
#include "mainframe/ChildWindowFactory.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/FrameCommands.h"
#include "mainframe/HydrophoneSelectionOwner.h"
#include "mainframe/LatestMessageSlot.h"
#include "mainframe/MainFrameState.h"
#include "mainframe/QuickControls.h"
#include "mainframe/RangeLadders.h"
#include "mainframe/StatusBarUpdater.h"
#include "mainframe/StatusLine.h"
#include "mainframe/ToolbarTable.h"
#include "mainframe/ToolbarValueDisplay.h"
#include "mainframe/ToolbarView.h"
#include "mainframe/WindowCommandTable.h"
#include "platform/ClockPeriod.h"
#include "ui/ChildWindow.h"

class QMenu;

namespace qv {

class ChildWindowPlacement;
class FloatingReadouts;
class ImageCaptureWindows;
class SavedBathyWindows;
class InstalledArrayPrompt;

class ActiveSurveySource;
class CColorStatusBar;
class COkarn2App;
class GeneralSettings;
class StatusMonitor;
class StorageAccess;
class CToolBarNew;
class DisplaySettings;
class DiskTransport;
class EngineStatusRecords;
class FrameDisplayWindow;
class PaneLayoutState;
class SonarAccess;
namespace ui {
class CompanionWindow;
class EntryNote;
class ValueBox;
}

// The outside survey system's status records as the frame follows them: an observer is added
// (its id comes back) and removed again before the frame goes. The observer runs on the
// receiver's thread.
struct SurveyStatusFeed {
    using Observer = std::function<void(const TarvikKQSSS&)>;
    std::function<uint64_t(Observer)> add;
    std::function<void(uint64_t id)> remove;
};

struct MainFrameServices {
    COkarn2App& app;
    // The sonar's slots as the pages reach them; none: nothing transmits.
    SonarAccess* sonar = nullptr;
    // The installed-array choices the sonar reports: how many, and the version of the list.
    std::function<int32_t()> arrayChoiceCount;
    std::function<int32_t()> arrayChoicesVersion;
    // The display channels (box enable rules) and the bathymetry display settings.
    DisplaySettings* displaySettings = nullptr;
    // The pane proportions the layout resets store ("Reset Displays", the side modes); none:
    // they store none.
    PaneLayoutState* paneLayout = nullptr;
    // Whether the sonar command link is connected.
    std::function<bool()> commandLinkUp;
    // The engine status records the results display and the auxiliary sensor dialog read.
    EngineStatusRecords* engineStatus = nullptr;
    // The survey sentence receiver the frame follows for the latest survey status; none:
    // no survey system.
    SurveyStatusFeed surveyStatus;
    // What the status bar shows: the alarm processor's ping numbers and alarms, the recorder's
    // states and free space, the settings of the status items, the navigation freshness
    // (2 fresh, 1 time only, 0 none, 3 no port), the team edition's survey units. None of
    // the first three: the status bar is not updated.
    StatusMonitor* alarms = nullptr;
    StorageAccess* storage = nullptr;
    GeneralSettings* general = nullptr;
    std::function<int()> navigationFreshness;
    std::function<std::optional<SurveyUnits>()> surveyUnits;
    // The team edition's maximum survey speed (knots), and the bathymetry processing switch.
    std::function<float()> maximumSpeedKnots;
    std::function<bool()> bathymetryProcessing;
    // The active survey whose range units the survey edition's range boxes use; none: no
    // survey.
    const ActiveSurveySource* surveys = nullptr;
    // Switching a transmitter on stops playback through the Disk page (when there is one);
    // Turn Transmit On also switches the chart printer off where the sub-bottom chart printer
    // page exists.
    std::function<void()> stopPlayback;
    std::function<void()> switchChartPrinterOff;
    // The Disk page whose transport the playback and record commands press; none while there
    // is no Disk page (the commands then do nothing).
    std::function<DiskTransport*()> diskPage;
    // The toolbar resources; a resource that cannot be loaded gives no items.
    std::function<std::vector<ToolbarItem>(int resource)> toolbarResource = toolbarItems;
    // The titles of the bathymetry engine's window where this computer may run the engine;
    // none: no engine window to keep above the frame, nor to bring forward from the
    // Bathymetry pane.
    std::vector<std::string> engineWindowTitles;
};

// What the program does for the frame's commands.
struct MainFrameHandlers {
    std::function<void(startup::ExitKind)> exit;
    std::function<void()> about;
    // The configuration file dialogs: load (without loading the defaults when cancelled), and
    // save to a chosen file.
    std::function<void()> loadConfiguration;
    std::function<void()> saveConfiguration;
};

class CMainFrame final : public QMainWindow,
                         public startup::MainFrameView,
                         public MainFrameLink,
                         public ui::ChildWindowOwner,
                         private ToolbarView,
                         private ToolbarValueDisplay::Window {
    Q_OBJECT
    // The tests' one way to the families the frame owns and to its periodic update's parts.
    friend class MainFrameProbe;

public:
    enum SizeType { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };
    static constexpr int kMinClientHeight = 200;
    static constexpr int kMaxClientHeight = 1200;
    static constexpr int kToolbarHeight = 28;

    CMainFrame(MainFrameServices services, MainFrameHandlers handlers);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // --- Creation ---
    // Loads the frame resource of the row (menus, title string) and creates the bars; false
    // when the resource or a bar cannot be loaded.
    bool load(const SystemTypeRow& row);

    // The displays window that fills the client area (not owned); its widget is a child of
    // clientArea().
    void setDisplayWindow(FrameDisplayWindow* window);
    QWidget* clientArea() const { return client_; }

    // --- startup::MainFrameView ---
    void setTitle(const std::string& title) override;
    std::string title() const override;
    void showMaximised() override;
    void showMinimised() override;
    void relayout() override;
    void closeFrame() override;

    // --- The periodic update, on the frame's own timer ---
    static constexpr int64_t kUpdateMs = 200;
    // Starts the timer (the program starts it once the displays window is in place); closing
    // the frame stops it.
    void startUpdates();

    // Brings the engine's window forward (a click on the Bathymetry pane); false where no
    // engine window is open.
    bool bringEngineForward();

    // --- MainFrameLink (the displays window's transmit flags) ---
    void setTransmitControlsFlag(uint8_t flag) override { state_.pulseSelectionValid = flag != 0; }
    uint8_t transmitControlsFlag() const override { return state_.pulseSelectionValid ? 1 : 0; }
    uint8_t secondTransmitFlag() const override { return state_.hydrophoneSelectionSettled ? 1 : 0; }

    // --- ui::ChildWindowOwner ---
    void childWindowDone(ui::ChildWindow& window) override;

    // --- State, bars and boxes ---
    MainFrameState& state() { return state_; }
    const MainFrameState& state() const { return state_; }
    CToolBarNew* toolBar(int i) const { return i >= 0 && i < 5 ? toolBars_[static_cast<size_t>(i)] : nullptr; }
    CColorStatusBar* statusBar() const { return statusBar_; }
    // The latest survey status record; shared so that a record arriving while the frame goes
    // finds the slot alive.
    std::shared_ptr<LatestMessageSlot> latestExternalMessage() const { return status_.latestExternalMessage(); }

    // --- What the bars show ---
    StatusBarUpdater& statusBarUpdater() { return status_; }
    int updates() const { return updates_; }

    // --- Sizing ---
    // Clamps the height, lays out the bars and places the displays window under the toolbar.
    void onSize(int type, int cx, int cy);

    // --- Toolbar arrangement ---
    void resetLayout(int initial);
    void arrangeFrequencyToolbar();
    void arrangeToolbarsByPingState();
    void showSingleToolbar();
    void showIdleToolbars() override;
    void showTransmitToolbars() override;

    // --- Menus and commands ---
    FrameCommands& commands() { return commands_; }
    bool triggerCommand(int id) { return commands_.trigger(id); }
    // The type 68 external trigger option: no "&Trigger" item, the dual-frequency title.
    void applyExternalKavrin();

    // --- Child windows ---
    ChildWindows& children() { return *children_; }
    ChildWindowFactory& windowFactory() { return factory_; }

    // --- Installed array (hydrophone) selection ---
    // What the selection dialog tells when it ends or sends a switch.
    HydrophoneSelectionOwner& hydrophoneSelection();

    // --- Floating readouts and the saved layout ---
    // Reopens the readouts the saved layout had open.
    void restoreFloatingReadouts();
    // Reopens the bathymetry windows the saved layout had open and places the floating frames.
    void restoreSavedWindows();
    // The layout read at start-up: readout flags and positions, the option flags, and the
    // placements restoreSavedWindows and the layout reset apply.
    void applyLayout(const config::WindowLayout& layout);
    // The frame's part of the layout to save: readouts, bathymetry windows, option flags.
    void fillLiveLayout(config::LiveLayout& live);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Places this window's dialogs as they show (placeClearOfParts).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Client;

    // --- The periodic update's steps (the timer runs them; tests through the probe) ---
    void stopUpdates();
    bool updatesRunning() const { return timerId_ != 0; }
    // One timer step: when the 200 ms on the program clock have come (a missed period is not
    // made up), the installed-array prompt and its settling, then the update. Returns whether
    // it ran.
    bool updateIfDue();
    void updateOnTick();
    // Replaces the model's toolbar value display (tests that watch the periodic update's order).
    using ToolbarValueHook = std::function<void(const ToolbarPrinterRow& printer)>;
    void setToolbarValueDisplay(ToolbarValueHook display) { toolbarValues_ = std::move(display); }

    // --- Boxes, bars and menus the frame's own code looks up ---
    ui::ValueBox* rangeBox(int i) const;
    ui::ValueBox* gainBox(int i) const;
    ui::ValueBox* tvgBox(int i) const;
    // The box with a control id (the first toolbar that has one).
    ui::ValueBox* boxById(int controlId) const;
    // The second status bar; null where the model has one.
    CColorStatusBar* statusBar2() const { return statusBar2_; }
    // The toolbar commands and their boxes.
    QuickControls& quickControls() { return quick_; }
    // How many frequency button images the last arrangements replaced, and how often the
    // frequency toolbar was repainted for it.
    int frequencyImagesReplaced() const { return frequencyImagesReplaced_; }
    int frequencyToolbarRepaints() const { return frequencyToolbarRepaints_; }
    // The top-level menu at a position of the menu bar, or null.
    QMenu* topLevelMenu(int position) const;
    // Sets and reads the check mark of a command of the "&View" menu.
    void checkViewMenuItem(int id, bool on);
    bool isViewMenuItemChecked(int id) const;
    // "&Load Configuration ...": the file dialog, then every open window shows the settings
    // in force.
    void OnLoadConfiguration();
    // The bars: -1 on failure, else the toolbar builder's result (1: one status bar).
    int onCreate();
    // "&Reset": both sides, and the layout of the model.
    void OnResetWindows();
    // Deletes the items of a command from every menu.
    void removeMenuCommand(int id);
    void OnSaveConfiguration();
    struct BoxRef {
        BoxMember member;
        int index;
    };

    // Creation.
    bool buildMenus(int resource);
    // The value boxes' commit handlers, once the toolbars made them.
    void bindValueBoxes();
    int buildToolbars();
    bool buildToolbar(const ToolbarBuild& build, bool frequencyBoxes);
    void registerCommands();
    // The window and dialog commands of the command table.
    void registerWindowCommands();
    WindowChoice windowChoice() const;
    void OnMultiPulseCalibration(const WindowCommand& command);
    void runDiskOperation(DiskOperation operation);
    void createStatusBar(CColorStatusBar*& bar, std::span<const StatusIndicator> indicators);

    // Sizing.
    void layoutBars(int width, int height);
    int sizeTypeNow() const;

    // Arrangement helpers.
    ui::ValueBox* box(BoxRef ref) const;
    ui::ValueBox*& boxSlot(BoxMember member, int index);
    void showToolbar(int slot, bool shown);
    void showBox(ui::ValueBox* box, bool shown);
    void enableByChannel(ui::ValueBox* box, int channel);
    int sonarOn(int slot) const;
    void applySideScanLayoutIfRequested();
    void recalcLayout();
    void storeStandardRatios();

    // --- ToolbarView: the quick controls' and the value display's boxes ---
    void showText(BoxMember member, int index, const std::string& text) override;
    void enableBox(BoxMember member, int index, bool enabled) override;

    // --- ToolbarValueDisplay::Window: a printer's toolbars, windows and menus ---
    void arrangeToolbars(PrinterArrangement arrangement) override;
    void refreshSonarModelWindows(const ToolbarPrinterRow& printer) override;
    void updateArraySelectionItem(ArraySelectionItem where) override;
    void trimBathymetryMenus() override;

    // Periodic update parts.
    void runToolbarValues(const FrameTraits& traits);
    // Ticks each waterfall item of the View menu while its floating frame shows normally.
    void showWaterfallTicks();
    // The sub-bottom on/off button's tool tip says why it is greyed.
    void showSubBottomPermission();
    // Why "Turn Transmit On" is greyed, in a word under its toolbar button and in its tool tip.
    void showTransmitPermission();
    // Slot 0 (the sub-bottom) transmits as the sonar facade holds it.
    bool subBottomOn() const;

    bool isChildShown(const ui::ChildWindow& window) const;
    void setBathyDisplayOpen(BathyDisplayField field, bool open);
    void childWindowLife(ChildRow row, bool exists);
    void toggleViewToolbar();
    void toggleViewStatusBar();
    void OnControls();

    MainFrameServices services_;
    MainFrameHandlers handlers_;
    MainFrameState state_;
    bool closing_ = false;

    QWidget* client_ = nullptr;
    QWidget* toolbarRow_ = nullptr;
    // The displays window's height at the last size change, and what the frame gave up when
    // the displays window had nothing to show.
    int displaysHeight_ = 0;
    int roomGivenUp_ = 0;
    std::array<CToolBarNew*, 5> toolBars_{};
    std::array<ui::ValueBox*, kRangeBoxCount> rangeBoxes_{};
    std::array<ui::ValueBox*, kGainBoxCount> gainBoxes_{};
    std::array<ui::ValueBox*, kTvgBoxCount> tvgBoxes_{};
    std::vector<std::pair<int, BoxRef>> boxIds_;
    CColorStatusBar* statusBar_ = nullptr;
    CColorStatusBar* statusBar2_ = nullptr;
    // The word under "Turn Transmit On" while it is greyed (made when first needed).
    QPointer<ui::EntryNote> transmitNote_;
    FrameDisplayWindow* displayWindow_ = nullptr;

    FrameCommands commands_;
    ChildWindowFactory factory_;
    std::unique_ptr<ChildWindows> children_;
    std::unique_ptr<ImageCaptureWindows> captures_;
    std::unique_ptr<InstalledArrayPrompt> arrayPrompt_;
    std::unique_ptr<FloatingReadouts> readouts_;
    std::unique_ptr<SavedBathyWindows> bathyWindows_;
    std::unique_ptr<ChildWindowPlacement> placement_;
    // The engine's window, kept above the frame and brought forward by a click on the
    // Bathymetry pane; null without engineWindowTitles.
    std::unique_ptr<ui::CompanionWindow> engineWindow_;
    config::WindowLayout layout_;

    QuickControls quick_;
    ToolbarValueDisplay values_;
    StatusBarUpdater status_;
    ToolbarValueHook toolbarValues_;
    platform::ClockPeriod updatePeriod_{kUpdateMs};
    int timerId_ = 0;
    int updates_ = 0;
    int frequencyImagesReplaced_ = 0;
    int frequencyToolbarRepaints_ = 0;

    uint64_t surveyObserver_ = 0;
};

}  // namespace qv
