// The main frame's periodic update, its child windows, the saved window layout (whose
// readouts' and bathymetry windows' parts their owners keep), and the configuration commands.
#include <QDialog>
#include <QMenuBar>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>

#include "core/app/COkarn2App.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "core/sonarif/SonarAccess.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/FrameDisplayWindow.h"
#include "mainframe/WindowCommandTable.h"
#include "mainframe/bathywindows/SavedBathyWindows.h"
#include "mainframe/capture/ImageCaptureWindows.h"
#include "mainframe/installedarray/InstalledArrayPrompt.h"
#include "mainframe/placement/ChildWindowPlacement.h"
#include "mainframe/readouts/FloatingReadouts.h"
#include "ui/ChildWindow.h"

namespace qv {

// --- The periodic update ---

namespace {
// How often the timer looks at the program clock.
constexpr int kUpdatePollMs = 10;
}  // namespace

void CMainFrame::startUpdates() {
    if (timerId_ != 0) return;
    updatePeriod_.arm();
    timerId_ = QObject::startTimer(kUpdatePollMs, Qt::PreciseTimer);
}

void CMainFrame::stopUpdates() {
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
}

void CMainFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timerId_) {
        updateIfDue();
        return;
    }
    QMainWindow::timerEvent(event);
}

bool CMainFrame::updateIfDue() {
    if (!updatePeriod_.due()) return false;
    arrayPrompt_->prompt();
    arrayPrompt_->checkSettled();
    updateOnTick();
    return true;
}

void CMainFrame::updateOnTick() {
    ++updates_;
    COkarn2App& app = services_.app;
    placement_->transmittingMayHaveChanged();

    std::string title;
    if (app.takeTitleChange(title)) setTitle(title);

    // The close request stays set: the close reaches the frame at every update until it closed.
    if (app.closeRequest[0].load() != 0 || app.closeRequest[1].load() != 0)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);

    const FrameTraits& traits = frameTraits(app.systemType.load());
    if (traits.printer.capturesFirst) {
        captures_->refresh(traits.printer.captures);
        runToolbarValues(traits);
    } else {
        runToolbarValues(traits);
        captures_->refresh(traits.printer.captures);
    }

    // The displays' layouts follow the pinging frequencies and the single-pulse display on
    // every type; where an arrangement applied them already, nothing is left to do.
    if (displayWindow_) {
        applySideScanLayoutIfRequested();
        if (services_.sonar && services_.sonar->transmitState().subBottomLayoutPending())
            displayWindow_->applySubBottomLayout();
    }

    status_.update();
    children_->runPass(periodicChildPass());
    showWaterfallTicks();
    commands_.updateEnabled();
    showSubBottomPermission();
    showTransmitPermission();
}

void CMainFrame::showWaterfallTicks() {
    // A frame put aside by its own close box or the window manager shows in the menu too.
    if (!displayWindow_) return;
    for (const WindowCommand& c : windowCommands()) {
        if (c.rule != WindowCommandRule::Waterfall) continue;
        if (const std::optional<bool> shown = displayWindow_->floatingFrameShownNormally(c.argument))
            checkViewMenuItem(c.id, *shown);
    }
}

void CMainFrame::runToolbarValues(const FrameTraits& traits) {
    if (traits.printer.active && toolbarValues_) toolbarValues_(traits.printer);
}

// --- Child windows ---

void CMainFrame::childWindowDone(ui::ChildWindow& window) {
    ChildRow row;
    int channel = 0;
    if (children_->find(window, row, channel)) children_->setKeepOpen(row, channel, false);
}

bool CMainFrame::isChildShown(const ui::ChildWindow& window) const {
    // A window of a minimised frame is not on the screen.
    return window.isVisible() && !isMinimized();
}

void CMainFrame::setBathyDisplayOpen(BathyDisplayField field, bool open) {
    if (services_.displaySettings) writeBathyDisplayOpen(*services_.displaySettings, field, open);
}

void CMainFrame::childWindowLife(ChildRow row, bool exists) {
    // The engine's status records are kept while a window reads them.
    if (!services_.engineStatus) return;
    if (row == ChildRow::BathyInterferometryDisplay) services_.engineStatus->setResultsDisplayOpen(exists);
    if (row == ChildRow::SituationDisplaysAndOptions) services_.engineStatus->setSensorDialogOpen(exists);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Every dialog of this window (the child windows, modal dialogs, message boxes, file
    // choosers) is placed as it shows, before it is mapped: Qt centres a dialog over its
    // parent, where it would cover the menu bar and the toolbars and take the next click meant
    // for a menu.
    // A dialog that grows by itself once shown (its list filled by the sonar's answer, a longer
    // text) is placed again: grown where it was, it may reach over the status lines. One the
    // operator makes larger (a resize the window manager reports) stays as it is made.
    // It grows where it stands, where there is room: moved elsewhere, the next click meant for it
    // would go to what lies there now.
    const bool shown = event->type() == QEvent::Show;
    const auto* resize = event->type() == QEvent::Resize && !event->spontaneous()
                             ? static_cast<const QResizeEvent*>(event)
                             : nullptr;
    const bool grown = resize && (resize->size().width() > resize->oldSize().width() ||
                                  resize->size().height() > resize->oldSize().height());
    if ((shown || grown) && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && (shown || dialog->isVisible()) && isVisible() && !isMinimized()) {
            const QWidget* owner = dialog->parentWidget();
            while (owner && owner != this) owner = owner->parentWidget();
            if (owner == this) {
                if (shown)
                    placement_->placeClearOfParts(*dialog);
                else
                    placement_->placeGrown(*dialog, resize->oldSize());
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::restoreFloatingReadouts() {
    readouts_->restore();
}

// --- The saved layout ---

void CMainFrame::applyLayout(const config::WindowLayout& layout) {
    layout_ = layout;
    readouts_->applyLayout(layout);
    bathyWindows_->applyLayout(layout);
    state_.popupKavrin = layout.popupKavrin;
    state_.externalKavrin = layout.externalKavrin;
    state_.onePPSWendrik = layout.onePPSWendrik;
}

void CMainFrame::restoreSavedWindows() {
    bathyWindows_->restore();
    if (displayWindow_) {
        for (int frame = 0; frame < config::kFloatingFrameCount; ++frame)
            displayWindow_->applyFloatingFramePlacement(frame, layout_.floatingFrames[static_cast<size_t>(frame)]);
    }
}

void CMainFrame::fillLiveLayout(config::LiveLayout& live) {
    readouts_->fillLiveLayout(live);
    bathyWindows_->fillLiveLayout(live);
    live.popupKavrin = state_.popupKavrin;
    live.externalKavrin = state_.externalKavrin;
    live.onePPSWendrik = state_.onePPSWendrik;
    // A frame closed up while its control panel was hidden is saved at its full size: the next
    // start shows the panel again.
    if (roomGivenUp_ > 0 && live.mainFrame.hasRectangle()) live.mainFrame.bottom += roomGivenUp_;
}

// --- Configuration commands ---

void CMainFrame::OnLoadConfiguration() {
    if (handlers_.loadConfiguration) handlers_.loadConfiguration();
    // Whether or not a file was loaded: every open window shows the settings in force, and
    // those ended with "Done" go now.
    children_->runPass(loadConfigurationChildPass());
}

void CMainFrame::OnSaveConfiguration() {
    if (handlers_.saveConfiguration) handlers_.saveConfiguration();
}

}  // namespace qv
