#include "apps/quorvane/Program.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "apps/quorvane/ConfigurationLoadNotice.h"
#include "apps/quorvane/DisplayChannelMap.h"
#include "apps/quorvane/ProgramFrontEnd.h"
#include "apps/quorvane/ProgramTargetExport.h"
#include "bathymetry/ui/AuxSensorsInstall.h"
#include "bathymetry/ui/BathyDialogInstall.h"
#include "bathymetry/ui/BathyDisplayInstall.h"
#include "common/messages/MessageTypes.h"
#include "core/net/IcmpEcho.h"
#include "mainframe/SonarHealthWindows.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileSection.h"
#include "mainframe/AboutDialog.h"
#include "core/startup/ClockTimer.h"
#include "core/startup/StartupFiles.h"
#include "display/frames/PaneLayouts.h"
#include "dialogs/calibration/CalibrationDialogs.h"
#include "dialogs/connection/ConnectionInfoInstall.h"
#include "dialogs/alerts/AlertsInstall.h"
#include "navigation/settings/NavSettings.h"
#include "dialogs/display/DisplayDialogs.h"
#include "dialogs/navigation/NavigationDialogsInstall.h"
#include "dialogs/recording/RecordingDialogs.h"
#include "dialogs/serial/SerialDialogs.h"
#include "dialogs/sonar/SonarDialogs.h"
#include "dialogs/sonar/SonarDialogInstall.h"
#include "display/window/ControlBarComposition.h"
#include "display/window/ControlPageId.h"
#include "display/window/DisplayWindow.h"
#include "display/document/CSubBottomData.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/AssemblyDisplayWindow.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "pages/BrowseForFolder.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "platform/TerminationSignals.h"
#include "survey/ui/SurveyStartWindows.h"
#include "ui/FileChooser.h"
#include "ui/ScreenColormap.h"
#include "ui/WindowPlacement.h"

namespace qv {

namespace {
// How long a switch-off sent before the sonar links are rebuilt is given on its way.
constexpr int64_t kNetworkChangeWaitMs = 100;
}  // namespace

Program::Program(Options options)
    : options_(std::move(options)), shutdown_(*this, app_.profile(), startup::sleepMs) {
    configuration_.setAuvTargets(&auvTargets_);
    network_.socketManager().setOwnListeners(&ownListeners_, "quorvane: sonar link");
    diagInterface_.setOwnListeners(&ownListeners_);
    // The UDP ports say what they do not read as the TCP ports say what they turn away.
    surveyReceiver_.setRefusals(&ownListeners_.refusals());
    multicastSensors_.setRefusals(&ownListeners_.refusals());
    sonar_.attach(network_.commandBus());
    systemInfo_.attachTransmitState(&sonar_.transmitState());
    // The pending serial records the sonar reports go through the facade's one door.
    systemInfo_.store().setCommands(&sonar_.commandsAfterChanges());
    network_.preprocessor().setEngineStatusReceiver(&engineStatus_);
    // Nobody can answer the toolkit's file dialog on the offscreen platform: there the choice
    // counts as cancelled unless a test scripts one.
    if (QGuiApplication::platformName() == "offscreen") ownChooser_ = std::make_unique<ui::ScriptedFileChooser>();
    else ownChooser_ = std::make_unique<ui::QtFileChooser>();
    chooser_ = ownChooser_.get();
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
        link->setOwnListeners(&ownListeners_);
    }
    targetLink_.setConnectionSource([this] { return network_.getSettings().targetData; });
    coverageFeed_.setConnectionSource([this] { return network_.getSettings().coverageMap; });
    displayQueues_.setStorage(&storage_);
    storage_.setSurveyTeamStore(&surveys_);
    if (options_.recordWriteRefusal) recorder_.setWriteRefusal(options_.recordWriteRefusal);
    recorder_.setStartRecordSource(&startRecords_);
    recorder_.addWriter(&xtfWriter_);
    recorder_.setMarkedRouter(&xtfRoute_);
    recorder_.addWriter(&segyWriter_);
    // The survey system's sentences: its logging state starts and stops the recording, its
    // notes and latest status record reach the XTF files. The callbacks hold only what
    // outlives the receiver (the storage object, the application, the binning settings and
    // the writer's own slots).
    registerSurveyRecordingControl(surveyReceiver_, storage_, [&app = app_, &binning = binning_] {
        return SurveyRecordingFacts{.systemType = app.systemType.load(),
                                    .bathymetric = app.bathyFrequency != 0,
                                    .binningMethod = binning.binningMethod.load()};
    });
    xtfWriter_.listenTo(surveyReceiver_);
    // The sonar facade's heartbeat: the connect sequence, automatic recording, trigger coupling
    // and whatever change is still unsent, with or without a window open.
    sonarTimer_.setInterval(kSonarHeartbeatMs);
    connect(&sonarTimer_, &QTimer::timeout, this, [this] {
        sonar_.heartbeat();
        storage_.stopRecordingAfterError();
    });
    clockTimer_.setInterval(startup::kClockTimerMs);
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        startup::clockTimerTick(timeSyncSettings_, timeSync_);
        reportPlayback();
        reportRecording();
        topsidePorts_.poll(stdout);
    });
}

Program::~Program() {
    if (signalNotifier_) platform::TerminationSignals::uninstall();
    // The windows read the subsystems: they go first, then every member in reverse order.
    closeDisplays();
    sonar_.setSubBottomTransmitPermission({});
    frontEnd_.reset();
    frame_.reset();
    configuration_.setAuvTargets(nullptr);
    systemInfo_.attachTransmitState(nullptr);
    bathyState_.setProcessorControl(nullptr);
    bathyState_.attachSonar(nullptr);
    binning_.setCommandBus(nullptr);
    network_.preprocessor().setEngineStatusReceiver(nullptr);
}

void Program::setShutdownWait(startup::ShutdownSequence::Wait wait) {
    shutdown_.setWait(std::move(wait));
}

void Program::setNetworkChangeWait(std::function<void(int64_t ms)> wait) {
    networkChangeWait_ = std::move(wait);
}

void Program::setFileChooser(ui::FileChooser* chooser) {
    chooser_ = chooser ? chooser : ownChooser_.get();
}

startup::StartupOutcome Program::start(const startup::CommandLine& commandLine) {
    // Before the first window: every window start-up opens is read with the screen itself.
    ui::useTheScreensColormap();
    int fd = platform::TerminationSignals::install();
    if (fd >= 0) {
        signalNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(signalNotifier_, &QSocketNotifier::activated, this, [this] { onTerminationSignal(); });
    }
    startup_ = std::make_unique<startup::ApplicationStartup>(app_, clock_, *this, options_.startupFile);
    // The engine the subsystems' start launches starts once start-up has shown the windows.
    engineStart_.hold();
    const startup::StartupOutcome outcome = startup_->run(commandLine);
    if (outcome.result == startup::StartupResult::Run) engineStart_.release();
    else engineStart_.forget();
    return outcome;
}

bool Program::terminationRequested() {
    // Start-up runs before the event loop, which would otherwise see the signal only after it.
    if (signalNotifier_) {
        while (platform::TerminationSignals::take() != 0) terminationSeen_ = true;
    }
    return terminationSeen_;
}

void Program::onTerminationSignal() {
    while (platform::TerminationSignals::take() != 0) {
    }
    // The same path as "Exit / &Don't Save Settings": a script or a service manager stops
    // the program cleanly without touching the operator's settings.
    if (!frame_ || !frame_->triggerCommand(cmd::kExitWithoutSaving)) exit(startup::ExitKind::DontSaveSettings);
}

void Program::exit(startup::ExitKind kind) {
    if (shutdown_.ran() || exitWaiting_) return;
    platform::MessageBoxService& boxes = platform::MessageBoxService::instance();
    // A bus thread may be waiting on a box (the system-type check asks from the sonarInputBus
    // worker); the sequence stops that thread, so the box is answered "declined" first.
    boxes.closeAll();
    // Asked for from inside a modal loop (a chooser, a dialog, a box: their nested event loops
    // serve the termination signal and the frame's commands), the sequence would take the
    // windows down under the handler that opened the loop. The loops end as cancelled first;
    // once the last has returned, the sequence runs from the event loop.
    platform::ModalLoops& loops = boxes.modalLoops();
    if (loops.running()) {
        exitWaiting_ = true;
        loops.endAll([program = QPointer<Program>(this), kind] {
            if (!program) return;
            QMetaObject::invokeMethod(
                program,
                [program, kind] {
                    program->exitWaiting_ = false;
                    program->exit(kind);
                },
                Qt::QueuedConnection);
        });
        return;
    }
    shutdown_.run(kind);
}

void Program::reportPlayback() {
    StorageStatus status = storage_.getStorageStatus();
    if (status.playbackState == reportedPlaybackState_) return;
    reportedPlaybackState_ = status.playbackState;
    if (status.playbackState == StorageStatus::kPlaybackEnded)
        std::printf("quorvane: played %s to its end", platform::toNativePath(status.playbackFileName).c_str());
    else if (status.playbackState == StorageStatus::kPlaybackError)
        std::printf("quorvane: playback of %s failed", platform::toNativePath(status.playbackFileName).c_str());
    else
        return;
    // A damaged file plays on past the damage; the operator learns how much was passed over.
    if (status.playbackBytesSkipped > 0)
        std::printf(", %lld bytes of damaged data skipped", static_cast<long long>(status.playbackBytesSkipped));
    std::printf("\n");
    std::fflush(stdout);
}

void Program::reportRecording() {
    const StorageStatus status = storage_.getStorageStatus();
    if (status.recordState == reportedRecordState_) return;
    reportedRecordState_ = status.recordState;
    if (status.recordState != StorageStatus::kRecordError) return;
    std::printf("quorvane: recording %s failed: %s\n", platform::toNativePath(status.recordBaseName).c_str(), status.statusText.c_str());
    std::fflush(stdout);
}

void Program::showAbout() {
    showAboutBox(frame_.get(), app_.systemType.load(), frame_ && frame_->state().externalKavrin);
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
    MainFrameServices services{.app = app_};
    services.sonar = &sonar_;
    services.paneLayout = &paneLayout_;
    services.arrayChoiceCount = [this] { return sonar_.getArrayChoiceCount(); };
    services.arrayChoicesVersion = [this] { return sonar_.getArrayChoicesVersion(); };
    services.displaySettings = &displaySettings_;
    // The command link's state word is odd while it is connected.
    services.commandLinkUp = [this] { return (commandLinkTransitions(network_) & 1) != 0; };
    services.engineStatus = &engineStatus_;
    services.surveyStatus.add = [this](SurveyStatusFeed::Observer o) { return surveyReceiver_.addSSSObserver(std::move(o)); };
    services.surveyStatus.remove = [this](uint64_t id) { surveyReceiver_.removeSSSObserver(id); };
    services.toolbarResource = options_.toolbarResource;
    // The status bar's sources.
    services.alarms = &statusMonitor_;
    services.storage = &storage_;
    services.general = &general_;
    services.navigationFreshness = [this] { return navigation_.input().navigationFreshness(); };
    services.surveyUnits = [this]() -> std::optional<SurveyUnits> {
        const std::optional<SurveyRecord> survey = surveys_.getActiveSurvey();
        if (!survey) return std::nullopt;
        return SurveyUnits{survey->depthUnits, survey->speedUnits};
    };
    services.maximumSpeedKnots = [this] { return static_cast<float>(surveys_.getMaximumSpeedKnots()); };
    services.surveys = &surveys_;
    services.diskPage = [this] { return diskPage_.page(); };
    services.stopPlayback = [this] {
        if (DiskTransport* disk = diskPage_.page()) disk->OnStopPlayback();
    };
    // Only the sub-bottom models' chart printer page prints a channel that transmitting spoils.
    services.switchChartPrinterOff = [this] {
        DisplayWindow* window = displays_ ? displays_->window() : nullptr;
        if (window && window->core().controlBar().page(ControlPageId::PrintControlGEO)) printerSwitch_.switchPrinterOff();
    };
    services.bathymetryProcessing = [this] { return bathyState_.processingMode() != 0; };
    if (hasBathymetry(app_.systemType.load()))
        services.engineWindowTitles = {CompanionEngineLauncher::kTitle, CompanionEngineLauncher::kTestTitle};
    MainFrameHandlers handlers;
    handlers.exit = [this](startup::ExitKind kind) { exit(kind); };
    handlers.about = [this] { showAbout(); };
    // The frame's "&Load Configuration ...": a cancelled choice loads nothing; what the load
    // switched off is said at once.
    handlers.loadConfiguration = [this] {
        const RunningOperations before = runningOperations(sonar_, storage_);
        configuration_.loadConfigurationDialog(false);
        if (const auto text = loadStoppedText(before, runningOperations(sonar_, storage_)))
            platform::MessageBoxService::instance().show(kLoadStoppedCaption, *text, platform::BoxButtons::Ok,
                                                         platform::BoxIcon::Information);
    };
    handlers.saveConfiguration = [this] { configuration_.saveConfigurationAs(); };
    frame_ = std::make_unique<CMainFrame>(std::move(services), std::move(handlers));
    // The windows of each folder that has them, once.
    // The system type is fixed by now.
    const SystemType systemType = app_.systemType.load();
    ChildWindowFactory& windows = frame_->windowFactory();
    installBathymetryDisplays(windows, {displaySettings_, displayQueues_, binning_, bathyState_, &engineStatus_});
    // The bathymetry configuration dialogs ("&Bathymetry"), on the models with bathymetry.
    if (hasBathymetry(systemType)) {
        // "Auxiliary &Sensors": the engine's sensor sources and their statistics.
        installAuxSensorsDialog(windows, {.state = bathyState_, .engineStatus = engineStatus_});
        installBathyDialogs(windows, {.state = bathyState_,
                                      .binning = binning_,
                                      .displaySettings = displaySettings_,
                                      .storage = storage_,
                                      .app = app_,
                                      .sonarOn = [this](int slot) { return sonar_.getSubsystemConfig(slot).SonarOn; },
                                      .chooseFolder = [this](std::string& folder) {
                                          return chooser_ && browseForFolder(*chooser_, frame_.get(), folder);
                                      }});
    }
    // The display configuration dialogs ("&Display"), on the displays window's document.
    installDisplayDialogs(windows, {.services = {general_, displaySettings_,
                                                 [this](uint32_t mark) { navigation_.input().resetEventNumbers(mark); }},
                                    .document = [this] { return displays_ ? displays_->document() : nullptr; }});
    // The recording configuration dialogs ("&Record", the variant of the running type), the
    // printer's ("&Printer") and one per image capture channel.
    installRecordingDialogs(windows, {.storage = storage_,
                                      .monitor = statusMonitor_,
                                      .systemType = systemType,
                                      .bathymetry = hasBathymetry(systemType),
                                      .newFile = [this] {
                                          if (DiskTransport* disk = diskPage_.page()) disk->OnNewFile();
                                      },
                                      .printer = printer_,
                                      .capture = capture_});
    health_ = installSonarHealth(*frame_, sonarHealthServices());
    // The sonar dialogs: "Advanced Sonar Controls", "External Device Controls", "&Trigger".
    installSonarControlDialogs(windows, {.sonar = sonar_,
                                         .commands = sonar_.commandsAfterChanges(),
                                         .diag = diagInterface_,
                                         .externalKavrin = [this] { return frameFlags_.externalKavrin(); },
                                         .systemType = systemType});
    // The sonar's own options: installed array, ports, heave sensor and one-PPS input.
    installSonarDialogs(windows, {.sonar = sonarOptions_,
                                  .systemType = systemType,
                                  .modalRunner = modalRunner(),
                                  .selectionOwner = frame_->hydrophoneSelection(),
                                  .frameState = frame_->state()});
    // The "Connection Information" windows on the topside links' counters.
    installConnectionInfo(windows, {.states = {&topsideLinks_.state(0), &topsideLinks_.state(1), &topsideLinks_.state(2),
                                               &topsideLinks_.state(3), &topsideLinks_.state(4),
                                               &topsideLinks_.situationState(), &topsideLinks_.nmeaState()},
                                    .systemType = systemType});
    installCalibrationDialogs(windows, calibrationDialogWiring());
    // The offsets, layback, motion tolerance and navigation source dialogs and the cable
    // counter readout, on the navigation input, the general settings and the active survey.
    installNavigationDialogs(windows, {.navigation = navigation_.input(),
                                       .general = general_,
                                       .surveys = surveys_,
                                       .systemType = systemType});
    installSerialDialogs(windows, serialDialogWiring());
    // The alerts, network, companion-program and time dialogs and the floating readouts.
    installAlertsAndReadouts(windows, alertsAndReadoutsWiring());
    frontEnd_ = std::make_unique<ProgramFrontEnd>([this] { return frame_.get(); }, [this] { return displays_.get(); },
                                                  *chooser_);
    configuration_.setFrontEnd(frontEnd_.get());
}

CalibrationDialogWiring Program::calibrationDialogWiring() {
    return {.sonar = sonar_,
            .applyPulseCalibration = [this](int32_t value, int channel) { sonar_.applyPulseCalibration(value, channel); },
            .multiping = multiping_,
            .multiPulse = multiPulse_,
            .displaySettings = displaySettings_,
            .systemType = app_.systemType.load(),
            .soundSpeed = [this] { return general_.getWaterSoundSpeed(); },
            .stopPlayback = [this] {
                if (DiskTransport* disk = diskPage_.page()) disk->OnStopPlayback();
            },
            .setActiveFrequency = [this](int32_t frequency) { app_.activeFrequency = frequency; },
            .displayState = [this]() -> DisplayState* {
                CSubBottomData* document = displays_ ? displays_->document() : nullptr;
                return document ? &document->state() : nullptr;
            }};
}

AlertsAndReadoutsWiring Program::alertsAndReadoutsWiring() {
    NetworkDialogServices network;
    network.settings = [this] { return network_.getSettings(); };
    network.settingsVersion = [this] { return network_.getSettingsVersion(); };
    network.subsystemCount = [this] { return sonar_.getSubsystemCount(); };
    network.subsystem = [this](int slot) { return sonar_.getSubsystemConfig(slot); };
    network.changeSubsystem = [this](int slot, const std::function<void(SubsystemConfig&)>& change) {
        sonar_.changeSlot(slot, change);
    };
    // The links go with new settings: what the operator changed before (the switch-off of a
    // port change) is sent first and given a moment on its way while the sonar still listens.
    network.setSettings = [this](const NetworkSettings& s) {
        sonar_.sendAskedThen([&](bool sent) {
            if (sent) {
                if (networkChangeWait_) networkChangeWait_(kNetworkChangeWaitMs);
                else std::this_thread::sleep_for(std::chrono::milliseconds(kNetworkChangeWaitMs));
            }
            network_.setSettings(s);
        });
    };
    return {.monitor = statusMonitor_,
            .network = std::move(network),
            .timeSync = timeSync_,
            .general = general_,
            .systemType = app_.systemType.load(),
            .bathymetric = [this] { return app_.bathyFrequency != 0; },
            .depthUnits = [this]() -> std::optional<int32_t> {
                const std::optional<SurveyRecord> survey = surveys_.getActiveSurvey();
                if (!survey) return std::nullopt;
                return survey->depthUnits;
            },
            .document = [this] { return displays_ ? displays_->document() : nullptr; }};
}

// The serial port and NMEA navigation dialogs ("&Serial Ports", "&NMEA Navigation",
// "Navigation O&utputs") on the program's navigation input, readers, bridges and output.
SerialDialogWiring Program::serialDialogWiring() {
    return {.navigation = navigation_.input(),
            .general = general_,
            .systemInfo = systemInfo_.store(),
            .remoteSerial = remoteSerial_,
            .serialOutput = serialOutput_,
            .reopens = {.cableCounter = [this] { cableCounter_.requestReopen(); },
                        .kp = [this] { kpReader_.requestReopen(); },
                        .usbl = [this] { usblReader_.requestReopen(); },
                        .halvern = [this] { modemMonitor_.requestReopen(); }}};
}

SonarHealthServices Program::sonarHealthServices() {
    SonarHealthSources h;
    h.subsystem = [this](int slot) { return sonar_.getSubsystemConfig(slot); };
    h.healthBlock = [this] { return sonar_.getHealthBlock(); };
    h.commandLinkUp = [this] { return (commandLinkTransitions(network_) & 1) != 0; };
    h.commandHost = [this] { return network_.getSettings().sonarCommand.hostName; };
    h.ping = options_.pinger;
    if (!h.ping) h.ping = [echo = std::make_shared<net::IcmpEcho>()](std::string_view host) { return echo->pingHost(host); };
    h.storePingResult = [this](int32_t result) { network_.setPingResult(result); };
    h.pingOnWorker = true;
    h.engineCheck = [this] {
        EngineCheckStatus check;
        const auto record = engineStatus_.engineCheckStatus();
        std::memcpy(&check, record.body.data(), sizeof check);
        return check;
    };
    h.modemStatus = [this](ModemLinkFigures* figures) { return modemMonitor_.getStatus(figures); };
    DiagnosticSources d;
    d.healthBlock = h.healthBlock;
    d.replyCount = [this] { return sonar_.getReplyCount(); };
    d.commandLinkWord = [this] { return network_.getLinkStatus().links[0].transitions; };
    d.pingResult = [this] { return network_.getLinkStatus().pingResult; };
    d.diagnosticsConnected = [this] { return diagInterface_.getConnectionState().connected == 1; };
    d.diagnostics = [this] { return DiagnosticsFields::decode(diagInterface_.getStatusBlock()); };
    d.timeStatus = [this] { return timeSync_.statusText(); };
    d.resetTimeStatistics = [this] { timeSync_.resetStatistics(); };
    d.gapFillerEnabled = [this] { return gapFiller_.isGapFillerEnabled(); };
    d.modemStatus = h.modemStatus;
    d.modemPollCount = [this] { return modemMonitor_.getPollCount(); };
    d.requestModemReset = [this] { modemMonitor_.requestReset(); };
    return {app_, general_, std::move(h), std::move(d)};
}

bool Program::loadMainFrame(const SystemTypeRow& row) {
    return frame_->load(row);
}

void Program::setMainFrameTitle(const std::string& title) {
    frame_->setTitle(title);
}

std::string Program::mainFrameTitle() {
    return frame_->title();
}

startup::NerrinStart Program::runNerrinSurveyStart(startup::NerrinSurvey& survey) {
    // The review mode is the application's, on until the program ends.
    SurveyStartWindows dialogs(modalRunner(), options_.fileChooser ? *options_.fileChooser : fileChooser_,
                               [this] { app_.noSaveMode = 1; });
    return runSurveyStart(surveys_, dialogs, survey);
}

void Program::resetMainFrameLayout(int mode) {
    if (frame_) frame_->resetLayout(mode);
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
    sonarTimer_.start();
    recordAtStart();
}

std::string Program::systemTypeFile() const {
    return startup::systemTypeFilePath(startup_ ? startup_->baseFolder() : std::string());
}

DataProcessorServices Program::displayProcessing() {
    // The display data processor turns the sonarInputBus stream into the displayBus stream that
    // the recorder, playback and the views take. It stores every SystemInfoMessage and checks
    // the sonar's type against the system type start-up read from the file it names.
    return DataProcessorServices{.processing = {.app = app_,
                                                .displaySettings = displaySettings_,
                                                .displayQueues = displayQueues_,
                                                .general = general_,
                                                .displayBus = &network_.displayBus(),
                                                .printer = &printer_,
                                                .printerControl = &printer_,
                                                .capture = &capture_,
                                                .captureControl = &capture_,
                                                .navFile = &navFileRecorder_,
                                                .coverage = &coverageRecords_},
                                 .app = app_,
                                 .binning = binning_,
                                 .sonarInputBus = &network_.sonarInputBus(),
                                 .bathyParameters = &bathyState_,
                                 .binner = &binner_,
                                 .systemInfo = &systemInfo_.handler()};
}

DepthRule Program::programDepthRule() const {
    // The bathymetry frequency is settled before the buses start (the start-up options may
    // switch bathymetry off); read on the buses and the user-interface thread alike.
    return depthRule(app_.systemType.load(), app_.bathyFrequency != 0);
}

AlarmNeighbours Program::alarmNeighbours() {
    return AlarmNeighbours{.profile = app_.profile(),
                           .displayBus = network_.displayBus(),
                           .storage = storage_,
                           .navigationFreshness = [this] { return navigation_.input().navigationFreshness(); },
                           .depthRule = [this] { return programDepthRule(); },
                           .tones = alarmTones_};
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
    // The sonar's data on the command link: the ports are corrected on the next heartbeat, on
    // the user-interface thread, which recreates the links.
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
    deps.wakeSend = [this] { wakeSonarSend(); };
    return deps;
}

PageServices Program::pageServices() {
    return PageServices{.app = &app_,
                        .sonar = &sonar_,
                        .surveys = &surveys_,
                        .systemInfo = &systemInfo_.store(),
                        .disk = &diskPage_,
                        .displaySettings = &displaySettings_,
                        .storage = &storage_,
                        .binning = &binning_,
                        .files = options_.fileChooser ? options_.fileChooser : &fileChooser_,
                        .navFile = &navFileRecorder_,
                        .capture = &capture_,
                        .multipingMode = [this] { return static_cast<int>(multiping_.get().Algorithm); },
                        .pulsesInWater = [this] { return multiping_.getProcessorStatus().pings; },
                        .requeryPulseCalibration = [this] { multiPulse_.requery(); },
                        .pingPeriodMs = [this](int slot) {
                            const StatusSnapshot snapshot = statusMonitor_.getStatusSnapshot();
                            return slot >= 0 && slot < StatusSnapshot::kSlots
                                       ? snapshot.pingPeriod[static_cast<size_t>(slot)]
                                       : 0.0f;
                        },
                        .general = &general_,
                        .printer = &printer_,
                        .navigationDepthOffset = [this] {
                            return navigation_.settings().getSettings().activeOffsets[kOffsetDepth];
                        }};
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
    qv::mapDisplayChannels(displaySettings_, map);
}

void Program::showMainFrameMaximised() {
    frame_->showMaximised();
}

bool Program::createDisplayWindow() {
    DisplayWindowServices services{.app = app_,
                                   .displaySettings = displaySettings_,
                                   .displayQueues = displayQueues_,
                                   .general = general_,
                                   .paneLayout = paneLayout_};
    services.sonar = &sonar_;
    services.transmit = &sonar_.transmitState();
    services.targetExport = targetExport();
    services.serialOutputs = &serialOutputLink_;
    services.pages = &pageFactory_;
    services.mainFrame = frame_.get();
    // The survey's units, and its palette from the survey's folder.
    services.surveyDefaults = [this]() -> std::optional<SurveyDisplayDefaults> {
        const std::optional<SurveyRecord> survey = surveys_.getActiveSurvey();
        if (!survey) return std::nullopt;
        return SurveyDisplayDefaults{survey->rangeUnits, surveys_.getPalettePath()};
    };
    services.multiPingAlgorithm = [this] { return multiping_.algorithm(); };
    services.paneSources.specialDisplay = [this] { return frontEnd_ ? frontEnd_->specialDisplay() : 0; };
    services.paneSources.bothSubBottomRows = [this] {
        const SubsystemConfig slot0 = sonar_.getSubsystemConfig(0);
        const char* pulse = slot0.AlternatePulse;
        return bothSubBottomRowsShown(slot0.SonarOn, std::string_view(pulse, strnlen(pulse, sizeof slot0.AlternatePulse)));
    };
    displays_ = std::make_unique<DisplayWindowAssembly>(std::move(services));
    // A page that cannot be made has ended the program already.
    if (!displays_->create(frame_->clientArea(), app_.noSaveMode != 0)) return false;
    // Where the control bar switches the sub-bottom, the main window's permission to transmit
    // (a pulse the sonar offers, the hydrophone choice settled) is the facade's to follow.
    const ControlBarComposition composition = controlBarComposition(app_.systemType.load(), app_.noSaveMode != 0);
    if (composition.has(ControlPageId::TransmitSB) || composition.has(ControlPageId::TransmitSBPP)) {
        sonar_.setSubBottomTransmitPermission([this] {
            return !frame_ || (frame_->transmitControlsFlag() != 0 && frame_->secondTransmitFlag() != 0);
        });
    }
    framedDisplays_ = std::make_unique<AssemblyDisplayWindow>(*displays_);
    frame_->setDisplayWindow(framedDisplays_.get());
    // The frame's periodic update runs on its own timer from here on.
    frame_->startUpdates();
    recordAtStart();
    return true;
}

void Program::restoreWindowLayout() {
    const config::WindowLayout layout = configuration_.restoreWindowLayout();
    frameFlags_.restore(layout);
    if (frontEnd_) frontEnd_->applyLayout(layout);
    if (frame_) frame_->applyLayout(layout);
}

void Program::relayoutMainFrame() {
    frame_->relayout();
}

bool Program::createSonarLinks() {
    linksStarted_ = true;
    return network_.createSonarLinks();
}

void Program::showMainFrameMinimised() {
    frame_->showMinimised();
}

bool Program::startPlayback(const startup::PlaybackRequest& request) {
    // The file named on the command line: its folder and name are stored as one change, then
    // the Disk page's Play starts it (user-interface thread: nothing of the page runs between).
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
    return true;
}

void Program::applyWindowState(WindowState state, bool startedMinimised) {
    const config::WindowPlacementRecord& saved = frontEnd_->layout().mainFrame;
    switch (state) {
        case WindowState::BathymetryRestore:
            if (!startedMinimised && !frontEnd_->layout().maximized) {
                // A saved rectangle too small to work in is not restored.
                if (saved.right - saved.left >= 100 && saved.bottom - saved.top >= 100)
                    ui::applyFramePlacement(*frame_, saved);
                else
                    frame_->showMaximised();
            }
            frame_->restoreSavedWindows();
            break;
        case WindowState::RestorePlacement:
            ui::applyFramePlacement(*frame_, saved);
            frame_->restoreSavedWindows();
            break;
        case WindowState::PlacementThenMinimised:
            ui::applyFramePlacement(*frame_, saved);
            if (!startedMinimised) frame_->showMinimised();
            break;
        case WindowState::Minimised:
            if (!startedMinimised) frame_->showMinimised();
            break;
        case WindowState::LayoutReset:
            resetMainFrameLayout(0);
            break;
        case WindowState::ExternalKavrin:
            frame_->applyExternalKavrin();
            break;
        case WindowState::None:
            break;
    }
}

void Program::sendAuvStartPings() {
    // An AUV starts pinging on its own: the subsystems its options mark are switched on.
    for (int slot = 0; slot < static_cast<int>(app_.auvStartPing.size()); ++slot) {
        if (app_.auvStartPing[static_cast<size_t>(slot)] == 0) continue;
        sonar_.changeSlot(slot, [](SubsystemConfig& config) { config.SonarOn = 1; });
    }
}

void Program::startNavFileRecorder() {
    navFileRecorder_.start();
}

void Program::restoreFloatingReadouts() {
    if (frame_) frame_->restoreFloatingReadouts();
}

// Exit steps.

void Program::saveConfiguration() {
    configuration_.saveConfiguration();
}

void Program::saveConfigurationAs() {
    // Without the main window's file chooser the choice counts as cancelled: nothing is saved.
    configuration_.saveConfigurationAs();
}

void Program::postPingOff() {
    // Every subsystem this program controls stops transmitting before the links close, whether
    // or not its stored state says it transmits (the sonar may ping on an order this run never
    // saw). A subsystem the program does not control gets no command. The stored records are
    // left as they are: the settings were saved before this step, so the next run starts with
    // what the operator had.
    pingOffPending_.clear();
    const int slotCount = sonar_.getSubsystemCount();
    for (int slot = 0; slot < slotCount; ++slot) {
        const SubsystemConfig config = sonar_.getSubsystemConfig(slot);
        if (config.EnableControl == 0 || config.SubSystem < 0 || config.SubSystem > 255) continue;
        const auto subsystem = static_cast<uint8_t>(config.SubSystem);
        if (!postPingOffTo(subsystem)) pingOffPending_.push_back(subsystem);
    }
}

bool Program::postPingOffTo(uint8_t subsystem) {
    const std::array<uint8_t, 4> off{};
    return sonar_.commandsAfterChanges().post(PingEnableMessage, CommandSet, subsystem, 0, off) == 0;
}

void Program::retryPingOff() {
    std::erase_if(pingOffPending_, [this](uint8_t subsystem) { return postPingOffTo(subsystem); });
}

void Program::reportPingOffLost() {
    for (uint8_t subsystem : pingOffPending_)
        std::fprintf(stderr, "quorvane: the ping-off for sonar subsystem %u could not be sent\n",
                     static_cast<unsigned>(subsystem));
}

void Program::clearStartCount() {
    configuration_.currentConfigurationFile().startCount = 0;
    // Playback no longer waits for room in a full display queue.
    displayQueues_.beginShutdown();
}

void Program::stopRecordingAndPlayback() {
    recordingAtExit_ = recordingAtExit_ || storage_.getStorageStatus().recordState == StorageStatus::kRecording;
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
    // The display tick reaches the display data queues: the window goes first; the sonar
    // facade's heartbeat and sends stop before the subsystems they drive.
    closeDisplays();
    sonarTimer_.stop();
    configuration_.stopAllSubsystems();
    // The multi-ping processor writes through the facade: it leaves the displayBus (the
    // orders have no stop step for it).
    multiping_.stop();
}

void Program::wakeSonarSend() {
    // Any thread: one queued send for every ask made before it runs; none once the heartbeat
    // stopped.
    QMetaObject::invokeMethod(
        this, [this] { if (sonarTimer_.isActive()) sonar_.sendAsked(); }, Qt::QueuedConnection);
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
    if (frame_) {
        // The installed windows (the dialogs that write the display document among them) go
        // before what they read.
        frame_->children().closeInstalled();
        frame_->setDisplayWindow(nullptr);
    }
    framedDisplays_.reset();
    if (displays_) waterfallLinesAtClose_ = displays_->waterfallLines();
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
                                     .bathymetry = &topsideBathymetry_,
                                     .motionTolerant = &displayProcessor_,
                                     .ownListeners = &ownListeners_,
                                     .sonarCommands = &sonar_.commandsAfterChanges()};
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
    deps.minDiskFreeMb = [this] { return statusMonitor_.getAlertSettings().minDiskFree; };
    deps.display = &embeddedDisplay_;
    deps.refusals = &ownListeners_.refusals();
    return deps;
}

WaterfallLineCounts Program::waterfallLineCounts() const {
    return displays_ ? displays_->waterfallLines() : waterfallLinesAtClose_;
}

}  // namespace qv
