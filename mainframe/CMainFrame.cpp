#include "mainframe/CMainFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarAccess.h"
#include "mainframe/CColorStatusBar.h"
#include "mainframe/CToolBarNew.h"
#include "mainframe/CommandIds.h"
#include "mainframe/FrameDisplayWindow.h"
#include "mainframe/LeastChildWindow.h"
#include "mainframe/MenuTable.h"
#include "mainframe/ToolbarIcons.h"
#include "mainframe/WindowCommandTable.h"
#include "mainframe/bathywindows/SavedBathyWindows.h"
#include "mainframe/capture/ImageCaptureWindows.h"
#include "mainframe/installedarray/InstalledArrayPrompt.h"
#include "mainframe/placement/ChildWindowPlacement.h"
#include "mainframe/readouts/FloatingReadouts.h"
#include "pages/DiskTransport.h"
#include "ui/CompanionWindow.h"
#include "ui/EntryNote.h"
#include "ui/ValueBox.h"

namespace qv {

namespace {

constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
// The value box sits in its separator's button rectangle, narrowed on each side.
constexpr int kBoxInsetX = 5;
constexpr int kBoxInsetY = 2;

QString qtext(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QuickControlServices quickServices(const MainFrameServices& s, std::function<DisplayState*()> displayState) {
    return {.app = s.app,
            .sonar = s.sonar,
            .displaySettings = s.displaySettings,
            .general = s.general,
            .surveys = s.surveys,
            .stopPlayback = s.stopPlayback,
            .switchChartPrinterOff = s.switchChartPrinterOff,
            .displayState = std::move(displayState)};
}

StatusBarSources statusSources(const MainFrameServices& s) {
    return {.alarms = s.alarms,
            .storage = s.storage,
            .general = s.general,
            .sonar = s.sonar,
            .commandLinkUp = s.commandLinkUp,
            .navigationFreshness = s.navigationFreshness,
            .surveyUnits = s.surveyUnits,
            .maximumSpeedKnots = s.maximumSpeedKnots,
            .bathymetryProcessing = s.bathymetryProcessing};
}

}  // namespace

// The client area: the toolbars at the top, the displays window under them and the status
// bars at the bottom, all placed by the frame's OnSize.
class CMainFrame::Client final : public QWidget {
public:
    Client(CMainFrame& frame) : QWidget(&frame), frame_(frame) { setObjectName(QStringLiteral("displayArea")); }

protected:
    void resizeEvent(QResizeEvent*) override { frame_.onSize(frame_.sizeTypeNow(), width(), height()); }

private:
    CMainFrame& frame_;
};

CMainFrame::CMainFrame(MainFrameServices services, MainFrameHandlers handlers)
    : services_(std::move(services)),
      handlers_(std::move(handlers)),
      quick_(quickServices(
                 services_,
                 [this] { return displayWindow_ ? displayWindow_->displayState() : nullptr; }),
             *this),
      values_({.app = services_.app,
               .sonar = services_.sonar,
               .displaySettings = services_.displaySettings,
               .general = services_.general,
               .surveys = services_.surveys},
              quick_, *this, *this),
      status_(services_.app, statusSources(services_),
              {.document = [this] { return displayWindow_ ? displayWindow_->document() : nullptr; },
               .openReadout = [this](ChildRow row) { readouts_->open(row); },
               .cursor = [this]() -> std::optional<CursorReadout> {
                   return displayWindow_ ? displayWindow_->cursorReadout() : std::nullopt;
               }}) {
    setObjectName(QStringLiteral("mainFrame"));
    client_ = new Client(*this);
    setCentralWidget(client_);
    // The keyboard starts on the display area, where a key changes nothing: the first value
    // box of the toolbar would otherwise take it with its value selected, and the first key
    // typed would replace a range. A click on the area takes the focus back there.
    client_->setFocusPolicy(Qt::ClickFocus);
    client_->setFocus();
    toolbarRow_ = new QWidget(client_);
    toolbarRow_->setObjectName(QStringLiteral("toolbars"));

    ChildWindows::Hooks hooks;
    hooks.parent = this;
    hooks.owner = this;
    hooks.isShown = [this](const ui::ChildWindow& w) { return isChildShown(w); };
    hooks.readoutDone = [this](const ReadoutSpec& r) { readouts_->ended(r); };
    hooks.setDisplayOpen = [this](BathyDisplayField f, bool open) { setBathyDisplayOpen(f, open); };
    hooks.windowLife = [this](ChildRow row, bool exists) { childWindowLife(row, exists); };
    hooks.place = [this](ChildRow row, ui::ChildWindow& window) {
        placement_->placeNewWindow(row, window);
    };
    children_ = std::make_unique<ChildWindows>(factory_, std::move(hooks));
    placement_ = std::make_unique<ChildWindowPlacement>(
        ChildWindowPlacement::Parts{
            .frame = *this,
            .toolbarRow = [this] { return toolbarRow_; },
            .statusLines =
                [this] {
                    return std::vector<const QWidget*>{statusBar_, statusBar2_};
                },
            .transmittingWaterfalls =
                [this] {
                    return displayWindow_ ? displayWindow_->transmittingWaterfalls()
                                          : std::vector<const QWidget*>{};
                }},
        *children_);
    captures_ = std::make_unique<ImageCaptureWindows>(*children_);
    readouts_ = std::make_unique<FloatingReadouts>(
        *children_, [this](int id, bool on) { checkViewMenuItem(id, on); });
    bathyWindows_ = std::make_unique<SavedBathyWindows>(
        *children_, *placement_, [this](BathyDisplayField f, bool open) { setBathyDisplayOpen(f, open); });
    arrayPrompt_ = std::make_unique<InstalledArrayPrompt>(
        InstalledArrayPrompt::Sources{.app = services_.app,
                                      .commandLinkUp = services_.commandLinkUp,
                                      .arrayChoiceCount = services_.arrayChoiceCount,
                                      .arrayChoicesVersion = services_.arrayChoicesVersion},
        state_, *children_, commands_);
    // The engine is a program of its own: the window manager would put the frame, maximised
    // over the whole screen, in front of the engine's window at the frame's first click, and
    // without a taskbar nothing would bring it back.
    if (!services_.engineWindowTitles.empty())
        engineWindow_ = std::make_unique<ui::CompanionWindow>(services_.engineWindowTitles, *this);

    // The least installed-array dialog confirms what is installed when the operator presses
    // "Done", as the real one's OK does when it sent no new choice.
    factory_.setMaker(ChildRow::SonarConfigSelection, [this](const ChildWindowRequest& r) {
        auto window = std::make_unique<LeastChildWindow>(childRowSpec(r.row), r.parent);
        window->setOnDone([this] { arrayPrompt_->hydrophoneSelectionDone(false); });
        return window;
    });

    toolbarValues_ = [this](const ToolbarPrinterRow& printer) { values_.update(printer); };
    registerCommands();
    resize(1024, 768);
    QCoreApplication::instance()->installEventFilter(this);

    // Only sets the pane ratios and the controls flag: nothing is built yet.
    resetLayout(1);

    if (services_.surveyStatus.add) {
        // The slot is shared with the callback: a record that arrives while the frame goes
        // still finds it.
        surveyObserver_ = services_.surveyStatus.add(
            [slot = status_.latestExternalMessage()](const TarvikKQSSS& record) { slot->onExternalMessage(record); });
    }
}

CMainFrame::~CMainFrame() {
    QCoreApplication::instance()->removeEventFilter(this);
    stopUpdates();
    ui::dropCommits(*this);
    if (services_.surveyStatus.add && services_.surveyStatus.remove) services_.surveyStatus.remove(surveyObserver_);
    // Every child window still open goes before the frame's widgets.
    children_->closeAll();
    readouts_.reset();
    bathyWindows_.reset();
    arrayPrompt_.reset();
    captures_.reset();
    children_.reset();
    placement_.reset();
}

// --- Creation ---

bool CMainFrame::load(const SystemTypeRow& row) {
    if (!buildMenus(row.frameResource)) return false;
    setTitle(std::string(frameResourceTitle(row.frameResource)));
    return onCreate() != -1;
}

bool CMainFrame::buildMenus(int resource) {
    const std::vector<MenuSpec> bar = menuBarFor(resource);
    if (bar.empty()) return false;
    QMenuBar* menus = menuBar();
    menus->clear();
    auto addItems = [this](QMenu* menu, const std::vector<MenuNode>& items, auto& self) -> void {
        for (const MenuNode& node : items) {
            if (node.isSeparator()) {
                menu->addSeparator();
            } else if (node.isPopup()) {
                QMenu* popup = menu->addMenu(QString::fromStdString(node.text));
                self(popup, node.children, self);
            } else {
                menu->addAction(commands_.addAction(node.id, QString::fromStdString(node.text), menu));
            }
        }
    };
    for (const MenuSpec& spec : bar) {
        QMenu* menu = menus->addMenu(QString::fromStdString(spec.title));
        addItems(menu, spec.items, addItems);
        // A menu about to open shows its commands' states as they are now.
        connect(menu, &QMenu::aboutToShow, this, [this] { commands_.updateEnabled(); });
    }
    return true;
}

int CMainFrame::onCreate() {
    const int result = buildToolbars();
    if (result != -1) bindValueBoxes();
    if (statusBar_) statusBar_->applyFont();
    if (result == 0 || result == 1) statusBar_->attachPaneLooks();
    if (result == 0) {
        const StatusIndicator message[] = {{0, ""}};
        createStatusBar(statusBar2_, message);
        statusBar2_->setObjectName(QStringLiteral("statusBar2"));
        statusBar2_->attachPaneLooks();
    }
    status_.setBars(statusBar_, statusBar2_);
    setWindowIcon(frameIcon(frameTraits(services_.app.systemType.load()).toolbars == ToolbarSet::Survey ? 447 : 104));
    if (result != -1) onSize(sizeTypeNow(), client_->width(), client_->height());
    return result;
}

void CMainFrame::createStatusBar(CColorStatusBar*& bar, std::span<const StatusIndicator> indicators) {
    bar = new CColorStatusBar(client_);
    bar->applyFont();
    bar->setIndicators(indicators);
    bar->show();
}

int CMainFrame::buildToolbars() {
    const SystemType type = services_.app.systemType.load();
    const FrameTraits& traits = frameTraits(type);
    const ToolbarBuilder builder = toolbarBuilder(traits.toolbars);
    for (const ToolbarBuild& build : builder.toolbars) {
        if (!buildToolbar(build, builder.frequencyBoxes)) return -1;
    }
    const std::vector<StatusIndicator> panes = statusIndicators(traits.statusPanes, services_.app.bathyFrequency != 0);
    createStatusBar(statusBar_, panes);
    if (engineWindow_)
        statusBar_->setPaneClicked([this](int id) {
            if (id == kBathymetryPaneId) bringEngineForward();
        });
    return builder.result;
}

bool CMainFrame::buildToolbar(const ToolbarBuild& build, bool frequencyBoxes) {
    const std::vector<ToolbarItem> items = services_.toolbarResource ? services_.toolbarResource(build.resource)
                                                                     : std::vector<ToolbarItem>{};
    if (items.empty()) return false;
    auto* bar = new CToolBarNew(toolbarRow_);
    bar->setObjectName(QStringLiteral("toolbar%1").arg(build.resource));
    bar->setResource(build.resource);
    bar->setFixedHeight(kToolbarHeight);
    const SystemType type = services_.app.systemType.load();
    COkarn2App& app = services_.app;
    bar->setBands(frameTraits(type).bands, [&app] { return app.noSaveMode != 0; });
    bar->inUse = build.flags.inUse;
    bar->showAtFirstSize = build.flags.showAtFirstSize;
    bar->bandLayout = build.flags.bandLayout;
    bar->bandVariant = build.flags.bandVariant;
    const bool visible = build.creation != ToolbarCreation::Hidden;
    for (const ToolbarItem& item : items) {
        switch (item.kind) {
            case ToolbarItem::Button: {
                QAction* action = commands_.addAction(item.id, QString(), bar);
                action->setIcon(toolbarIcon(item.id));
                if (auto tip = toolbarTooltip(item.id)) {
                    action->setToolTip(qtext(*tip));
                    action->setStatusTip(qtext(*tip));
                }
                bar->addAction(action);
                if (QWidget* button = bar->widgetForAction(action)) button->setFixedSize(kButtonWidth, kButtonHeight);
                break;
            }
            case ToolbarItem::WideSeparator:
            case ToolbarItem::Separator: {
                auto* gap = new QWidget(bar);
                gap->setFixedSize(item.kind == ToolbarItem::WideSeparator ? kWideSeparatorWidth : kSeparatorWidth,
                                  kButtonHeight);
                bar->addWidget(gap);
                break;
            }
            case ToolbarItem::Box: {
                auto* holder = new QWidget(bar);
                holder->setFixedSize(kValueBoxWidth, kButtonHeight);
                auto* valueBox = new ui::ValueBox(holder);
                valueBox->setObjectName(QString::number(item.id));
                valueBox->setAlignment(Qt::AlignRight);
                valueBox->setGeometry(kBoxInsetX, kBoxInsetY, kValueBoxWidth - 2 * kBoxInsetX,
                                      kButtonHeight - 2 * kBoxInsetY);
                valueBox->showText(frequencyBoxes ? QStringLiteral("---") : QStringLiteral("0"));
                bar->addWidget(holder);
                const auto slot = std::ranges::find_if(build.boxes, [&](const BoxSlot& b) { return b.controlId == item.id; });
                if (slot != build.boxes.end()) {
                    boxSlot(slot->member, slot->index) = valueBox;
                    boxIds_.push_back({item.id, {slot->member, slot->index}});
                    valueBox->setVisible(visible && !slot->hidden);
                }
                break;
            }
        }
    }
    toolBars_[static_cast<size_t>(build.slot)] = bar;
    // Created visible and hidden at once where the builder says so.
    bar->setVisible(build.creation == ToolbarCreation::Visible);
    return true;
}

void CMainFrame::registerCommands() {
    using startup::ExitKind;
    commands_.setHandler(cmd::kExitWithoutSaving, [this] {
        if (handlers_.exit) handlers_.exit(ExitKind::DontSaveSettings);
    });
    commands_.setHandler(cmd::kExit, [this] { close(); });
    commands_.setHandler(cmd::kExitSaveSettings, [this] {
        if (handlers_.exit) handlers_.exit(ExitKind::SaveSettings);
    });
    if (handlers_.about) commands_.setHandler(cmd::kAbout, [this] { handlers_.about(); });
    commands_.setHandler(cmd::kLoadConfiguration, [this] { OnLoadConfiguration(); });
    commands_.setHandler(cmd::kSaveConfiguration, [this] { OnSaveConfiguration(); });

    for (int id : {cmd::kViewToolbar, cmd::kViewStatusBar, cmd::kControls}) commands_.setCheckable(id);
    commands_.setChecked(cmd::kViewToolbar, true);
    commands_.setChecked(cmd::kViewStatusBar, true);
    commands_.setChecked(cmd::kControls, state_.controlsVisible);
    commands_.setHandler(cmd::kViewToolbar, [this] { toggleViewToolbar(); });
    commands_.setHandler(cmd::kViewStatusBar, [this] { toggleViewStatusBar(); });
    commands_.setHandler(cmd::kResetWindows, [this] { OnResetWindows(); });
    registerWindowCommands();

    quick_.addCommands([this](int id, std::function<void()> handler) { commands_.setHandler(id, std::move(handler)); });
    // Transmitting waits for a valid pulse selection and a settled installed array.
    if (services_.sonar) {
        commands_.setEnabledWhen(cmd::kTransmitOn,
                                 [this] { return state_.hydrophoneSelectionSettled && state_.pulseSelectionValid; });
        // An on/off button is never greyed while what it switches is on: the operator can
        // always stop a transmitting sub-bottom, whatever its pulse list says.
        commands_.setEnabledWhen(cmd::kSubBottomOnOff, [this] { return state_.pulseSelectionValid || subBottomOn(); });
        // Playback waits until nothing transmits, as the Disk page's own buttons do.
        for (int id : {cmd::kPlayback, cmd::kFastForward})
            commands_.setEnabledWhen(id, [this] { return !anySlotTransmits(*services_.sonar); });
    }
}

bool CMainFrame::subBottomOn() const {
    return services_.sonar && services_.sonar->getSubsystemConfig(0).SonarOn != 0;
}

void CMainFrame::showSubBottomPermission() {
    const std::optional<std::string_view> tip = toolbarTooltip(cmd::kSubBottomOnOff);
    if (!tip) return;
    QString text = qtext(*tip);
    // Only a pulse the sonar offers may be transmitted; until its list holds the configured
    // one the button is greyed, which alone would not tell the operator why.
    if (services_.sonar && !state_.pulseSelectionValid && !subBottomOn())
        text += QStringLiteral(" (greyed until the sonar's pulse list holds the configured sub-bottom pulse)");
    for (QAction* action : commands_.actions(cmd::kSubBottomOnOff)) {
        if (action->toolTip() == text) continue;
        action->setToolTip(text);
        action->setStatusTip(text);
    }
}

void CMainFrame::showTransmitPermission() {
    if (!services_.sonar) return;
    // A greyed button alone does not tell the operator what it waits for (after Escape on the
    // installed-array prompt nothing else would).
    QString why;
    if (!state_.hydrophoneSelectionSettled)
        why = QStringLiteral(
            "Transmit waits for the installed array: confirm it (Hydrophone Selection) or wait "
            "for the sonar's next array list");
    else if (!state_.pulseSelectionValid)
        why = QStringLiteral(
            "Transmit waits until the sonar's pulse list holds the configured sub-bottom pulse");
    QWidget* button = nullptr;
    for (QAction* action : commands_.actions(cmd::kTransmitOn)) {
        if (const std::optional<std::string_view> tip = toolbarTooltip(cmd::kTransmitOn)) {
            const QString text =
                why.isEmpty() ? qtext(*tip) : qtext(*tip) + QStringLiteral(" (") + why + ')';
            if (action->toolTip() != text) {
                action->setToolTip(text);
                action->setStatusTip(text);
            }
        }
        for (CToolBarNew* bar : toolBars_) {
            if (QWidget* w = bar ? bar->widgetForAction(action) : nullptr; w && !button) button = w;
        }
    }
    if (!button || (why.isEmpty() && !transmitNote_)) return;
    if (!transmitNote_ || transmitNote_->control() != button) {
        delete transmitNote_;
        transmitNote_ = new ui::EntryNote(*button);
    }
    if (transmitNote_->said() != why) transmitNote_->say(why);
}

WindowChoice CMainFrame::windowChoice() const {
    return {.systemType = services_.app.systemType.load(),
            .expandedSerialOptions = services_.general && services_.general->ExpandedSerialOptions.load() == 1};
}

void CMainFrame::registerWindowCommands() {
    using Rule = WindowCommandRule;
    for (const WindowCommand& c : windowCommands()) {
        switch (c.rule) {
            case Rule::Toggle:
                commands_.setHandler(c.id, [this, &c] {
                    if (const std::optional<ChildRow> row = c.row(windowChoice())) children_->toggle(*row);
                });
                // A model without the window has nothing to open.
                commands_.setEnabledWhen(c.id, [this, &c] { return c.row(windowChoice()).has_value(); });
                break;
            case Rule::Readout:
                commands_.setCheckable(c.id);
                commands_.setHandler(c.id,
                                     [this, &c] { readouts_->toggle(*c.row(windowChoice())); });
                break;
            case Rule::PulseCalibration:
                commands_.setHandler(c.id, [this, &c] { OnMultiPulseCalibration(c); });
                commands_.setEnabledWhen(c.id, [this, &c] { return c.row(windowChoice()).has_value(); });
                break;
            case Rule::ImageCapture:
                commands_.setHandler(c.id, [this, &c] {
                    captures_->toggle(
                        c.argument,
                        QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())));
                });
                break;
            case Rule::SideMode:
                commands_.setHandler(c.id, [this, &c] {
                    state_.sideMode = c.argument;
                    resetLayout(0);
                });
                break;
            case Rule::Controls:
                commands_.setCheckable(c.id);
                commands_.setChecked(c.id, state_.controlsVisible);
                commands_.setHandler(c.id, [this] { OnControls(); });
                break;
            case Rule::Waterfall:
                commands_.setHandler(c.id, [this, &c] {
                    if (displayWindow_) displayWindow_->toggleFloatingFrameMinimised(c.argument, c.argument == kMotionTolerantFrame);
                    showWaterfallTicks();
                });
                break;
            case Rule::Transport:
                commands_.setHandler(c.id, [this, &c] { runDiskOperation(static_cast<DiskOperation>(c.argument)); });
                break;
            case Rule::Plugged:
                break;
        }
    }
}

void CMainFrame::OnMultiPulseCalibration(const WindowCommand& command) {
    const std::optional<ChildRow> row = command.row(windowChoice());
    if (!row) return;
    const bool opened = children_->toggle(*row);
    if (!services_.sonar) return;
    const CalibrationSlots calibrating = frameTraits(services_.app.systemType.load()).windows.calibrationSlots;
    // Opening switches one frequency's transmission on there: playback stops first, as for
    // every command that switches a transmitter on.
    if (opened && (calibrating == CalibrationSlots::LowOffHighOn || calibrating == CalibrationSlots::HighOffLowOn) &&
        services_.stopPlayback)
        services_.stopPlayback();
    switchCalibrationSlots(calibrating, opened, *services_.sonar);
}

void CMainFrame::runDiskOperation(DiskOperation operation) {
    DiskTransport* disk = services_.diskPage ? services_.diskPage() : nullptr;
    if (!disk) return;
    switch (operation) {
        case DiskOperation::Play: disk->OnPlay(); break;
        case DiskOperation::Pause: disk->OnPause(); break;
        case DiskOperation::StopPlayback: disk->OnStopPlayback(); break;
        case DiskOperation::FastForward: disk->OnFastForward(); break;
        case DiskOperation::Record: disk->OnRecord(); break;
        case DiskOperation::StopRecord: disk->OnStopRecord(); break;
        case DiskOperation::NewFile: disk->OnNewFile(); break;
    }
}

void CMainFrame::setDisplayWindow(FrameDisplayWindow* window) {
    displayWindow_ = window;
    if (window) onSize(sizeTypeNow(), client_->width(), client_->height());
}

// --- Bars and boxes ---

ui::ValueBox*& CMainFrame::boxSlot(BoxMember member, int index) {
    switch (member) {
        case BoxMember::Range: return rangeBoxes_[static_cast<size_t>(index)];
        case BoxMember::Gain: return gainBoxes_[static_cast<size_t>(index)];
        case BoxMember::Tvg: break;
    }
    return tvgBoxes_[static_cast<size_t>(index)];
}

ui::ValueBox* CMainFrame::box(BoxRef ref) const {
    return const_cast<CMainFrame*>(this)->boxSlot(ref.member, ref.index);
}

ui::ValueBox* CMainFrame::rangeBox(int i) const {
    return i >= 0 && i < kRangeBoxCount ? rangeBoxes_[static_cast<size_t>(i)] : nullptr;
}

ui::ValueBox* CMainFrame::gainBox(int i) const {
    return i >= 0 && i < kGainBoxCount ? gainBoxes_[static_cast<size_t>(i)] : nullptr;
}

ui::ValueBox* CMainFrame::tvgBox(int i) const {
    return i >= 0 && i < kTvgBoxCount ? tvgBoxes_[static_cast<size_t>(i)] : nullptr;
}

ui::ValueBox* CMainFrame::boxById(int controlId) const {
    for (const auto& [id, ref] : boxIds_)
        if (id == controlId) return box(ref);
    return nullptr;
}

// --- Sizing ---

int CMainFrame::sizeTypeNow() const {
    if (isMinimized()) return kSizeMinimized;
    if (isMaximized()) return kSizeMaximized;
    return kSizeRestored;
}

void CMainFrame::layoutBars(int width, int height) {
    // The visible toolbars side by side along the top; the main status bar at the bottom, the
    // second one above it.
    int x = 0;
    int rowHeight = 0;
    for (CToolBarNew* bar : toolBars_) {
        if (!bar || bar->isHidden()) continue;
        const int w = bar->sizeHint().width();
        bar->setGeometry(x, 0, w, kToolbarHeight);
        x += w;
        rowHeight = kToolbarHeight;
    }
    toolbarRow_->setGeometry(0, 0, width, rowHeight);
    int bottom = height;
    for (CColorStatusBar* bar : {statusBar_, statusBar2_}) {
        if (!bar || bar->isHidden()) continue;
        const int h = std::clamp(bar->sizeHint().height(), bar->minimumHeight(), bar->maximumHeight());
        bottom -= h;
        bar->setGeometry(0, bottom, width, h);
    }
}

void CMainFrame::onSize(int type, int cx, int cy) {
    cy = std::clamp(cy, kMinClientHeight, kMaxClientHeight);
    state_.lastSizeType = type;
    state_.lastSizeWidth = cx;
    state_.lastSizeHeight = cy;

    auto visible = [this](CToolBarNew* bar) { return bar && bar->isVisibleTo(this); };
    CToolBarNew* t = nullptr;
    CToolBarNew* first = toolBars_[0];
    if (!first || !first->inUse) {
        if (displayWindow_) displayWindow_->showControls(state_.controlsVisible);
    } else if (visible(first)) {
        t = first;
    } else if (first->showAtFirstSize) {
        first->show();
        first->showAtFirstSize = false;
        t = first;
    } else if (toolBars_[1] && toolBars_[1]->inUse && visible(toolBars_[1])) {
        t = toolBars_[1];
    }
    const int layoutKind = services_.app.displayLayout;
    if (layoutKind == 2 || layoutKind == 6) {
        if (visible(toolBars_[2])) t = toolBars_[2];
        else if (visible(toolBars_[3])) t = toolBars_[3];
    } else if (layoutKind == 8) {
        if (displayWindow_) displayWindow_->showControls(true);
    }
    const FrameTraits& traits = frameTraits(services_.app.systemType.load());
    const bool oneStatusBar = traits.toolbars == ToolbarSet::Survey;
    if (oneStatusBar && visible(toolBars_[4])) t = toolBars_[4];

    // The base frame's part: the bars where they belong in the client area as it is.
    layoutBars(client_->width(), client_->height());
    if (!displayWindow_) return;

    const int hT = t && t->isVisibleTo(this) ? t->height() : 0;
    const int hS = statusBar_ && statusBar_->isVisibleTo(this) ? statusBar_->height() : 0;
    const int k = oneStatusBar ? 1 : 2;
    const int used = k * hS + hT;
    // A displays window with nothing to show takes no room: the status lines would otherwise
    // sit under a blank area (or, in a frame closed up around its bars, under the window).
    if (displayWindow_->hasNothingToShow()) {
        displaysHeight_ = 0;
        displayWindow_->place(0, hT, cx, 0);
        return;
    }
    // The room the window really has: the clamped height may exceed the client area.
    displaysHeight_ = std::max(std::min(cy, client_->height()) - used, 0);
    displayWindow_->layoutPanes(cx, cy > used ? cy - used : 0);
    displayWindow_->place(0, hT, cx, cy - used);
}

// --- startup::MainFrameView ---

void CMainFrame::setTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

std::string CMainFrame::title() const {
    return windowTitle().toStdString();
}

void CMainFrame::showMaximised() {
    // Maximising is the window manager's work; without one (a bare X server) the frame still
    // takes the whole screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
}

void CMainFrame::showMinimised() {
    showMinimized();
}

void CMainFrame::relayout() {
    // A maximised or minimised frame is laid out by its state; moving it would end that state.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    const QRect r = geometry();
    setGeometry(r.x() + 1, r.y() + 1, r.width() - 1, r.height() - 1);
    setGeometry(r);
}

void CMainFrame::closeFrame() {
    closing_ = true;
    stopUpdates();
    // The frame's end: its child windows go with it (the bathymetry displays clear their open
    // fields), as its destruction would.
    children_->closeAll();
    close();
}

bool CMainFrame::bringEngineForward() {
    return engineWindow_ && engineWindow_->bringForward();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // Closing the window is "E&xit": the exit sequence closes the frame when it is done, and
    // from inside this event that close is this one, so it is accepted here.
    if (handlers_.exit) handlers_.exit(startup::ExitKind::Close);
    if (closing_) event->accept();
    else event->ignore();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The size grip follows the maximised state.
    if (event->type() == QEvent::WindowStateChange) {
        if (statusBar_) statusBar_->update();
        if (statusBar2_) statusBar2_->update();
    }
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placement_->frameMoved();
}

// --- Menus ---

QMenu* CMainFrame::topLevelMenu(int position) const {
    const QList<QAction*> menus = menuBar()->actions();
    if (position < 0 || position >= menus.size()) return nullptr;
    return menus[position]->menu();
}

void CMainFrame::checkViewMenuItem(int id, bool on) {
    QMenu* view = topLevelMenu(1);
    if (!view) return;
    for (QAction* a : view->actions()) {
        if (a->data().toInt() == id) {
            commands_.setCheckable(id);
            commands_.setChecked(id, on);
            return;
        }
    }
}

bool CMainFrame::isViewMenuItemChecked(int id) const {
    QMenu* view = topLevelMenu(1);
    if (!view) return false;
    for (QAction* a : view->actions())
        if (a->data().toInt() == id) return a->isChecked();
    return false;
}

HydrophoneSelectionOwner& CMainFrame::hydrophoneSelection() {
    return *arrayPrompt_;
}

void CMainFrame::removeMenuCommand(int id) {
    std::vector<QMenu*> menus;
    for (QAction* top : menuBar()->actions())
        if (top->menu()) menus.push_back(top->menu());
    for (size_t i = 0; i < menus.size(); ++i) {
        for (QAction* a : menus[i]->actions()) {
            if (a->menu()) menus.push_back(a->menu());
            else if (a->data().toInt() == id) {
                menus[i]->removeAction(a);
                delete a;
            }
        }
    }
}

void CMainFrame::applyExternalKavrin() {
    if (!state_.externalKavrin) return;
    // The external trigger option runs the sonar as the dual-frequency model, triggered from
    // outside: no trigger configuration, and the model's title.
    removeMenuCommand(cmd::kTrigger);
    services_.app.setModelTitle("Pelworth  Quorvane - Dual Frequency SBP", true);
    update();
}

// --- View commands ---

void CMainFrame::toggleViewToolbar() {
    toolbarRow_->setVisible(toolbarRow_->isHidden());
    commands_.setChecked(cmd::kViewToolbar, !toolbarRow_->isHidden());
    onSize(sizeTypeNow(), client_->width(), client_->height());
}

void CMainFrame::toggleViewStatusBar() {
    const bool shown = !(statusBar_ && !statusBar_->isHidden());
    for (CColorStatusBar* bar : {statusBar_, statusBar2_})
        if (bar) bar->setVisible(shown);
    commands_.setChecked(cmd::kViewStatusBar, shown);
    onSize(sizeTypeNow(), client_->width(), client_->height());
}

void CMainFrame::OnControls() {
    state_.controlsVisible = !state_.controlsVisible;
    // The third item of the "&View" menu is "&Controls".
    if (QMenu* view = topLevelMenu(1); view && view->actions().size() > 2) {
        const int id = view->actions()[2]->data().toInt();
        commands_.setCheckable(id);
        commands_.setChecked(id, state_.controlsVisible);
    }
    if (displayWindow_) displayWindow_->showControls(state_.controlsVisible);
    const int displaysHeight = displaysHeight_;
    if (state_.lastSizeWidth > 0 && state_.lastSizeHeight > 0) {
        const int width = state_.lastSizeWidth;
        onSize(state_.lastSizeType, width - 1, state_.lastSizeHeight);
        onSize(state_.lastSizeType, width, state_.lastSizeHeight);
    }
    if (displayWindow_ && displayWindow_->hasNothingToShow()) {
        // The waterfalls are floating frames of their own: the room the control panel had goes
        // back to the screen, where they lie. A maximised or minimised frame keeps its size.
        if (roomGivenUp_ == 0 && displaysHeight > 0 && windowState() == Qt::WindowNoState) {
            roomGivenUp_ = displaysHeight;
            resize(width(), height() - displaysHeight);
        }
    } else if (roomGivenUp_ > 0) {
        const int room = std::exchange(roomGivenUp_, 0);
        if (windowState() == Qt::WindowNoState) resize(width(), height() + room);
    }
}

}  // namespace qv
