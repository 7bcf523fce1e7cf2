#include "apps/quorvane/ProgramWiring.h"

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
#include "apps/quorvane/SonarAuvTargets.h"
#include "apps/quorvane/ProgramNavigation.h"
#include "apps/quorvane/ProgramSystemInfo.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/clock/TimeSync.h"
#include "core/net/SocketManager.h"
#include "core/config/BuiltSubsystems.h"
#include "core/links/TargetLink.h"
#include "display/targetexport/TargetExportServices.h"
#include "core/config/ConfigurationManager.h"
#include "core/config/SubsystemTable.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/NetworkCommandSink.h"
#include "core/sonarif/SonarIF.h"
#include "core/startup/AboutDialog.h"
#include "core/startup/ClockTimer.h"
#include "core/startup/StartupFiles.h"
#include "platform/TerminationSignals.h"
#include "common/settings/ProfileSection.h"
#include "display/dataproc/OkarnDisplaysDataProcessor.h"
#include "display/frames/PaneLayouts.h"
#include "display/window/DisplayWindowAssembly.h"
#include "display/general/BathyBinningSettings.h"
#include "display/general/GeneralSettings.h"
#include "display/store/DisplayStore.h"
#include "platform/MessageBoxService.h"
#include "recording/playback/PlaybackProcessor.h"
#include "recording/processor/StorageDataProcessor.h"
#include "recording/startrecords/OwnStartRecordWriter.h"
#include "recording/storage/StorageIF.h"

namespace qv {

void PingCounter::process(const SonarMessage* message, int32_t source, int32_t) {
    if (!message || source == MessageSourceIdle) return;
    messages_.fetch_add(1);
    uint16_t type = message->header.type;
    if (type == SonarDataMessage || type == CompactSonarDataMessage || type == ShortSonarDataMessage ||
        type == CompactShortSonarDataMessage)
        pings_.fetch_add(1);
}

ProgramWiring::ProgramWiring(COkarn2App& app, NetworkManager& network)
    : app_(app), network_(network), shutdown_(*this, startup::sleepMs) {
    clockTimer_.setInterval(startup::kClockTimerMs);
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        startup::clockTimerTick();
        // The display window's tick applies the operator's changes every 100 ms; until start-up
        // made it, this one keeps the connect sequence and changes going.
        if (sonar_ && !displays_) sonar_->update();
        reportPlayback();
    });
}

ProgramWiring::~ProgramWiring() {
    if (signalNotifier_) platform::TerminationSignals::uninstall();
    stopAllSubsystems();
    setTargetNavigationSource(nullptr);
}

void ProgramWiring::setShutdownWait(startup::ShutdownSequence::Wait wait) {
    shutdown_.setWait(std::move(wait));
}

startup::StartupOutcome ProgramWiring::start(const startup::CommandLine& commandLine) {
    int fd = platform::TerminationSignals::install();
    if (fd >= 0) {
        signalNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(signalNotifier_, &QSocketNotifier::activated, this, [this] { onTerminationSignal(); });
    }
    startup_ = std::make_unique<startup::ApplicationStartup>(app_, *this);
    return startup_->run(commandLine);
}

void ProgramWiring::onTerminationSignal() {
    while (platform::TerminationSignals::take() != 0) {
    }
    // The same path as "Exit / &Don't Save Settings": a script or a service manager stops
    // the program cleanly without touching the operator's settings.
    if (frame_) frame_->exitWithoutSaving();
    else exit(startup::ExitKind::DontSaveSettings);
}

void ProgramWiring::exit(startup::ExitKind kind) {
    // A bus thread may be waiting on a box (the system-type check asks from the sonarInputBus
    // worker); the sequence stops that thread, so the box is answered "declined" first.
    if (!shutdown_.ran()) platform::MessageBoxService::instance().closeAll();
    shutdown_.run(kind);
}

void ProgramWiring::reportPlayback() {
    if (!playback_) return;
    StorageStatus status = storageIF().getStorageStatus();
    if (status.playbackState == reportedPlaybackState_) return;
    reportedPlaybackState_ = status.playbackState;
    if (status.playbackState == StorageStatus::kPlaybackEnded)
        std::printf("quorvane: played %s to its end\n", status.playbackFileName.c_str());
    else if (status.playbackState == StorageStatus::kPlaybackError)
        std::printf("quorvane: playback of %s failed\n", status.playbackFileName.c_str());
    std::fflush(stdout);
}

void ProgramWiring::showAbout() {
    startup::showAboutBox(frame_.get(), app_.systemType.load(), false);
}

// Start-up steps.

startup::ScreenSize ProgramWiring::primaryScreenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->size().width(), screen->size().height()};
}

void ProgramWiring::startClockTimer() {
    clockTimer_.start();
}

void ProgramWiring::createMainFrame() {
    frame_ = std::make_unique<InterimMainFrame>([this](startup::ExitKind kind) { exit(kind); },
                                                [this] { showAbout(); });
    frontEnd_ = std::make_unique<ProgramFrontEnd>([this]() -> QWidget* { return frame_.get(); },
                                                  [this] { return displays_.get(); });
    config::configurationManager().setFrontEnd(frontEnd_.get());
}

bool ProgramWiring::loadMainFrame(const SystemTypeRow& row) {
    // The frame's title string by resource; the menus of each resource come with the main
    // window subsystem.
    frame_->setTitle(std::string(frameResourceTitle(row.frameResource)));
    return true;
}

void ProgramWiring::setMainFrameTitle(const std::string& title) {
    frame_->setTitle(title);
}

std::string ProgramWiring::mainFrameTitle() {
    return frame_->title();
}

startup::NerrinStart ProgramWiring::runNerrinSurveyStart(startup::NerrinSurvey&) {
    // The survey/team store and its dialogs are not part of the program yet: without them
    // there is no active survey.
    return startup::NerrinStart::NoSurvey;
}

void ProgramWiring::resetMainFrameLayout(int) {
    // Pane fractions belong to the main window's layout (not part of the program yet).
}

void ProgramWiring::readAuvStartupOptions() {
    config::configurationManager().readAuvStartupOptions();
}

std::string ProgramWiring::currentConfigurationFile() {
    return config::configurationManager().currentConfigurationFile().path;
}

void ProgramWiring::setCurrentConfigurationFile(const std::string& path) {
    config::configurationManager().currentConfigurationFile().path = path;
}

void ProgramWiring::loadConfigurationDialog() {
    // Without the main window's file chooser the choice counts as cancelled, which loads the
    // defaults file.
    wireSubsystems();
    config::configurationManager().loadConfigurationDialog(true);
}

void ProgramWiring::loadConfigurationFile(const std::string& windowsPath) {
    wireSubsystems();
    config::configurationManager().loadConfigurationFile(windowsPath);
}

void ProgramWiring::wireSubsystems() {
    if (subsystemsWired_) return;
    subsystemsWired_ = true;
    // Objects that must exist before the first settings load: the recorder takes the first
    // storage control, the display store makes its processor on start.
    startDisplayProcessing();
    startRecorder();
    startSonarIF();
    config::SubsystemTable& table = config::subsystemTable();
    config::wireBuiltSubsystems(table);
    // The TargetData entry of the network settings is where the Glimmark link listens.
    links::targetLink().setConnectionSource([this] { return network_.getSettings().targetData; });
    config::wireSonarIF(table, *sonar_);
    systemInfo_->wire(table);
    navigation_->wire(table);
}

void ProgramWiring::startAllSubsystems() {
    wireSubsystems();
    network_.sonarInputBus().addObserver(&pings_);
    config::startAllSubsystems();
    subsystemsStarted_ = true;
    recordAtStart();
    // No bathymetry state yet: array records of a played file are passed on, not stored.
    playback_ = std::make_unique<PlaybackProcessor>(
        storageIF(), network_.sonarInputBus(),
        PlaybackProcessor::Neighbours{.systemInfo = &systemInfo_->records(), .navigation = &navigation_->settings()});
    network_.displayBus().addObserver(playback_.get());
}

void ProgramWiring::startDisplayProcessing() {
    // The display data processor turns the sonarInputBus stream into the displayBus stream that
    // the recorder, playback and the views take; the display store makes it on start. It
    // stores every SystemInfoMessage and checks the sonar's type against the system type
    // start-up read from the file it names.
    const std::string baseFolder = startup_ ? startup_->baseFolder() : std::string();
    systemInfo_ = std::make_unique<ProgramSystemInfo>(app_, network_, storageIF(),
                                                      startup::systemTypeFilePath(baseFolder));
    DataProcessorServices services;
    services.systemInfo = &systemInfo_->handler();
    services.processing.store = &displayStore();
    services.processing.general = &generalSettings();
    services.processing.displayBus = &network_.displayBus();
    services.sonarInputBus = &network_.sonarInputBus();
    services.app = &app_;
    services.binning = &getBathyBinningSettings();
    displayStore().setProcessorFactory(dataProcessorFactory(services));
}

void ProgramWiring::startSonarIF() {
    sonarCommands_ = std::make_unique<NetworkCommandSink>(network_);
    SonarIFDeps deps{.commands = *sonarCommands_,
                     .app = app_,
                     .general = generalSettings(),
                     .commandLinkTransitions = [this] { return commandLinkTransitions(network_); }};
    deps.sonarInputBus = &network_.sonarInputBus();
    deps.binning = &getBathyBinningSettings();
    deps.storage = &storageIF();
    deps.systemInfo = &systemInfo_->store();
    sonar_ = std::make_unique<SonarIF>(deps);
    sonar_->attach(network_.commandBus());
    // The AUV option file changes the slots' ranges, levels and pinging through the facade.
    auvTargets_ = std::make_unique<SonarAuvTargets>(*sonar_);
    config::configurationManager().setAuvTargets(auvTargets_.get());
}

void ProgramWiring::startRecorder() {
    // The start records carry the system information and the navigation offsets in force;
    // the bathymetry state has not joined the program, so no array records are written.
    navigation_ = std::make_unique<ProgramNavigation>(app_, generalSettings(), storageIF(), timeSync(),
                                                      network_.sonarInputBus());
    // Marked targets carry the navigation offsets in force.
    setTargetNavigationSource([navigation = navigation_.get()] { return navigation->input().getSettings(); });
    startRecords_ = std::make_unique<OwnStartRecordWriter>(storageIF(), &systemInfo_->records(),
                                                           &navigation_->settings(), nullptr);
    recorder_ = std::make_unique<StorageDataProcessor>(storageIF(), network_.displayBus());
    recorder_->setStartRecordWriter(startRecords_.get());
}

void ProgramWiring::recordAtStart() {
    // Until the disk page gives the operator the Record button, "RecordAtStart" in the
    // "Storage" settings starts recording with the program (a survey run unattended).
    if (settings::ProfileSection(StorageIF::kSection).readInt("RecordAtStart", 0) == 1) {
        const bool bathymetric = app_.bathyFrequency != 0;
        const int binning = getBathyBinningSettings().binningMethod.load();
        storageIF().modifyControl([&](StorageControl& c) { c.setRecordCommand(true, bathymetric, binning); });
    }
}

void ProgramWiring::mapDisplayChannels(std::span<const ChannelMapEntry> map) {
    qv::mapDisplayChannels(displayStore(), map);
}

void ProgramWiring::showMainFrameMaximised() {
    frame_->showMaximised();
}

bool ProgramWiring::createDisplayWindow() {
    DisplayWindowServices services;
    services.app = &app_;
    services.store = &displayStore();
    services.general = &generalSettings();
    services.sonar = sonar_.get();
    services.showTitle = [this](const std::string& title) {
        if (frame_) frame_->setTitle(title);
    };
    services.paneSources.specialDisplay = [this] { return frontEnd_ ? frontEnd_->specialDisplay() : 0; };
    services.paneSources.bothSubBottomRows = [this] {
        if (!sonar_) return true;
        const SubsystemConfig slot0 = sonar_->getSubsystemConfig(0);
        const char* pulse = slot0.AlternatePulse;
        return bothSubBottomRowsShown(slot0.SonarOn, std::string_view(pulse, strnlen(pulse, sizeof slot0.AlternatePulse)));
    };
    displays_ = std::make_unique<DisplayWindowAssembly>(std::move(services));
    // A page that cannot be made has ended the program already.
    if (!displays_->create(frame_.get(), app_.noSaveMode != 0)) return false;
    frame_->setDisplayWindow(displays_->window());
    return true;
}

void ProgramWiring::restoreWindowLayout() {
    if (frontEnd_) frontEnd_->applyLayout(config::configurationManager().restoreWindowLayout());
}

void ProgramWiring::relayoutMainFrame() {
    frame_->relayout();
}

void ProgramWiring::createSonarLinks() {
    network_.createSonarLinks();
}

void ProgramWiring::showMainFrameMinimised() {
    frame_->showMinimised();
}

bool ProgramWiring::startPlayback(const startup::PlaybackRequest& request) {
    if (!playback_) return false;
    // What the disk page's Play does, given the file: until the display window and its disk
    // page exist, the command goes to the storage control directly.
    storageIF().modifyControl([&](StorageControl& c) {
        if (!request.folder.empty()) c.playbackDir = request.folder;
        c.playbackFile = request.fileName;
        c.playListMode = 0;
        c.playbackCommand = PlaybackPlay;
    });
    return true;
}

void ProgramWiring::applyWindowState(WindowState state, bool startedMinimised) {
    const config::WindowPlacementRecord& saved = frontEnd_->layout().mainFrame;
    switch (state) {
        case WindowState::BathymetryRestore:
            if (startedMinimised || frontEnd_->layout().maximized) break;
            // A saved rectangle too small to work in is not restored.
            if (saved.right - saved.left >= 100 && saved.bottom - saved.top >= 100) applyPlacement(*frame_, saved);
            else frame_->showMaximised();
            break;
        case WindowState::RestorePlacement:
            applyPlacement(*frame_, saved);
            break;
        case WindowState::PlacementThenMinimised:
            applyPlacement(*frame_, saved);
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

void ProgramWiring::sendAuvStartPings() {
    // An AUV starts pinging on its own: the subsystems its options mark are switched on.
    if (!sonar_) return;
    for (int slot = 0; slot < static_cast<int>(app_.auvStartPing.size()); ++slot) {
        if (app_.auvStartPing[static_cast<size_t>(slot)] == 0) continue;
        SubsystemConfig config = sonar_->getSubsystemConfig(slot);
        config.SonarOn = 1;
        sonar_->setSubsystemConfig(config, slot);
        sonar_->update();
    }
}

// The navigation-file writer and the floating readouts join the program with their
// subsystems; until then these steps have nothing to act on.
void ProgramWiring::startNavFileRecorder() {}
void ProgramWiring::restoreFloatingReadouts() {}

// Exit steps.

void ProgramWiring::saveConfiguration() {
    config::configurationManager().saveConfiguration();
}

void ProgramWiring::saveConfigurationAs() {
    // Without the main window's file chooser the choice counts as cancelled: nothing is saved.
    config::configurationManager().saveConfigurationAs();
}

void ProgramWiring::postPingOff() {
    if (!sonar_) return;
    // Every pinging subsystem stops transmitting before the links close. The settings were
    // saved before this step, so the next run starts with what the operator had. The facade
    // sends only what changed; a subsystem already off gets its ping enable 0 here as well,
    // since the sonar may ping on an order this run never saw.
    const int slotCount = sonar_->getSubsystemCount();
    for (int slot = 0; slot < slotCount; ++slot) {
        SubsystemConfig config = sonar_->getSubsystemConfig(slot);
        const bool wasOn = config.SonarOn != 0;
        config.SonarOn = 0;
        sonar_->setSubsystemConfig(config, slot);
        if (!wasOn && config.SubSystem >= 0 && config.SubSystem <= 128) {
            const std::array<uint8_t, 4> off{};
            sonarCommands_->postSonarCommand(PingEnableMessage, CommandSet, static_cast<uint8_t>(config.SubSystem),
                                             0, off);
        }
    }
    sonar_->update();
}

void ProgramWiring::stopRecordingAndPlayback() {
    storageIF().modifyControl([](StorageControl& c) {
        c.playbackCommand = PlaybackStop;
        c.recordCommand = RecordCommandStop;
    });
}

void ProgramWiring::stopBuses() {
    network_.sonarInputBus().stop();
    network_.displayBus().stop();
    network_.commandBus().stop();
}

void ProgramWiring::stopSocketManager() {
    net::stopSocketManager();
}

void ProgramWiring::stopAllSubsystems() {
    // The display tick reaches the sonar facade and the display store: the window goes first.
    closeDisplays();
    // The navigation readers post onto the sonarInputBus: they end next.
    if (navigation_) navigation_->input().stop();
    if (subsystemsStarted_) {
        subsystemsStarted_ = false;
        config::stopAllSubsystems();
    }
    // The buses have stopped (or never started): nothing calls these observers any more.
    network_.sonarInputBus().removeObserver(&pings_);
    if (playback_) {
        network_.displayBus().removeObserver(playback_.get());
        playback_.reset();
    }
    // The recorder leaves the bus and the storage and closes its files; the start records and
    // the store it reads go after it.
    recorder_.reset();
    startRecords_.reset();
    if (subsystemsWired_) {
        // The table's callees reach objects that go now.
        config::subsystemTable().clear();
        subsystemsWired_ = false;
    }
    if (auvTargets_) config::configurationManager().setAuvTargets(nullptr);
    auvTargets_.reset();
    sonar_.reset();
    sonarCommands_.reset();
    // The display processor runs the system-type check on the store: it goes first. The
    // navigation merge leaves the sonarInputBus with the input.
    displayStore().stop();
    navigation_.reset();
    systemInfo_.reset();
}

void ProgramWiring::closeFrame() {
    if (frame_) frame_->closeFrame();
}

void ProgramWiring::closeDisplays() {
    // Configuration management no longer reaches the windows; the displays window takes its
    // pages, frames and views down before the document and the stores they read.
    if (frontEnd_) config::configurationManager().setFrontEnd(nullptr);
    if (displays_) waterfallLinesAtClose_ = displays_->waterfallLines();
    displays_.reset();
}

int64_t ProgramWiring::waterfallLines() const {
    return displays_ ? displays_->waterfallLines() : waterfallLinesAtClose_;
}

}  // namespace qv
