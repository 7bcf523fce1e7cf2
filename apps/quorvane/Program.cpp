#include "apps/quorvane/Program.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "apps/quorvane/DisplayChannelMap.h"
#include "apps/quorvane/InterimMainFrame.h"
#include "apps/quorvane/ProgramFrontEnd.h"
#include "apps/quorvane/ProgramTargetExport.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileSection.h"
#include "core/startup/AboutDialog.h"
#include "core/startup/ClockTimer.h"
#include "core/startup/StartupFiles.h"
#include "display/frames/PaneLayouts.h"
#include "display/window/DisplayWindowAssembly.h"
#include "platform/MessageBoxService.h"
#include "platform/TerminationSignals.h"
#include "ui/WindowPlacement.h"

namespace qv {

Program::Program(Options options)
    : options_(std::move(options)), shutdown_(*this, app_.profile(), startup::sleepMs) {
    configuration_.setAuvTargets(&auvTargets_);
    sonar_.attach(network_.commandBus());
    // The bathymetry state pushes DirectPath through the facade; the binning settings send on
    // the commandBus and take their swath limits from the state's swath.
    bathyState_.attachSonar(&sonar_);
    bathyState_.setProcessorControl(&bathyLink_);
    binning_.setCommandBus(&network_.commandBus());
    binning_.setSwathWidthSource([this] { return bathyState_.getParameters().MaxSwath; });
    // The companion links listen where the connection table says and greet with the survey
    // folder; both are read when a link's thread starts (with the subsystems, after the load).
    for (links::CompanionLink* link : {static_cast<links::CompanionLink*>(&targetLink_),
                                       static_cast<links::CompanionLink*>(&coverageFeed_)}) {
        link->setSurveyFolderSource([this] { return surveyFolder(); });
    }
    targetLink_.setConnectionSource([this] { return network_.getSettings().targetData; });
    coverageFeed_.setConnectionSource([this] { return network_.getSettings().coverageMap; });
    displayStore_.setStorage(&storage_);
    storage_.setSurveyTeamStore(&surveys_);
    network_.preprocessor().setEngineStatusReceiver(&engineStatus_);
    recorder_.setStartRecordSource(&startRecords_);
    recorder_.addWriter(&xtfWriter_);
    recorder_.addWriter(&segyWriter_);
    clockTimer_.setInterval(startup::kClockTimerMs);
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        startup::clockTimerTick(timeSyncSettings_, timeSync_);
        // The display window's tick applies the operator's changes every 100 ms; until start-up
        // made it, this one keeps the connect sequence and changes going.
        if (!displays_) sonar_.update();
        reportPlayback();
    });
}

Program::~Program() {
    if (signalNotifier_) platform::TerminationSignals::uninstall();
    // The windows read the subsystems: they go first, then every member in reverse order.
    closeDisplays();
    configuration_.setAuvTargets(nullptr);
    bathyState_.setProcessorControl(nullptr);
    bathyState_.attachSonar(nullptr);
    binning_.setCommandBus(nullptr);
    network_.preprocessor().setEngineStatusReceiver(nullptr);
}

void Program::setShutdownWait(startup::ShutdownSequence::Wait wait) {
    shutdown_.setWait(std::move(wait));
}

startup::StartupOutcome Program::start(const startup::CommandLine& commandLine) {
    int fd = platform::TerminationSignals::install();
    if (fd >= 0) {
        signalNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(signalNotifier_, &QSocketNotifier::activated, this, [this] { onTerminationSignal(); });
    }
    startup_ = std::make_unique<startup::ApplicationStartup>(app_, clock_, *this, options_.startupFile);
    return startup_->run(commandLine);
}

void Program::onTerminationSignal() {
    while (platform::TerminationSignals::take() != 0) {
    }
    // The same path as "Exit / &Don't Save Settings": a script or a service manager stops
    // the program cleanly without touching the operator's settings.
    if (frame_) frame_->exitWithoutSaving();
    else exit(startup::ExitKind::DontSaveSettings);
}

void Program::exit(startup::ExitKind kind) {
    // A bus thread may be waiting on a box (the system-type check asks from the sonarInputBus
    // worker); the sequence stops that thread, so the box is answered "declined" first.
    if (!shutdown_.ran()) platform::MessageBoxService::instance().closeAll();
    shutdown_.run(kind);
}

void Program::reportPlayback() {
    StorageStatus status = storage_.getStorageStatus();
    if (status.playbackState == reportedPlaybackState_) return;
    reportedPlaybackState_ = status.playbackState;
    if (status.playbackState == StorageStatus::kPlaybackEnded)
        std::printf("quorvane: played %s to its end\n", status.playbackFileName.c_str());
    else if (status.playbackState == StorageStatus::kPlaybackError)
        std::printf("quorvane: playback of %s failed\n", status.playbackFileName.c_str());
    std::fflush(stdout);
}

void Program::showAbout() {
    startup::showAboutBox(frame_.get(), app_.systemType.load(), false);
}

// Start-up steps.

startup::ScreenSize Program::primaryScreenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->size().width(), screen->size().height()};
}

void Program::startClockTimer() {
    clockTimer_.start();
}

void Program::createMainFrame() {
    frame_ = std::make_unique<InterimMainFrame>([this](startup::ExitKind kind) { exit(kind); },
                                                [this] { showAbout(); });
    frontEnd_ = std::make_unique<ProgramFrontEnd>(
        [this]() -> QWidget* { return frame_.get(); }, [this] { return displays_.get(); },
        [this] {
            if (bathyDisplays_) bathyDisplays_->afterLoadConfiguration();
        });
    configuration_.setFrontEnd(frontEnd_.get());
}

bool Program::loadMainFrame(const SystemTypeRow& row) {
    // The frame's title string by resource; the menus of each resource come with the main
    // window subsystem, but for the bathymetry displays' commands.
    frame_->setTitle(std::string(frameResourceTitle(row.frameResource)));
    addBathyDisplayCommands(row);
    return true;
}

void Program::addBathyDisplayCommands(const SystemTypeRow& row) {
    const BathyDisplayCommands commands = row.traits.bathyDisplayCommands;
    if (row.bathyFrequency == 0 || commands == BathyDisplayCommands::None || bathyDisplays_) return;
    bathyDisplays_ = std::make_unique<BathyDisplayWindows>(
        BathyDisplayServices{displayStore_, binning_, bathyState_, &engineStatus_}, frame_.get());
    auto command = [this](const char* text, BathyDisplayKind kind) {
        frame_->addCommand(QStringLiteral("&Bathymetry"), QString::fromUtf8(text),
                           [this, kind] { bathyDisplays_->toggle(kind); });
    };
    if (commands == BathyDisplayCommands::All) command("Bathymetry &Display", BathyDisplayKind::Results);
    command("Binned Data Display", BathyDisplayKind::Binning);
    command("&Seafloor Display", BathyDisplayKind::Seafloor);
}

void Program::setMainFrameTitle(const std::string& title) {
    frame_->setTitle(title);
}

std::string Program::mainFrameTitle() {
    return frame_->title();
}

startup::NerrinStart Program::runNerrinSurveyStart(startup::NerrinSurvey& survey) {
    return runSurveyStart(surveys_, surveyStart_, survey);
}

void Program::resetMainFrameLayout(int) {
    // Pane fractions belong to the main window's layout (not part of the program yet).
}

void Program::readAuvStartupOptions() {
    configuration_.readAuvStartupOptions();
}

std::string Program::currentConfigurationFile() {
    return configuration_.currentConfigurationFile().path;
}

void Program::setCurrentConfigurationFile(const std::string& path) {
    configuration_.currentConfigurationFile().path = path;
}

void Program::loadConfigurationDialog() {
    // Without the main window's file chooser the choice counts as cancelled, which loads the
    // defaults file.
    configuration_.loadConfigurationDialog(true);
}

void Program::loadConfigurationFile(const std::string& windowsPath) {
    configuration_.loadConfigurationFile(windowsPath);
}

void Program::startAllSubsystems() {
    configuration_.startAllSubsystems();
    recordAtStart();
}

std::string Program::systemTypeFile() const {
    return startup::systemTypeFilePath(startup_ ? startup_->baseFolder() : std::string());
}

DataProcessorServices Program::displayProcessing() {
    // The display data processor turns the sonarInputBus stream into the displayBus stream that
    // the recorder, playback and the views take. It stores every SystemInfoMessage and checks
    // the sonar's type against the system type start-up read from the file it names.
    DataProcessorServices services;
    services.systemInfo = &systemInfo_.handler();
    services.processing.app = &app_;
    services.processing.store = &displayStore_;
    services.processing.general = &general_;
    services.processing.displayBus = &network_.displayBus();
    services.processing.printer = &printer_;
    services.processing.printerControl = &printer_;
    services.processing.capture = &capture_;
    services.processing.captureControl = &capture_;
    services.sonarInputBus = &network_.sonarInputBus();
    services.app = &app_;
    services.binning = &binning_;
    services.bathyParameters = &bathyState_;
    services.binner = &binner_;
    services.xtf = &xtfHandOver_;
    return services;
}

links::SurveyFolderTexts Program::surveyFolder() {
    // The active survey's folder and file in the survey/team edition, else the recording folder.
    links::SurveyFolderContext context;
    context.systemType = app_.systemType.load();
    if (const std::optional<SurveyRecord> survey = surveys_.getActiveSurvey()) {
        context.surveyActive = true;
        context.surveyName = survey->name;
    }
    context.recordingFolder = storage_.getStorageControl().recordDir;
    return links::surveyFolderTexts(context);
}

SonarIFDeps Program::sonarDeps() {
    SonarIFDeps deps{.commands = sonarCommands_,
                     .app = app_,
                     .general = general_,
                     .commandLinkTransitions = [this] { return commandLinkTransitions(network_); }};
    // The sonar's data on the command link: the ports are corrected on the next tick of the
    // user-interface thread (every update runs there), which recreates the links.
    deps.sonarCommandPort = [this] { return sonarCommands_.sonarCommandPort(); };
    deps.applyPortCorrection = [this](const SonarPortCorrection& c) { sonarCommands_.applyPortCorrection(c); };
    deps.externalKavrin = [this] { return frameFlags_.externalKavrin(); };
    deps.onePpsRisingEdgeFix = [this] { return frameFlags_.onePpsWendrik(); };
    deps.sonarInputBus = &network_.sonarInputBus();
    deps.binning = &binning_;
    deps.storage = &storage_;
    deps.systemInfo = &systemInfo_.store();
    deps.surveys = &surveys_;
    deps.bathymetry = &bathyState_;
    deps.vehicle = &vehicleState_;
    return deps;
}

PageServices Program::pageServices() {
    return PageServices{.app = &app_,
                        .sonar = &sonarAccess_,
                        .surveys = &surveys_,
                        .systemInfo = &systemInfo_.store(),
                        .disk = &diskPage_,
                        .displayStore = &displayStore_,
                        .storage = &storage_,
                        .binning = &binning_,
                        .files = options_.fileChooser ? options_.fileChooser : &fileChooser_,
                        .capture = &capture_};
}

TargetExportServices Program::targetExport() {
    return programTargetExport(general_, navigation_.input(), storage_, targetLink_);
}

void Program::recordAtStart() {
    // An unattended run (a survey left recording, the demo) records from start-up. Before the
    // displays window the storage control takes the command directly; once the Disk page
    // exists it is the page's Record, so the page shows what the program does.
    if (settings::ProfileSection(app_.profile(), StorageIF::kSection).readInt("RecordAtStart", 0) != 1) return;
    if (DiskTransport* disk = diskPage_.page()) {
        disk->OnRecord();
        return;
    }
    const bool bathymetric = app_.bathyFrequency != 0;
    const int binning = binning_.binningMethod.load();
    storage_.modifyControl([&](StorageControl& c) { c.setRecordCommand(true, bathymetric, binning); });
}

void Program::mapDisplayChannels(std::span<const ChannelMapEntry> map) {
    qv::mapDisplayChannels(displayStore_, map);
}

void Program::showMainFrameMaximised() {
    frame_->showMaximised();
}

bool Program::createDisplayWindow() {
    DisplayWindowServices services;
    services.app = &app_;
    services.store = &displayStore_;
    services.general = &general_;
    services.sonar = &sonar_;
    services.targetExport = targetExport();
    services.serialOutputs = &serialOutputLink_;
    services.pages = &pageFactory_;
    // The survey's units, and its palette from the survey's folder.
    services.surveyDefaults = [this]() -> std::optional<SurveyDisplayDefaults> {
        const std::optional<SurveyRecord> survey = surveys_.getActiveSurvey();
        if (!survey) return std::nullopt;
        return SurveyDisplayDefaults{survey->rangeUnits, surveys_.getPalettePath()};
    };
    services.showTitle = [this](const std::string& title) {
        if (frame_) frame_->setTitle(title);
    };
    services.modelessWindows = [this] {
        if (bathyDisplays_) bathyDisplays_->periodicUpdate();
    };
    services.paneSources.specialDisplay = [this] { return frontEnd_ ? frontEnd_->specialDisplay() : 0; };
    services.paneSources.bothSubBottomRows = [this] {
        const SubsystemConfig slot0 = sonar_.getSubsystemConfig(0);
        const char* pulse = slot0.AlternatePulse;
        return bothSubBottomRowsShown(slot0.SonarOn, std::string_view(pulse, strnlen(pulse, sizeof slot0.AlternatePulse)));
    };
    displays_ = std::make_unique<DisplayWindowAssembly>(std::move(services));
    // A page that cannot be made has ended the program already.
    if (!displays_->create(frame_.get(), app_.noSaveMode != 0)) return false;
    frame_->setDisplayWindow(displays_->window());
    recordAtStart();
    return true;
}

void Program::restoreWindowLayout() {
    const config::WindowLayout layout = configuration_.restoreWindowLayout();
    frameFlags_.restore(layout);
    if (frontEnd_) frontEnd_->applyLayout(layout);
}

void Program::relayoutMainFrame() {
    frame_->relayout();
}

void Program::createSonarLinks() {
    network_.createSonarLinks();
}

void Program::showMainFrameMinimised() {
    frame_->showMinimised();
}

bool Program::startPlayback(const startup::PlaybackRequest& request) {
    // The file named on the command line: its folder and name are stored under the storage
    // lock, and the Disk page's Play starts it while that lock is still held.
    storage_.lock();
    storage_.modifyControl([&](StorageControl& c) {
        if (!request.folder.empty()) c.playbackDir = request.folder;
        c.playbackFile = request.fileName;
        if (!diskPage_.page()) {
            // No displays window: what Play does, without the page's state.
            c.playListMode = 0;
            c.playbackCommand = PlaybackPlay;
        }
    });
    if (DiskTransport* disk = diskPage_.page()) disk->OnPlay();
    storage_.unlock();
    return true;
}

void Program::applyWindowState(WindowState state, bool startedMinimised) {
    const config::WindowPlacementRecord& saved = frontEnd_->layout().mainFrame;
    switch (state) {
        case WindowState::BathymetryRestore:
            if (startedMinimised || frontEnd_->layout().maximized) break;
            // A saved rectangle too small to work in is not restored.
            if (saved.right - saved.left >= 100 && saved.bottom - saved.top >= 100) ui::applyPlacement(*frame_, saved);
            else frame_->showMaximised();
            break;
        case WindowState::RestorePlacement:
            ui::applyPlacement(*frame_, saved);
            break;
        case WindowState::PlacementThenMinimised:
            ui::applyPlacement(*frame_, saved);
            if (!startedMinimised) frame_->showMinimised();
            break;
        case WindowState::Minimised:
            if (!startedMinimised) frame_->showMinimised();
            break;
        case WindowState::LayoutReset:
            resetMainFrameLayout(0);
            break;
        case WindowState::ExternalKavrin:
        case WindowState::None:
            // The trigger menu item and the bathymetry windows come with the main window.
            break;
    }
}

void Program::sendAuvStartPings() {
    // An AUV starts pinging on its own: the subsystems its options mark are switched on.
    for (int slot = 0; slot < static_cast<int>(app_.auvStartPing.size()); ++slot) {
        if (app_.auvStartPing[static_cast<size_t>(slot)] == 0) continue;
        SubsystemConfig config = sonar_.getSubsystemConfig(slot);
        config.SonarOn = 1;
        sonar_.setSubsystemConfig(config, slot);
        sonar_.update();
    }
}

// The navigation-file writer and the floating readouts join the program with their
// subsystems; until then these steps have nothing to act on.
void Program::startNavFileRecorder() {}
void Program::restoreFloatingReadouts() {}

// Exit steps.

void Program::saveConfiguration() {
    configuration_.saveConfiguration();
}

void Program::saveConfigurationAs() {
    // Without the main window's file chooser the choice counts as cancelled: nothing is saved.
    configuration_.saveConfigurationAs();
}

void Program::postPingOff() {
    // Every pinging subsystem stops transmitting before the links close. The settings were
    // saved before this step, so the next run starts with what the operator had. The facade
    // sends only what changed; a subsystem already off gets its ping enable 0 here as well,
    // since the sonar may ping on an order this run never saw.
    const int slotCount = sonar_.getSubsystemCount();
    for (int slot = 0; slot < slotCount; ++slot) {
        SubsystemConfig config = sonar_.getSubsystemConfig(slot);
        const bool wasOn = config.SonarOn != 0;
        config.SonarOn = 0;
        sonar_.setSubsystemConfig(config, slot);
        if (!wasOn && config.SubSystem >= 0 && config.SubSystem <= 128) {
            const std::array<uint8_t, 4> off{};
            sonarCommands_.postSonarCommand(PingEnableMessage, CommandSet, static_cast<uint8_t>(config.SubSystem),
                                             0, off);
        }
    }
    sonar_.update();
}

void Program::stopRecordingAndPlayback() {
    storage_.modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackStop;
        c.recordCommand = RecordCommandStop;
    });
}

void Program::stopBuses() {
    network_.sonarInputBus().stop();
    network_.displayBus().stop();
    network_.commandBus().stop();
}

void Program::stopSocketManager() {
    network_.stopSocketManager();
}

void Program::stopAllSubsystems() {
    // The display tick reaches the sonar facade and the display store: the window goes first.
    closeDisplays();
    configuration_.stopAllSubsystems();
}

void Program::closeFrame() {
    if (frame_) frame_->closeFrame();
}

void Program::saveSurveyStore() {
    // "survey.ini" and the active survey's DateTime; the store leaves both alone on every
    // system type but the survey/team edition.
    surveys_.saveAndClear();
}

void Program::closeDisplays() {
    // Configuration management no longer reaches the windows; the displays window takes its
    // pages, frames and views down before the document and the stores they read.
    if (frontEnd_) configuration_.setFrontEnd(nullptr);
    if (displays_) waterfallLinesAtClose_ = displays_->waterfallLines();
    // The bathymetry windows clear their open fields as they go.
    bathyDisplays_.reset();
    displays_.reset();
}

topside::TopsideLinksDeps Program::topsideLinksDeps() {
    return topside::TopsideLinksDeps{.app = app_,
                                     .general = general_,
                                     .binning = binning_,
                                     .commandBus = network_.commandBus(),
                                     .displayBus = network_.displayBus(),
                                     .sonarInputBus = network_.sonarInputBus(),
                                     .settings = [this] { return network_.getSettings(); },
                                     .topsideRequests = &topsideRequests_,
                                     .embeddedRequests = &embeddedRequests_,
                                     .subBottomRequests = &subBottomRequests_,
                                     .bathymetry = &topsideBathymetry_};
}

topside::TopsideHandlerDeps Program::topsideHandlerDeps() {
    topside::TopsideHandlerDeps deps{.app = app_,
                                     .sonar = sonar_,
                                     .storage = storage_,
                                     .general = general_,
                                     .binning = binning_,
                                     .timeSync = timeSync_,
                                     .clock = clock_,
                                     .multiping = multipingAlgorithm_,
                                     .bathymetry = topsideBathymetry_};
    deps.sonarType = [this]() -> std::optional<uint32_t> {
        SystemInfoSnapshot info = systemInfo_.store().current();
        if (!info) return std::nullopt;
        return info->sonarType();
    };
    deps.display = &embeddedDisplay_;
    return deps;
}

int64_t Program::waterfallLines() const {
    return displays_ ? displays_->waterfallLines() : waterfallLinesAtClose_;
}

}  // namespace qv
