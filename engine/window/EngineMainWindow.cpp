#include "engine/window/EngineMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/settings/ProfileSection.h"
#include "engine/window/MonitorDialogs.h"
#include "ui/InfoBox.h"
#include "ui/ScreenColormap.h"
#include "ui/WindowPlacement.h"

namespace qv::engine {

namespace {

using settings::WindowPlacementRecord;

struct MonitorInfo {
    const char* section;
    int command;
};
// In the order the dialogs reopen at start (each dialog has its own caption).
constexpr MonitorInfo kMonitors[EngineMainWindow::kMonitorCount] = {
    {"SituationPosition", EngineMainWindow::kAuxiliarySensors},
    {"ConnectionPosition", EngineMainWindow::kConnectionStatus},
    {"ProcessingPosition", EngineMainWindow::kProcessingDetails},
    {"ProcessingParametersPosition", EngineMainWindow::kProcessingParameters},
};
constexpr const char* kMainSection = "MainPosition";

struct CounterRow {
    int control;
    const char* label;
};
constexpr CounterRow kCounters[] = {
    {EngineMainWindow::kProcessedPings, "Processed Pings:"},
    {EngineMainWindow::kPartialPings, "Partial Pings:"},
    {EngineMainWindow::kDetectedAltitudes, "Detected Altitudes:"},
    {EngineMainWindow::kLastAltitude, "Last Altitude (M):"},
    {EngineMainWindow::kSoundVelocity, "Sound Velocity (M/S):"},
    {EngineMainWindow::kPortAngleSets, "Port Angle Sets:"},
    {EngineMainWindow::kStarboardAngleSets, "Stbd Angle Sets:"},
};

const QColor kChangedAltitude(224, 16, 16);

int indexOf(EngineMainWindow::Monitor m) { return static_cast<int>(m); }

// How much of a window must lie on the screen for it to be found and moved: a grip of its
// title bar.
constexpr int kGripWidth = 100, kGripHeight = 30;

// The height of the title bar the window manager puts above a window: its own once it is
// framed, until then the style's measure of one.
int titleBarHeight(const QWidget& window) {
    const int framed = ui::frameMarginsOf(window).top();
    if (framed > 0) return framed;
    return std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0);
}

// A placement saved on another screen (a larger one, or one since removed) that would leave
// the window out of sight, or all but a sliver of it, is brought whole onto the screen's
// available area; one the operator left partly off the screen stays where it was, but for a
// title bar above the screen's top: the window comes down until its title bar is on the screen,
// or nothing could move it. The record holds the client rectangle, below the title bar.
WindowPlacementRecord inSight(WindowPlacementRecord saved, int titleHeight) {
    if (!saved.hasRectangle()) return saved;
    QRect rect = QRect(QPoint(saved.left, saved.top), QPoint(saved.right - 1, saved.bottom - 1)).normalized();
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return saved;
    const QRect available = screen->availableGeometry();
    const QRect seen = rect & available;
    if (seen.width() >= std::min(kGripWidth, rect.width()) && seen.height() >= std::min(kGripHeight, rect.height())) {
        if (rect.top() - titleHeight < available.top()) rect.moveTop(available.top() + titleHeight);
    } else {
        rect = ui::freePlaceOnScreen(rect.adjusted(0, -titleHeight, 0, 0), {}, available).adjusted(0, titleHeight, 0, 0);
    }
    saved.left = rect.left();
    saved.top = rect.top();
    saved.right = rect.left() + rect.width();
    saved.bottom = rect.top() + rect.height();
    return saved;
}

// Places a window by a stored record brought into sight, and once the window manager has
// framed it (its title bar's height known only then) brings a title bar still above the
// screen's top down onto it. Looks every 50 ms, for ten seconds at most.
void placeInSight(QWidget& window, const WindowPlacementRecord& saved) {
    if (!saved.hasRectangle()) return;
    ui::applyPlacement(window, inSight(saved, titleBarHeight(window)));
    auto* look = new QTimer(&window);
    look->setInterval(50);
    QObject::connect(look, &QTimer::timeout, &window, [&window, look, looks = 0]() mutable {
        const bool framed = window.isVisible() && !ui::frameMarginsOf(window).isNull();
        if (!framed && ++looks < 200) return;
        if (framed && !window.isMaximized() && !window.isMinimized()) {
            const QScreen* screen = window.screen();
            const int above = screen ? screen->availableGeometry().top() - window.frameGeometry().top() : 0;
            // A top-level window's position is its frame's.
            if (above > 0) window.move(window.pos() + QPoint(0, above));
        }
        look->deleteLater();
    });
    look->start();
}

}  // namespace

EngineMainWindow::EngineMainWindow(StatusTick& tick, const EngineView& view, settings::Profile& profile,
                                   QWidget* parent)
    : QDialog(parent), tick_(tick), view_(view), profile_(profile) {
    ui::useTheScreensColormap();
    setWindowTitle("Sondrel");
    // No close button: the engine ends through File "Exit" or a shutdown request.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);
    buildMenu();
    buildCounters();
    resize(kResetWidth, kResetHeight);
    restorePlacements();
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { this->tick(); });
    timer_.start();
}

EngineMainWindow::~EngineMainWindow() = default;

void EngineMainWindow::buildMenu() {
    auto* bar = new QMenuBar(this);
    auto add = [&](QMenu* menu, int command, const char* text, const char* prompt, bool checkable) {
        QAction* a = menu->addAction(text);
        a->setCheckable(checkable);
        if (prompt) a->setStatusTip(prompt);
        connect(a, &QAction::triggered, this, [this, command] { trigger(command); });
        actions_[command] = a;
    };
    QMenu* file = bar->addMenu("&File");
    add(file, kExit, "E&xit", nullptr, false);
    QMenu* view = bar->addMenu("&View");
    add(view, kResetDialogs, "&Reset Dialogs", "Reset Dialogs to default sizes and positions", false);
    view->addSeparator();
    add(view, kConnectionStatus, "&Connection Status", "Connection Status", true);
    add(view, kAuxiliarySensors, "&Auxillary Sensors", "Situation Status", true);
    view->addSeparator();
    QMenu* engineering = view->addMenu("&Engineering Displays");
    add(engineering, kProcessingParameters, "&Processing Parameters", nullptr, true);
    add(engineering, kProcessingDetails, "Processing &Details", nullptr, true);
    QMenu* control = bar->addMenu("&Control");
    add(control, kProcessingControl, "&Processing", "Processing Control", true);
    // Where a desktop user looks for it; the system menu cannot carry it on every platform.
    QMenu* help = bar->addMenu("&Help");
    add(help, kAbout, "&About Sondrel...", nullptr, false);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
}

void EngineMainWindow::buildCounters() {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const CounterRow& c : kCounters) {
        grid->addWidget(new QLabel(c.label, this), row, 0);
        auto* value = new QLabel(this);
        value->setObjectName(QString::number(c.control));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        counters_[c.control] = value;
        ++row;
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

void EngineMainWindow::restorePlacements() {
    {
        settings::ProfileSection section(profile_, kMainSection);
        mainPlacement_ = settings::readPlacement(section);
    }
    for (int i = 0; i < kMonitorCount; ++i) {
        settings::ProfileSection section(profile_, kMonitors[i].section);
        placements_[static_cast<size_t>(i)] = settings::readPlacement(section);
        active_[static_cast<size_t>(i)] = section.readInt("active", 0) == 1;
        actions_[kMonitors[i].command]->setChecked(active_[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < kMonitorCount; ++i) {
        if (!active_[static_cast<size_t>(i)]) continue;
        MonitoringDialog* d = makeMonitor(static_cast<Monitor>(i));
        monitors_[static_cast<size_t>(i)] = d;
        WindowPlacementRecord shown = placements_[static_cast<size_t>(i)];
        shown.status = mainPlacement_.status;  // shown as the main window was
        placeInSight(*d, shown);
        d->show();
    }
    placeInSight(*this, mainPlacement_);
}

QAction* EngineMainWindow::action(int command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

QDialog* EngineMainWindow::monitor(Monitor m) const { return monitors_[static_cast<size_t>(indexOf(m))]; }

QDialog* EngineMainWindow::processingDialog() const { return processing_; }

QString EngineMainWindow::counterText(int control) const {
    auto it = counters_.find(control);
    return it == counters_.end() ? QString() : it->second->text();
}

void EngineMainWindow::trigger(int command) {
    switch (command) {
        case kExit: close(); break;
        case kResetDialogs: resetDialogs(); break;
        case kConnectionStatus: toggleMonitor(Monitor::Connection); break;
        case kAuxiliarySensors: toggleMonitor(Monitor::AuxiliarySensors); break;
        case kProcessingParameters: toggleMonitor(Monitor::ProcessingParameters); break;
        case kProcessingDetails: toggleMonitor(Monitor::ProcessingDetails); break;
        case kProcessingControl: toggleProcessing(); break;
        case kAbout: showAbout(); break;
        default: break;
    }
}

MonitoringDialog* EngineMainWindow::makeMonitor(Monitor m) {
    MonitoringDialog* d = nullptr;
    switch (m) {
        case Monitor::AuxiliarySensors: {
            auto* situation = new SituationDisplaysAndOptions(view_.situation, this);
            situation->refresh(tick_.sensorStatistics());
            d = situation;
            break;
        }
        case Monitor::Connection: d = new ConnectionDisplayDialog(view_.sockets, this); break;
        case Monitor::ProcessingDetails: d = new ProcessingStatisticsDisplay(view_.records, this); break;
        case Monitor::ProcessingParameters: d = new ProcessingParametersDisplay(view_.records, this); break;
    }
    connect(d, &MonitoringDialog::closedByUser, this, [this, m] { closeMonitor(m); });
    return d;
}

void EngineMainWindow::openMonitor(Monitor m) {
    const auto i = static_cast<size_t>(indexOf(m));
    if (monitors_[i]) return;
    actions_[kMonitors[i].command]->setChecked(true);
    active_[i] = true;
    MonitoringDialog* d = makeMonitor(m);
    monitors_[i] = d;
    d->show();
    placeInSight(*d, placements_[i]);
}

void EngineMainWindow::closeMonitor(Monitor m) {
    const auto i = static_cast<size_t>(indexOf(m));
    actions_[kMonitors[i].command]->setChecked(false);
    active_[i] = false;
    if (!monitors_[i]) return;
    placements_[i] = ui::placementOf(*monitors_[i]);
    monitors_[i]->deleteLater();
    monitors_[i]->hide();
    monitors_[i] = nullptr;
}

void EngineMainWindow::toggleMonitor(Monitor m) {
    if (monitors_[static_cast<size_t>(indexOf(m))]) closeMonitor(m);
    else openMonitor(m);
}

void EngineMainWindow::toggleProcessing() {
    if (processing_) {
        processing_->deleteLater();
        processing_->hide();
        processing_ = nullptr;
        actions_[kProcessingControl]->setChecked(false);
        return;
    }
    processing_ = new BathymetricProcessingControls(view_.situation, this);
    connect(processing_, &MonitoringDialog::closedByUser, this, [this] { toggleProcessing(); });
    processing_->show();
    actions_[kProcessingControl]->setChecked(true);
}

void EngineMainWindow::resetDialogs() {
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (isMaximized() || isMinimized()) showNormal();
    setGeometry(normal.left(), normal.top(), kResetWidth, kResetHeight);
    for (int i = 0; i < kMonitorCount; ++i) {
        closeMonitor(static_cast<Monitor>(i));
        WindowPlacementRecord& p = placements_[static_cast<size_t>(i)];
        p.top = p.bottom;  // empty: the dialog opens at its default place next time
    }
}

void EngineMainWindow::showAbout() {
    QMessageBox box(QMessageBox::Information, "About Sondrel",
                    QStringLiteral("Sondrel\nBathymetry engine, version ") + QV_VERSION, QMessageBox::Ok, this);
    // Minimising it would take the engine's window and its monitors with it.
    ui::keepInfoBoxUp(box);
    box.exec();
}

void EngineMainWindow::saveAll() {
    for (Monitor m : {Monitor::ProcessingDetails, Monitor::ProcessingParameters, Monitor::AuxiliarySensors,
                      Monitor::Connection}) {
        const auto i = static_cast<size_t>(indexOf(m));
        if (!monitors_[i]) continue;
        placements_[i] = ui::placementOf(*monitors_[i]);
        monitors_[i]->deleteLater();
        monitors_[i]->hide();
        monitors_[i] = nullptr;
        // Still open at the close: it reopens at the next start.
    }
    mainPlacement_ = ui::placementOf(*this);
    {
        settings::ProfileSection section(profile_, kMainSection);
        settings::writePlacement(section, mainPlacement_);
    }
    for (int i = 0; i < kMonitorCount; ++i) {
        settings::ProfileSection section(profile_, kMonitors[i].section);
        settings::writePlacement(section, placements_[static_cast<size_t>(i)]);
        section.writeInt("active", active_[static_cast<size_t>(i)] ? 1 : 0);
    }
}

void EngineMainWindow::tick() {
    if (auto* d = static_cast<ConnectionDisplayDialog*>(monitor(Monitor::Connection))) d->refresh();
    if (auto* d = static_cast<ProcessingStatisticsDisplay*>(monitor(Monitor::ProcessingDetails))) d->refresh();
    if (auto* d = static_cast<ProcessingParametersDisplay*>(monitor(Monitor::ProcessingParameters))) d->refresh();
    const StatusTick::Result r = tick_.step();
    if (auto* d = static_cast<SituationDisplaysAndOptions*>(monitor(Monitor::AuxiliarySensors)))
        d->refresh(tick_.sensorStatistics());
    const bool wasChanged = altitudeChanged_;
    altitudeChanged_ = r.altitudeChanged;
    const CounterTexts& t = r.texts;
    const std::pair<int, const std::string*> texts[] = {
        {kProcessedPings, &t.processedPings}, {kPartialPings, &t.partialPings},
        {kDetectedAltitudes, &t.detectedAltitudes}, {kLastAltitude, &t.lastAltitude},
        {kSoundVelocity, &t.soundVelocity}, {kPortAngleSets, &t.portAngleSets},
        {kStarboardAngleSets, &t.starboardAngleSets}};
    for (const auto& [control, text] : texts) counters_[control]->setText(QString::fromStdString(*text));
    if (altitudeChanged_ != wasChanged) {
        QLabel* altitude = counters_[kLastAltitude];
        QPalette p = altitude->palette();
        p.setColor(QPalette::WindowText, altitudeChanged_ ? kChangedAltitude : palette().color(QPalette::WindowText));
        altitude->setPalette(p);
    }
    if (altitudeChanged_) update();
    if (r.close) close();
}

void EngineMainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        timer_.stop();
        saveAll();
    }
    event->accept();
    done(0);
}

void EngineMainWindow::reject() {
    // Escape does not end the engine; File "Exit" does.
}

}  // namespace qv::engine
