#pragma once
// The operator's program as one object: every subsystem is a member, declared in the order the
// program starts them, so construction is the start-up order and destruction its reverse;
// each gets what it needs by reference. Nothing here is reached through a process-wide
// accessor: two programs can live in one process (a test runs two against two sonars).
//
// Configuration management loads, saves, starts and stops the subsystems through its table,
// where each registers itself for as long as it lives. The start-up steps and the exit steps
// are the program's own calls on its members; the windows (main frame, displays window) are
// made by the steps that name them. The one-second clock timer, the sonar facade's 100 ms
// heartbeat timer, the facade's sends that a change asks for (wakeSonarSend) and the
// termination signals run on the user-interface thread.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/quorvane/CompanionLinkSubsystem.h"
#include "apps/quorvane/EmbeddedDisplayOfStore.h"
#include "apps/quorvane/MultipingAlgorithmOfSettings.h"
#include "apps/quorvane/MainFrameFlags.h"
#include "apps/quorvane/PingCounter.h"
#include "apps/quorvane/ProgramNavigation.h"
#include "apps/quorvane/ProgramRecordingContext.h"
#include "apps/quorvane/ProgramSerialOutputs.h"
#include "apps/quorvane/ProgramSystemInfo.h"
#include "apps/quorvane/ProgramTopsideBathymetry.h"
#include "apps/quorvane/ProgramVehicleState.h"
#include "bathymetry/binning/BathyBinning.h"
#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/link/EngineLauncher.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "apps/quorvane/ProgramXtfNeighbours.h"
#include "apps/quorvane/SerialDeviceSettings.h"
#include "apps/quorvane/TopsidePortsReport.h"
#include "display/targetexport/TargetExportServices.h"
#include "display/views/WaterfallLineCounts.h"
#include "apps/quorvane/SonarAuvTargets.h"
#include "core/app/COkarn2App.h"
#include "core/app/DepthRule.h"
#include "core/bus/BusObservation.h"
#include "core/bus/MessageObserver.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/config/ConfigurationManager.h"
#include "core/config/SubsystemTable.h"
#include "core/links/CoverageFeed.h"
#include "core/links/DiagInterface.h"
#include "core/links/TargetLink.h"
#include "core/netmgr/NetworkManager.h"
#include "core/preprocess/EngineStatusRecords.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonar/MultiPulseController.h"
#include "core/sonar/NetworkSonarCommands.h"
#include "core/sonarif/SonarIF.h"
#include "core/topside/EmbeddedTopsideCommands.h"
#include "core/topside/SubBottomInterfaceCommands.h"
#include "core/topside/TopsideCommandDispatch.h"
#include "core/topside/TopsideLinks.h"
#include "survey/SurveyStart.h"
#include "survey/SurveyTeamStore.h"
#include "core/startup/ApplicationStartup.h"
#include "ui/FolderDialogChooser.h"
#include "core/startup/ShutdownSequence.h"
#include "core/startup/StartupHost.h"
#include "display/dataproc/OkarnDisplaysDataProcessor.h"
#include "display/coverage/CoverageRecordFeed.h"
#include "display/frames/PaneLayoutState.h"
#include "display/gapfill/GapFiller.h"
#include "display/multiping/MultipingSettings.h"
#include "display/multiping/MultipingSonar.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "mainframe/ToolbarTable.h"
#include "alarms/StatusMonitor.h"
#include "common/serial/SerialPortIO.h"
#include "navigation/network/TarvikMessageNav.h"
#include "navigation/network/TarvikMessageReceiver.h"
#include "navigation/network/VKRNivoletMulticastReceiver.h"
#include "navigation/sensors/CableCounterSerialReader.h"
#include "navigation/sensors/KPSerialReader.h"
#include "navigation/sensors/ModemConsoleMonitor.h"
#include "navigation/sensors/USBLSerialReader.h"
#include "navigation/serialout/RemoteSerial.h"
#include "navigation/serialout/SerialOutput.h"
#include "navigation/serialout/SonarSerialPath.h"
#include "pages/DiskTransport.h"
#include "pages/PrinterPage.h"
#include "pages/PrinterSwitch.h"
#include "pages/ProgramPageFactory.h"
#include "dialogs/sonar/SonarOptionsOfProgram.h"
#include "core/sonarif/SonarAccess.h"
#include "platform/SoundDeviceToneSink.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "recording/playback/PlaybackProcessor.h"
#include "recording/navfile/NavFileRecorder.h"
#include "recording/processor/StorageDataProcessor.h"
#include "recording/segy/SegyTraceWriter.h"
#include "recording/survey/SurveyRecordingControl.h"
#include "recording/xtf/XtfRoute.h"
#include "recording/xtf/XtfWriter.h"
#include "recording/startrecords/OwnStartRecordSource.h"
#include "ui/ModalRunner.h"

class QSocketNotifier;

namespace qv {

class AssemblyDisplayWindow;
class CMainFrame;
class SonarHealthWindows;
struct SonarHealthServices;
struct CalibrationDialogWiring;
struct SerialDialogWiring;
struct AlertsAndReadoutsWiring;
class DisplayWindowAssembly;
class ProgramFrontEnd;
namespace ui {
class FileChooser;
class ModalRunner;
}

struct ProgramOptions {
    // The start-up INI file that names the base folder (Windows text).
    std::string startupFile = std::string(startup::kStartupProfile);
    // The file and folder choosers of the pages; none: the folder chooser and the toolkit's
    // file dialogs. Must outlive the program.
    ui::FileChooser* fileChooser = nullptr;
    // Runs the program's modal dialogs (the survey/team edition's start-up dialogs, the folder
    // chooser); none: the dialogs' own loops. Not owned; it must outlive the program (a test
    // scripts the dialogs with one).
    ui::ModalRunner* modalRunner = nullptr;
    // The main frame's toolbar resources (a test makes one fail to load).
    std::function<std::vector<ToolbarItem>(int resource)> toolbarResource = toolbarItems;
    // Starts the bathymetry engine; null: the "sondrel" next to our own executable. Not
    // owned; it must outlive the program.
    EngineLauncher* engineLauncher = nullptr;
    // One ICMP echo to the sonar's host while its command link is down (the echo layer's
    // result: a reply's sequence or a negative errno); null: net::IcmpEcho.
    std::function<int(std::string_view host)> pinger = {};
    // Test seam: asked with a record file's native path before each write to it; an errno it
    // returns (ENOSPC: a full disk) fails the write as the disk would. Null: the disk decides.
    RecordFileSet::WriteRefusal recordWriteRefusal = {};
    // The bytes the recorder's queue holds (RecorderOptions::kQueueBytes) and a hold on the
    // recorder's disk, called before every write to a record file (a test's; empty: none).
    size_t recorderQueueBytes = RecorderOptions::kQueueBytes;
    RecordFileSet::WriteGate recordWriteGate = {};
};

class Program final : public QObject, public startup::StartupHost, public startup::ShutdownSteps {
    Q_OBJECT
public:
    using Options = ProgramOptions;

    explicit Program(Options options = {});
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs start-up; Run means: enter the event loop.
    startup::StartupOutcome start(const startup::CommandLine& commandLine);
    // The exit sequence (once). Asked for while a modal chooser, dialog or box runs, it ends
    // them (cancelled) and runs from the event loop once they have returned.
    void exit(startup::ExitKind kind);

    COkarn2App& app() { return app_; }
    NetworkManager& network() { return network_; }
    config::SubsystemTable& subsystems() { return table_; }
    CMainFrame* mainFrame() const { return frame_.get(); }
    SonarHealthWindows* sonarHealth() const { return health_.get(); }
    // The displays window with its frames, views and document, from start-up to the exit.
    DisplayWindowAssembly* displays() const { return displays_.get(); }
    // The operator's pane proportions and the views' recorded pane sizes.
    PaneLayoutState& paneLayout() { return paneLayout_; }
    const PingCounter& pingCounter() const { return pings_; }
    const OkarnDisplaysDataProcessor& displayProcessor() const { return displayProcessor_; }
    // What became of the pings on the displayBus at the recorder.
    StorageDataProcessor::PingCounts recordedPings() const { return recorder_.pingCounts(); }
    // Where the recorder's flushes to disk spent their time (a benchmark's).
    FlushWorker::Waits recorderFlushWaits() const { return recorder_.flushWaits(); }
    std::string lastRecordFiles() const { return recorder_.lastRecordFiles(); }
    std::vector<StorageDataProcessor::RecordingEnd> recordingEnds() const { return recorder_.recordingEnds(); }
    // Recording was still on when the exit sequence stopped it.
    bool recordingAtExit() const { return recordingAtExit_; }
    // What the waterfalls drew over the run (see DisplayWindowAssembly::waterfallLines), kept
    // when the displays window closes, for the closing report; waterfallLines: all drawn,
    // seen or not.
    WaterfallLineCounts waterfallLineCounts() const;
    int64_t waterfallLines() const { return waterfallLineCounts().drawn; }
    SonarIF* sonar() { return &sonar_; }
    StatusMonitor& statusMonitor() { return statusMonitor_; }
    ProgramSystemInfo* systemInfo() { return &systemInfo_; }
    ProgramNavigation* navigation() { return &navigation_; }
    StorageIF& storage() { return storage_; }
    BathyProcessingState& bathymetry() { return bathyState_; }
    BathyEngineLink& bathyLink() { return bathyLink_; }
    BathyBinningSettings& binning() { return binning_; }
    TarvikMessageReceiver& surveySentences() { return surveyReceiver_; }
    VKRNivoletMulticastReceiver& multicastSensors() { return multicastSensors_; }
    CableCounterSerialReader& cableCounter() { return cableCounter_; }
    KPSerialReader& kpReader() { return kpReader_; }
    USBLSerialReader& usblReader() { return usblReader_; }
    ModemConsoleMonitor& modemMonitor() { return modemMonitor_; }
    SerialOutput& serialOutput() { return serialOutput_; }
    RemoteSerial& remoteSerial() { return remoteSerial_; }
    GeneralSettings& general() { return general_; }
    PrinterSettings& printer() { return printer_; }
    ImageCaptureSettings& imageCapture() { return capture_; }
    // The display channel records (gains, TVG, tracking) and the bathymetry display record the
    // pages, the displays and the processing share.
    DisplaySettings& displaySettings() { return displaySettings_; }
    // The processed traces and point lists on their way to the user-interface thread.
    DisplayDataQueues& displayQueues() { return displayQueues_; }
    // The control bar's Disk page while it exists (its transport: DiskTransport), the printer
    // switch, the sonar as the pages and commands change it, and the page factory.
    DiskPageLink& diskPage() { return diskPage_; }
    PrinterSwitch& printerSwitch() { return printerSwitch_; }
    SonarAccess& sonarAccess() { return sonar_; }
    ProgramPageFactory& pageFactory() { return pageFactory_; }
    links::DiagInterface& diagInterface() { return diagInterface_; }
    topside::TopsideLinks& topsideLinks() { return topsideLinks_; }
    links::TargetLink& glimmarkLink() { return targetLink_; }
    links::CoverageFeed& coverageMapperLink() { return coverageFeed_; }
    SurveyTeamStore& surveys() { return surveys_; }
    GapFiller& gapFiller() { return gapFiller_; }
    MultipingSettings& multiping() { return multiping_; }
    MultiPulseController& multiPulse() { return multiPulse_; }
    NavFileRecorder& navFileRecorder() { return navFileRecorder_; }
    bool exited() const { return shutdown_.ran(); }
    // Where the program's waterfalls send the targets the operator marks.
    TargetExportServices targetExport();
    void setShutdownWait(startup::ShutdownSequence::Wait wait);
    // The wait between the network dialog's switch-off of the sonar and the move of its links
    // (a test passes one that records); null restores the real one.
    void setNetworkChangeWait(std::function<void(int64_t ms)> wait);
    // The configuration file dialogs' chooser (a test scripts one; on the offscreen platform
    // none answers, so the choice counts as cancelled); it must outlive the program.
    void setFileChooser(ui::FileChooser* chooser);
    EngineStatusRecords& engineStatus() { return engineStatus_; }

    // StartupHost.
    startup::ScreenSize primaryScreenSize() override;
    void startClockTimer() override;
    void createMainFrame() override;
    // What the sonar health evaluation and its windows read.
    SonarHealthServices sonarHealthServices();
    // What the sub-bottom and pulse calibration dialogs use.
    CalibrationDialogWiring calibrationDialogWiring();
    SerialDialogWiring serialDialogWiring();
    // What the alerts, network, companion-program and time dialogs and the readouts use.
    AlertsAndReadoutsWiring alertsAndReadoutsWiring();
    bool loadMainFrame(const SystemTypeRow& row) override;
    void setMainFrameTitle(const std::string& title) override;
    std::string mainFrameTitle() override;
    startup::NerrinStart runNerrinSurveyStart(startup::NerrinSurvey& survey) override;
    void resetMainFrameLayout(int mode) override;
    void readAuvStartupOptions() override;
    std::string currentConfigurationFile() override;
    void setCurrentConfigurationFile(const std::string& path) override;
    void loadConfigurationDialog() override;
    void loadConfigurationFile(const std::string& windowsPath) override;
    void startAllSubsystems() override;
    void mapDisplayChannels(std::span<const ChannelMapEntry> map) override;
    void showMainFrameMaximised() override;
    bool createDisplayWindow() override;
    void restoreWindowLayout() override;
    void relayoutMainFrame() override;
    bool createSonarLinks() override;
    bool terminationRequested() override;
    void showMainFrameMinimised() override;
    bool startPlayback(const startup::PlaybackRequest& request) override;
    void applyWindowState(WindowState state, bool startedMinimised) override;
    void sendAuvStartPings() override;
    void startNavFileRecorder() override;
    void restoreFloatingReadouts() override;

    // ShutdownSteps.
    void saveConfiguration() override;
    void saveConfigurationAs() override;
    void postPingOff() override;
    bool pingOffPending() const override { return !pingOffPending_.empty(); }
    void retryPingOff() override;
    void reportPingOffLost() override;
    void stopRecordingAndPlayback() override;
    void clearStartCount() override;
    bool linksStarted() const override { return linksStarted_; }
    void stopBuses() override;
    void stopSocketManager() override;
    void stopAllSubsystems() override;
    void closeFrame() override;
    void saveSurveyStore() override;

private:
    void showAbout();
    // One PingEnable 0 to a sonar subsystem; whether the commandBus took it.
    bool postPingOffTo(uint8_t subsystem);
    // The facade's wake: SonarIF::sendAsked on the user-interface thread, soon (from any thread).
    void wakeSonarSend();
    // Once a second: reports on stdout when a playback ends or fails, and when the recording
    // fails (a full disk, a missing folder), with the recorder's text.
    void reportPlayback();
    void reportRecording();
    void onTerminationSignal();
    void closeDisplays();
    // The frame's bathymetry display rows make the displays themselves, and their commands
    // toggle them.
    // "RecordAtStart" in "Storage": an unattended run records from start-up, through the
    // Disk page's Record once the page exists.
    void recordAtStart();
    std::string systemTypeFile() const;
    SonarIFDeps sonarDeps();
    DataProcessorServices displayProcessing();
    AlarmNeighbours alarmNeighbours();
    // How the program knows a ping's depth: the readouts, the status line and the alarm alike.
    DepthRule programDepthRule() const;
    PageServices pageServices();
    topside::TopsideLinksDeps topsideLinksDeps();
    topside::TopsideHandlerDeps topsideHandlerDeps();
    // What the companion links greet each new connection with.
    links::SurveyFolderTexts surveyFolder();

    Options options_;

    // The TCP ports this program listens on: every listener enters itself, and no client
    // link of this program connects to one of them. Made first, gone last.
    net::OwnListeners ownListeners_;

    // The application object with the settings profile, the program clock and time.
    COkarn2App app_;
    // The engine's status records the main window's bathymetry windows read; they outlive
    // the buses whose pre-processing fills them.
    EngineStatusRecords engineStatus_;
    ProgramClock clock_;
    TimeSyncSettings timeSyncSettings_;
    TimeSync timeSync_{clock_, [this] { return timeSyncSettings_.source(); }};
    // The main frame's option flags the sonar facade reads.
    MainFrameFlags frameFlags_{app_};

    // Configuration management over the subsystem table; every subsystem below registers
    // itself in the table right after it is made and leaves it before it goes.
    config::SubsystemTable table_;
    config::ConfigurationManager configuration_{app_, table_};

    // The survey/team edition's surveys and teams, loaded by its start (empty on every other
    // system type): the active survey gives the record folder, the side-scan ranges, the pages'
    // range units, the waterfalls' palette and what the companion links announce. Its start-up
    // dialogs run in runNerrinSurveyStart.
    SurveyTeamStore surveys_{app_};

    // The settings stores.
    GeneralSettings general_{app_, &timeSync_, &timeSyncSettings_};
    config::SubsystemRegistration generalEntry_{table_, config::SubsystemId::GeneralSettings, general_};
    BathyBinningSettings binning_{app_};
    config::SubsystemRegistration binningEntry_{table_, config::SubsystemId::BathyBinningSettings, binning_};
    StorageIF storage_{app_};
    config::SubsystemRegistration storageEntry_{table_, config::SubsystemId::StorageIF, storage_};
    DisplaySettings displaySettings_{app_, general_};
    config::SubsystemRegistration displaySettingsEntry_{table_, config::SubsystemId::DisplaySettings, displaySettings_};
    DisplayDataQueues displayQueues_;

    // The bathymetry state: the engine's processing parameters, the array records and section
    // "Bathymetric". The sonar facade, navigation, display processing, recording and playback
    // read it, so it goes before them; the facade's vehicle update reads it with display
    // channel 0.
    BathyProcessingState bathyState_{app_, binning_};
    config::SubsystemRegistration bathyStateEntry_{table_, config::SubsystemId::BathyProcessingState, bathyState_};
    ProgramVehicleState vehicleState_{displaySettings_, bathyState_};

    // The buses, the socket manager and the sonar links.
    NetworkManager network_{app_, clock_, timeSync_};
    config::SubsystemRegistration networkEntry_{table_, config::SubsystemId::NetworkManager, network_};
    PingCounter pings_;
    BusObservation pingsOnInput_{network_.sonarInputBus(), pings_};

    // Where the COM ports live, then the system information store with the system-type check,
    // and the navigation input.
    SerialDeviceSettings serialDevices_{app_};
    config::SubsystemRegistration serialDevicesEntry_{table_, config::SubsystemId::SerialDevices, serialDevices_};
    ProgramSystemInfo systemInfo_{app_, network_, storage_, [this] { return systemTypeFile(); }};
    config::SubsystemRegistration systemInfoEntry_{table_, config::SubsystemId::SystemInfoStore, systemInfo_};
    ProgramNavigation navigation_{app_,   general_, storage_, clock_, timeSync_, network_.sonarInputBus(),
                                  [this] { return int{bathyState_.getProcessingBlock().PortArrayElements}; }};
    config::SubsystemRegistration navigationEntry_{table_, config::SubsystemId::NavigationInput, navigation_};

    // The sensor inputs beside the navigation ports, each posting for the navigation merge.
    // Network: the survey system's sentences (every model) and the multicast sensors (the
    // models that have them; the table runs them only there). Serial: the cable-counter, KP
    // and USBL readers and the tow-link modem monitor run from program start, before any
    // settings are read, and retry their ports until the loaded port numbers are in place.
    // Then the serial output of depth, altitude and heading, and the remote serial bridges on
    // the sonarInputBus.
    TarvikMessageReceiver surveyReceiver_{app_.profile(), network_.sonarInputBus()};
    config::SubsystemRegistration surveyReceiverEntry_{table_, config::SubsystemId::TarvikMessageReceiver, surveyReceiver_};
    TarvikMessageNav surveyNavigation_{surveyReceiver_, network_.sonarInputBus(), clock_};
    config::SubsystemRegistration surveyNavigationEntry_{table_, config::SubsystemId::TarvikMessageNav, surveyNavigation_};
    VKRNivoletMulticastReceiver multicastSensors_{app_.profile(), network_.sonarInputBus(), clock_};
    config::SubsystemRegistration multicastSensorsEntry_{table_, config::SubsystemId::VKRNivoletMulticastReceiver, multicastSensors_};
    TermiosSerialPortOpener serialPorts_;
    CableCounterSerialReader cableCounter_{{general_, network_.sonarInputBus(), clock_, serialPorts_}};
    config::SubsystemRegistration cableCounterEntry_{table_, config::SubsystemId::CableCounterSerialReader, cableCounter_};
    KPSerialReader kpReader_{{general_, network_.sonarInputBus(), clock_, serialPorts_}};
    config::SubsystemRegistration kpReaderEntry_{table_, config::SubsystemId::KPSerialReader, kpReader_};
    USBLSerialReader usblReader_{{general_, network_.commandBus(), clock_, serialPorts_}};
    config::SubsystemRegistration usblReaderEntry_{table_, config::SubsystemId::USBLSerialReader, usblReader_};
    ModemConsoleMonitor modemMonitor_{general_, serialPorts_};
    config::SubsystemRegistration modemMonitorEntry_{table_, config::SubsystemId::ModemConsoleMonitor, modemMonitor_};
    SerialOutput serialOutput_{app_.profile(), serialPorts_};
    config::SubsystemRegistration serialOutputEntry_{table_, config::SubsystemId::SerialOutput, serialOutput_};
    ProgramSerialOutputs serialOutputLink_{serialOutput_};
    NetworkSonarSerialPath sonarSerialPath_{network_, clock_};
    RemoteSerial remoteSerial_{app_.profile(), network_.sonarInputBus(), sonarSerialPath_, serialPorts_};
    config::SubsystemRegistration remoteSerialEntry_{table_, config::SubsystemId::RemoteSerial, remoteSerial_};

    // The sonar facade on the commandBus: a change asks it for a send (wakeSonarSend), and its
    // heartbeat runs on sonarTimer_. The facade alone posts on the raw command sink; every
    // other command of the program goes through its ordered door (commandsAfterChanges).
    NetworkSonarCommands sonarCommands_{network_};
    SonarIF sonar_{sonarDeps()};
    // The sonar configuration dialogs' access: the facade with the command link, the live
    // system information and single commands.
    SonarOptionsOfProgram sonarOptions_{sonar_, network_, systemInfo_.store()};
    config::SubsystemRegistration sonarEntry_{table_, config::SubsystemId::SonarIF, sonar_};
    SonarAuvTargets auvTargets_{sonar_, bathyState_};  // the AUV options' view of the facade
    // The multi-pulse calibration beside the sonar controller on the commandBus replies; its
    // commands reach the sonar after the changes made before them (a frequency switched on
    // before the calibration of it, the ping-off before "calibration done").
    MultiPulseController multiPulse_{network_.commandBus(), sonar_.commandsAfterChanges(), app_};

    // Recording with its own-format start records, its XTF and SEG-Y writers and the route of
    // what the display processing marks for XTF (made before the recorder that calls them),
    // and playback of own-format and SEG-Y files.
    ProgramRecordingContext recordingContext_{app_, sonar_, general_};
    OwnStartRecordSource startRecords_{&systemInfo_.records(), &navigation_.settings(), &bathyState_};
    ProgramXtfNeighbours xtfNeighbours_{app_, systemInfo_.store(), general_};
    XtfWriter xtfWriter_{xtfNeighbours_};
    XtfRoute xtfRoute_{xtfNeighbours_};
    SegyTraceWriter segyWriter_;
    StorageDataProcessor recorder_{storage_, network_.displayBus(), recordingContext_,
                                   RecorderOptions{.queueBytes = options_.recorderQueueBytes,
                                                   .writeGate = options_.recordWriteGate}};
    PlaybackProcessor playback_{storage_, network_.sonarInputBus(),
                                PlaybackProcessor::Neighbours{.systemInfo = &systemInfo_.records(),
                                                              .bathy = &bathyState_,
                                                              .navigation = &navigation_.settings(),
                                                              .recorderRoom = [this] { return recorder_.playbackRoom(); }}};
    BusObservation playbackOnDisplay_{network_.displayBus(), playback_};
    // The navigation text files, fed by the display processing; its writer starts with the
    // last start-up steps.
    NavFileRecorder navFileRecorder_{app_.profile(), [this] { return clock_.getProgramTime(); }};
    config::SubsystemRegistration navFileRecorderEntry_{table_, config::SubsystemId::NavFileRecorder, navFileRecorder_};

    // The hard-copy outputs the display processing feeds: the chart printer ("Print0") with its
    // print worker, and JPEG image capture ("ImageCapture0".."ImageCapture5") with its worker.
    PrinterSettings printer_{app_, displaySettings_, general_, tcpPrinterLinks(ownListeners_)};
    config::SubsystemRegistration printerEntry_{table_, config::SubsystemId::PrinterSettings, printer_};
    ImageCaptureSettings capture_{app_, displaySettings_, general_, clock_};
    config::SubsystemRegistration captureEntry_{table_, config::SubsystemId::ImageCaptureSettings, capture_};

    // Display processing: the sonarInputBus stream into the display data queues and the
    // displayBus, where it marks the pairs and traces the XTF kinds take.
    // It bins the engine's sounding pairs with the one kernel that lives as long as it. The
    // coverage mapper link, and the coverage records the display processing hands it, come
    // before it.
    links::CoverageFeed coverageFeed_{app_, general_};
    CompanionLinkSubsystem coverageFeedSteps_{coverageFeed_};
    config::SubsystemRegistration coverageFeedEntry_{table_, config::SubsystemId::CoverageFeed, coverageFeedSteps_};
    CoverageRecordFeed coverageRecords_{app_, general_, systemInfo_.store(),
                                        [this] { return navigation_.settings().getSettings(); },
                                        [this](SonarMessagePtr m) { coverageFeed_.enqueue(std::move(m)); }};
    BathyBinning binner_{binning_};
    OkarnDisplaysDataProcessor displayProcessor_{displayProcessing()};

    // The bathymetry engine link: the bathymetry state's first start makes its threads and
    // bus observers, its stop deletes them; they leave the buses before the buses go.
    // Start-up holds the engine's start until its windows are shown, so the engine's window
    // opens in front of them.
    CompanionEngineLauncher companionEngine_;
    HeldEngineLauncher engineStart_{options_.engineLauncher ? *options_.engineLauncher
                                                            : static_cast<EngineLauncher&>(companionEngine_)};
    BathyEngineLink bathyLink_{BathyLinkServices{
        bathyState_, app_, network_, sonar_, displaySettings_, binning_, general_, storage_, clock_, engineStart_, 5000,
        &ownListeners_}};

    // The nadir gap filler on the displayBus: synthetic side-scan pings under the towfish
    // from the engine's soundings, joined to the bus by its start step.
    GapFiller gapFiller_{app_, network_.displayBus(), &bathyState_};
    config::SubsystemRegistration gapFillerEntry_{table_, config::SubsystemId::GapFiller, gapFiller_};

    // Multi-ping rate control of the sub-bottom profilers on the displayBus; the rate goes to
    // the sonar through the facade, sent on the user-interface thread.
    SonarIFMultiping multipingSonar_{sonar_};
    MultipingSettings multiping_{app_, network_.displayBus(), multipingSonar_, general_};
    config::SubsystemRegistration multipingEntry_{table_, config::SubsystemId::MultipingSettings, multiping_};

    // The alarms: the processor on the displayBus with the ping statistics, the alarm settings
    // ("Status") and the beeper, sounding through the sound device. The monitor leaves the
    // displayBus when it goes, before the bus does.
    platform::SoundDeviceToneSink alarmTones_;
    StatusMonitor statusMonitor_{alarmNeighbours()};
    config::SubsystemRegistration statusMonitorEntry_{table_, config::SubsystemId::StatusMonitor, statusMonitor_};
    config::SubsystemRegistration alerterEntry_{table_, config::SubsystemId::Alerter, statusMonitor_.alerterSteps()};

    // The companion links.
    links::TargetLink targetLink_{app_, general_};
    CompanionLinkSubsystem targetLinkSteps_{targetLink_};
    config::SubsystemRegistration targetLinkEntry_{table_, config::SubsystemId::TargetLink, targetLinkSteps_};

    // The control bar's pages: the Disk page as the transmit pages and the main frame's
    // commands reach it, the chart-printer switch of Turn Transmit On, the choosers the pages
    // open, and the factory the displays window makes its pages with.
    DiskPageLink diskPage_;
    PrinterSwitch printerSwitch_{displaySettings_};
    // The channel the chart printer prints, in the switch while it exists.
    PrintedChannel printedChannel_{printer_, printerSwitch_};
    ui::QtModalRunner modalRunner_;
    // The program's modal runner: the options' one (a test's script), else the dialogs' loops.
    ui::ModalRunner& modalRunner() { return options_.modalRunner ? *options_.modalRunner : modalRunner_; }
    ui::FolderDialogChooser fileChooser_{modalRunner()};
    ProgramPageFactory pageFactory_{pageServices()};
    // The link to the towfish's diagnostic interface, on the DiagnosticIO connection.
    links::DiagInterface diagInterface_{general_, [this] { return network_.getSettings().diagnosticIO; }};
    config::SubsystemRegistration diagInterfaceEntry_{table_, config::SubsystemId::DiagInterface, diagInterface_};

    // What the topside peers ask of the program: the standard links' requests (validated, then
    // handled against the sonar facade, recording, the settings and the bathymetry state), the
    // remote topside's on link 0 of the embedded models, and the sub-bottom interface's. The
    // multi-ping "Algorithm" is the multi-ping settings' one; the bathymetry parameters are the
    // bathymetry state's.
    MultipingAlgorithmOfSettings multipingAlgorithm_{multiping_};
    ProgramTopsideBathymetry topsideBathymetry_{bathyState_, &ownListeners_.refusals()};
    EmbeddedDisplayOfStore embeddedDisplay_{displaySettings_};
    topside::TopsideCommandDispatch topsideRequests_{topsideHandlerDeps()};
    topside::EmbeddedTopsideCommands embeddedRequests_{topsideHandlerDeps()};
    topside::SubBottomInterfaceCommands subBottomRequests_{topsideHandlerDeps()};

    // The topside links to peer programs, fed from the commandBus and the displayBus (after the
    // recorder, which sees the bus messages first).
    topside::TopsideLinks topsideLinks_{topsideLinksDeps()};
    config::SubsystemRegistration topsideLinksEntry_{table_, config::SubsystemId::TopsideProcessors, topsideLinks_};
    // The ports they serve, said on stdout as they open.
    TopsidePortsReport topsidePorts_{topsideLinks_};

    // The pane layout the displays window's frames and the main frame share; it outlives both.
    PaneLayoutState paneLayout_;
    // The windows, made by the start-up steps that name them; the displays window goes before
    // the frame whose client area it fills.
    std::unique_ptr<ui::FileChooser> ownChooser_;
    ui::FileChooser* chooser_ = nullptr;
    // The sonar health evaluation with its windows; it outlives the frame's last update.
    std::unique_ptr<SonarHealthWindows> health_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<ProgramFrontEnd> frontEnd_;
    std::unique_ptr<DisplayWindowAssembly> displays_;
    std::unique_ptr<AssemblyDisplayWindow> framedDisplays_;
    WaterfallLineCounts waterfallLinesAtClose_;

    QTimer clockTimer_;
    // The sonar facade's heartbeat, from the start of the subsystems to their stop.
    QTimer sonarTimer_;
    int32_t reportedPlaybackState_ = 5;  // live
    bool recordingAtExit_ = false;
    int32_t reportedRecordState_ = StorageStatus::kRecordStopped;
    std::vector<uint8_t> pingOffPending_;  // subsystems whose ping-off the commandBus did not take
    QSocketNotifier* signalNotifier_ = nullptr;
    bool terminationSeen_ = false;  // a termination signal arrived during start-up
    bool linksStarted_ = false;     // start-up started the buses and the sonar links
    bool exitWaiting_ = false;      // the exit waits for the modal loops it ended to return
    startup::ShutdownSequence shutdown_;
    std::unique_ptr<startup::ApplicationStartup> startup_;
    std::function<void(int64_t ms)> networkChangeWait_;
};

}  // namespace qv
