// The main frame's periodic update, its child windows, the installed-array prompt, the
// floating readouts with the saved window layout, and the configuration commands.
#include <QDialog>
#include <QMenuBar>
#include <QMetaObject>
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
#include "mainframe/capture/ImageCaptureWindows.h"
#include "mainframe/installedarray/InstalledArrayPrompt.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {

// The bathymetry windows of the saved layout, in the order restoreSavedWindows reopens them.
struct SavedDisplay {
    ChildRow row;
    config::BathyWindow window;
};
constexpr SavedDisplay kSavedDisplays[] = {
    {ChildRow::BathyInterferometryDisplay, config::BathyWindow::Interferometry},
    {ChildRow::BathyBinningDisplay, config::BathyWindow::Binning},
    {ChildRow::SeafloorDisplay, config::BathyWindow::Seafloor},
};
constexpr SavedDisplay kSavedBathyWindows[] = {
    {ChildRow::BathyInterferometryDisplay, config::BathyWindow::Interferometry},
    {ChildRow::BathyBinningDisplay, config::BathyWindow::Binning},
    {ChildRow::SeafloorDisplay, config::BathyWindow::Seafloor},
    {ChildRow::BathyBasicConfiguration, config::BathyWindow::BathyParameters},
    {ChildRow::BathyAdvancedConfiguration, config::BathyWindow::AdvBathyParameters},
};

size_t index(config::BathyWindow w) {
    return static_cast<size_t>(w);
}

}  // namespace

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
    commands_.updateEnabled();
    showSubBottomPermission();
    showTransmitPermission();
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

// --- Floating readouts ---

void CMainFrame::resetReadoutPosition(const ReadoutSpec& readout) {
    checkViewMenuItem(readout.command, false);
    if (readout.secondCommand != 0) checkViewMenuItem(readout.secondCommand, false);
    children_->position(readout.row) = ReadoutPosition{};
}

void CMainFrame::toggleReadout(ChildRow row) {
    const ReadoutSpec* readout = readoutOf(row);
    if (!readout) return;
    ChildWindows& c = *children_;
    const bool open = c.toggle(row);
    checkViewMenuItem(readout->command, open);
    if (readout->secondCommand != 0) checkViewMenuItem(readout->secondCommand, open);
}

namespace {

// A few pixels' room around what a window is placed clear of: the window manager may still move
// its frame by its border.
std::vector<QRect> withRoom(std::vector<QRect> rects) {
    for (QRect& r : rects) r.adjust(-kPlacementRoom, -kPlacementRoom, kPlacementRoom, kPlacementRoom);
    return rects;
}

void addPartOnScreen(std::vector<QRect>& parts, const QWidget* part) {
    if (part && part->isVisible() && !part->size().isEmpty()) parts.emplace_back(part->mapToGlobal(QPoint(0, 0)), part->size());
}

}  // namespace

std::vector<QRect> CMainFrame::topPartsOnScreen() const {
    const QRect frame = frameGeometry();
    std::vector<QRect> parts{QRect(frame.left(), frame.top(), frame.width(), geometry().top() - frame.top())};
    addPartOnScreen(parts, menuBar());
    // The toolbars' row across the whole window: a window beside a short toolbar would stand
    // higher than one beside a long one, and covers the row's room for the toolbars to come.
    addPartOnScreen(parts, toolbarRow_);
    return parts;
}

std::vector<QRect> CMainFrame::framePartsOnScreen() const {
    std::vector<QRect> parts = topPartsOnScreen();
    addPartOnScreen(parts, statusBar_);
    addPartOnScreen(parts, statusBar2_);
    return parts;
}

QMargins CMainFrame::expectedFrameMargins(const QWidget& window) const {
    // Until the window manager has framed a window, its frame is taken as this window's.
    const QMargins own = ui::frameMarginsOf(window);
    return own.isNull() ? ui::frameMarginsOf(*this) : own;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Every dialog of this window (the child windows, modal dialogs, message boxes, file
    // choosers) is placed as it shows, before it is mapped: Qt centres a dialog over its
    // parent, where it would cover the menu bar and the toolbars and take the next click meant
    // for a menu.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && isVisible() && !isMinimized()) {
            const QWidget* owner = dialog->parentWidget();
            while (owner && owner != this) owner = owner->parentWidget();
            if (owner == this) placeClearOfParts(*dialog);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::placeClearOfParts(QWidget& window) {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = expectedFrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const std::vector<QRect> parts = withRoom(framePartsOnScreen());
    auto meets = [](const QRect& place, std::span<const QRect> keepClear) {
        return std::any_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) { return k.intersects(place); });
    };
    if (!meets(frame, parts)) return;
    // Down from where it was, clear of the parts and of the title bars of the windows beside;
    // a window too tall for that clear of the parts alone; one too tall for any place clear of
    // them at least under the menu bar and the toolbars, where the operator's clicks go.
    std::vector<QRect> keepClear = parts;
    for (const QRect& r : withRoom(ui::titleBarsOnScreen(&window, ui::frameMarginsOf(*this)))) keepClear.push_back(r);
    QRect place = ui::freePlaceOnScreen(frame, keepClear, available);
    if (meets(place, parts)) place = ui::freePlaceOnScreen(frame, parts, available);
    if (meets(place, parts)) {
        const std::vector<QRect> top = withRoom(topPartsOnScreen());
        place = ui::freePlaceOnScreen(frame, top, available);
        if (meets(place, top)) {
            // Taller than the screen's room under them (a dialog made for a larger screen on a
            // narrow one): right under them, as low as the room, its contents scrolling down
            // to its last rows and buttons.
            int under = available.top();
            for (const QRect& k : top) under = std::max(under, k.bottom() + 1);
            place.moveTop(under);
            if (ui::scrollToHeight(window, available.bottom() + 1 - under - margins.top() - margins.bottom()))
                place.setSize(window.size().grownBy(margins));
        }
    }
    putFrame(window, place, margins);
}

void CMainFrame::placeClear(ui::ChildWindow& window, QPoint corner, std::vector<QRect> keepClear, QSize largest,
                            bool keepWhereItIs) {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QMargins margins = expectedFrameMargins(window);
    const QSize size = window.size().grownBy(margins);
    keepClear = withRoom(std::move(keepClear));
    QRect frame(corner, largest.isValid() ? size.boundedTo(largest) : size);
    // A place of the operator's stays while the window lies whole on the screen (a readout cut
    // at the screen's edge hides its value) and covers nothing kept clear.
    const bool keep = keepWhereItIs && screen->availableGeometry().contains(frame) &&
                      std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) { return k.intersects(frame); });
    if (!keep) frame = ui::freePlaceOnScreen(frame, keepClear, screen->availableGeometry());
    putFrame(window, frame, margins);
}

void CMainFrame::putFrame(QWidget& window, const QRect& frame, const QMargins& margins) {
    // By the client area, which every platform places where it is told (a move places the frame
    // on some and the client area on others while the window is not framed yet). Where no frame
    // is known yet (neither window framed), by the frame's corner: the window manager then puts
    // the frame there, and the client area under its title bar.
    if (margins.isNull()) {
        window.resize(frame.size());
        window.move(frame.topLeft());
        return;
    }
    window.setGeometry(frame.marginsRemoved(margins));
}

std::vector<QRect> CMainFrame::openFrames(std::span<const ChildRow> rows, ChildRow except) const {
    std::vector<QRect> frames;
    for (const ChildRow row : rows) {
        const ui::ChildWindow* shown = row == except ? nullptr : children_->window(row);
        // One opened a moment ago may not be framed yet: taken with the frame it is to get.
        if (shown && shown->isVisible()) frames.push_back(ui::expectedFrameOf(*shown, ui::frameMarginsOf(*this)));
    }
    return frames;
}

void CMainFrame::placeNewWindow(ChildRow row, ui::ChildWindow& window) {
    // At the size it shows with, so that the place found fits it.
    if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
    if (readoutOf(row)) placeReadout(row);
    else if (const BathyDisplayField field = childRowSpec(row).bathyField; field != BathyDisplayField::None)
        placeBathyDisplay(field);
}

void CMainFrame::placeReadout(ChildRow row) {
    ui::ChildWindow* window = children_->window(row);
    const QScreen* screen = this->screen();
    if (!window || !screen) return;
    const ReadoutPosition& at = children_->position(row);
    std::vector<QRect> keepClear = framePartsOnScreen();
    QPoint corner(at.left, at.top);
    if (at == ReadoutPosition{}) {
        // No stored position: under this window, at the left, past the other readouts and
        // every title bar.
        corner = QPoint(screen->availableGeometry().left() + kReadoutDefaultLeft, frameGeometry().bottom() + 1);
        std::vector<ChildRow> readouts;
        for (const ReadoutSpec& other : floatingReadouts()) readouts.push_back(other.row);
        for (const QRect& r : openFrames(readouts, row)) keepClear.push_back(r);
        for (const QRect& r : ui::titleBarsOnScreen(window, ui::frameMarginsOf(*this))) keepClear.push_back(r);
    }
    placeClear(*window, corner, std::move(keepClear), QSize(), !(at == ReadoutPosition{}));
    // Reopened before this window is framed (at start-up): neither frame's margins are known
    // yet, so a stored corner would become the client area's (a title bar higher at every
    // start), and this window's bottom is still to move.
    placeWhenFramed(row);
}

void CMainFrame::placeWhenFramed(ChildRow row) {
    if (frameGeometry() != geometry()) return;
    if (std::find(placeWhenFramed_.begin(), placeWhenFramed_.end(), row) == placeWhenFramed_.end())
        placeWhenFramed_.push_back(row);
}

void CMainFrame::placeBathyDisplay(BathyDisplayField field) {
    const QScreen* screen = this->screen();
    if (!screen) return;
    std::vector<ChildRow> displays;
    for (const SavedDisplay& d : kSavedDisplays) displays.push_back(d.row);
    const auto at = std::find_if(displays.begin(), displays.end(),
                                 [&](ChildRow row) { return childRowSpec(row).bathyField == field; });
    ui::ChildWindow* window = at == displays.end() ? nullptr : children_->window(*at);
    if (!window) return;
    // Side by side across the screen, each in its third, under this window where there is room
    // (else under its toolbars), clear of its parts, the other displays and every title bar.
    const QRect available = screen->availableGeometry();
    const int third = available.width() / static_cast<int>(displays.size());
    const int column = static_cast<int>(at - displays.begin());
    const int under = frameGeometry().bottom() + 1 + window->height() <= available.bottom() ? frameGeometry().bottom() + 1
                                                                                           : available.top();
    std::vector<QRect> keepClear = framePartsOnScreen();
    for (const QRect& r : openFrames(displays, *at)) keepClear.push_back(r);
    for (const QRect& r : ui::titleBarsOnScreen(window, ui::frameMarginsOf(*this))) keepClear.push_back(r);
    placeClear(*window, QPoint(available.left() + column * third, under), std::move(keepClear),
               QSize(third - 2 * kPlacementRoom, available.height()));
}

void CMainFrame::saveFloatingReadoutRects() {
    for (const ReadoutSpec& readout : floatingReadouts()) {
        ReadoutPosition& at = children_->position(readout.row);
        if (ui::ChildWindow* window = children_->window(readout.row)) {
            const QPoint corner = window->frameGeometry().topLeft();
            at = {corner.x(), corner.y()};
        } else {
            at = ReadoutPosition{};
        }
    }
}

void CMainFrame::restoreFloatingReadouts() {
    for (const ReadoutSpec& readout : floatingReadouts()) {
        if (children_->keepOpen(readout.row) && !children_->isOpen(readout.row)) toggleReadout(readout.row);
    }
}

// --- The saved layout ---

void CMainFrame::applyLayout(const config::WindowLayout& layout) {
    layout_ = layout;
    for (const ReadoutSpec& readout : floatingReadouts()) {
        const config::FloatingReadoutPlacement& saved = layout.readouts[static_cast<size_t>(readout.layoutIndex)];
        if (!children_->isOpen(readout.row)) children_->setKeepOpen(readout.row, 0, saved.active);
        children_->position(readout.row) = {saved.rectLeft, saved.rectTop};
    }
    state_.popupKavrin = layout.popupKavrin;
    state_.externalKavrin = layout.externalKavrin;
    state_.onePPSWendrik = layout.onePPSWendrik;
}

void CMainFrame::restoreSavedWindows() {
    ChildWindows& c = *children_;
    for (const SavedDisplay& d : kSavedDisplays) {
        if (!layout_.bathyVisible[index(d.window)] || c.isOpen(d.row)) continue;
        ui::ChildWindow* window = c.open(d.row);
        const settings::WindowPlacementRecord& saved = layout_.bathyWindows[index(d.window)];
        ui::applyPlacement(*window, saved);
        setBathyDisplayOpen(childRowSpec(d.row).bathyField, true);
        if (!saved.hasRectangle()) {
            placeBathyDisplay(childRowSpec(d.row).bathyField);
            // Reopened before the window manager has framed this window (at start-up): its
            // title bar will push it down and its toolbar rows are still to come, so the
            // display is placed again once it is framed.
            placeWhenFramed(d.row);
        }
    }
    // The basic bathymetry dialog, else the advanced one: never both.
    const auto basic = config::BathyWindow::BathyParameters;
    const auto advanced = config::BathyWindow::AdvBathyParameters;
    if (layout_.bathyVisible[index(basic)]) {
        ui::ChildWindow* window = c.open(ChildRow::BathyBasicConfiguration);
        ui::applyPlacement(*window, layout_.bathyWindows[index(basic)]);
    } else if (layout_.bathyVisible[index(advanced)] && !c.isOpen(ChildRow::BathyAdvancedConfiguration)) {
        ui::ChildWindow* window = c.open(ChildRow::BathyAdvancedConfiguration);
        ui::applyPlacement(*window, layout_.bathyWindows[index(advanced)]);
    }
    if (displayWindow_) {
        for (int frame = 0; frame < config::kFloatingFrameCount; ++frame)
            displayWindow_->applyFloatingFramePlacement(frame, layout_.floatingFrames[static_cast<size_t>(frame)]);
    }
}

void CMainFrame::fillLiveLayout(config::LiveLayout& live) {
    saveFloatingReadoutRects();
    for (const ReadoutSpec& readout : floatingReadouts()) {
        const ReadoutPosition& at = children_->position(readout.row);
        live.readouts[static_cast<size_t>(readout.layoutIndex)] =
            config::FloatingReadoutPlacement{children_->keepOpen(readout.row), at.left, at.top};
    }
    for (const SavedDisplay& w : kSavedBathyWindows) {
        ui::ChildWindow* window = children_->window(w.row);
        if (window && children_->keepOpen(w.row)) live.bathyWindows[index(w.window)] = ui::placementOf(*window);
        else live.bathyWindows[index(w.window)].reset();
    }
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
