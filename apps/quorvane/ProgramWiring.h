#pragma once
// The program's wiring: the start-up steps and the exit steps over the subsystems that exist,
// the one-second clock timer and the termination signals on the user-interface thread. The
// displays window fills the main frame; its 100 ms tick drives the views and the sonar facade.
//
// Configuration management loads, saves, starts and stops the subsystems through its table,
// which this wiring fills with the program's own objects (display processing, the recorder,
// the sonar facade). Subsystems that have not joined the program yet are named at the step
// that will call them (the main window's menus and bars, the AUV start pings).
// It stops what it started; the network manager itself outlives it.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

#include "core/bus/MessageObserver.h"
#include "core/startup/ApplicationStartup.h"
#include "core/startup/ShutdownSequence.h"
#include "core/startup/StartupHost.h"

class QSocketNotifier;

namespace qv {

class COkarn2App;
class DisplayWindowAssembly;
class ProgramFrontEnd;
class InterimMainFrame;
class NetworkManager;
class OwnStartRecordWriter;
class PlaybackProcessor;
class NetworkCommandSink;
class ProgramNavigation;
class ProgramSystemInfo;
class SonarIF;
class SonarAuvTargets;
class StorageDataProcessor;

// Counts the sonar data that reaches the sonarInputBus, for the program's closing report.
class PingCounter final : public MessageObserver {
public:
    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    uint64_t pings() const { return pings_.load(); }
    uint64_t messages() const { return messages_.load(); }

private:
    std::atomic<uint64_t> pings_{0};
    std::atomic<uint64_t> messages_{0};
};

class ProgramWiring final : public QObject, public startup::StartupHost, public startup::ShutdownSteps {
    Q_OBJECT
public:
    // The network manager owns the three buses and the sonar links.
    ProgramWiring(COkarn2App& app, NetworkManager& network);
    ~ProgramWiring() override;

    // Runs start-up; Run means: enter the event loop.
    startup::StartupOutcome start(const startup::CommandLine& commandLine);
    // The exit sequence (once).
    void exit(startup::ExitKind kind);

    InterimMainFrame* mainFrame() const { return frame_.get(); }
    // The displays window with its frames, views and document, once start-up made it.
    DisplayWindowAssembly* displays() const { return displays_.get(); }
    NetworkManager& network() { return network_; }
    const PingCounter& pingCounter() const { return pings_; }
    // What the waterfalls hold (see DisplayWindowAssembly::waterfallLines), kept when the
    // displays window closes, for the closing report.
    int64_t waterfallLines() const;
    SonarIF* sonar() const { return sonar_.get(); }
    ProgramSystemInfo* systemInfo() const { return systemInfo_.get(); }
    ProgramNavigation* navigation() const { return navigation_.get(); }
    bool exited() const { return shutdown_.ran(); }
    void setShutdownWait(startup::ShutdownSequence::Wait wait);

    // StartupHost.
    startup::ScreenSize primaryScreenSize() override;
    void startClockTimer() override;
    void createMainFrame() override;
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
    void createSonarLinks() override;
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
    void stopRecordingAndPlayback() override;
    void stopBuses() override;
    void stopSocketManager() override;
    void stopAllSubsystems() override;
    void closeFrame() override;

private:
    void showAbout();
    // Once a second: reports on stdout when a playback ends or fails.
    void reportPlayback();
    void onTerminationSignal();
    void closeDisplays();
    void startRecorder();
    void startDisplayProcessing();
    void startSonarIF();
    void recordAtStart();
    // Once: the program's own subsystem objects, and every subsystem's callees in the table
    // configuration management runs, before the first settings are loaded.
    void wireSubsystems();

    COkarn2App& app_;
    NetworkManager& network_;
    PingCounter pings_;
    // The system information store with the system-type check, and the navigation input:
    // made before, and gone after, everything below that reads them.
    std::unique_ptr<ProgramSystemInfo> systemInfo_;
    std::unique_ptr<ProgramNavigation> navigation_;
    std::unique_ptr<PlaybackProcessor> playback_;  // observes the displayBus
    // The recorder on the displayBus and its own-format start records.
    std::unique_ptr<OwnStartRecordWriter> startRecords_;
    std::unique_ptr<StorageDataProcessor> recorder_;
    // The sonar facade on the commandBus, applied on every clock tick.
    std::unique_ptr<NetworkCommandSink> sonarCommands_;
    std::unique_ptr<SonarIF> sonar_;
    std::unique_ptr<SonarAuvTargets> auvTargets_;  // the AUV options' view of sonar_
    bool subsystemsWired_ = false;
    bool subsystemsStarted_ = false;
    std::unique_ptr<InterimMainFrame> frame_;
    // Goes before the frame: it takes its window (the frame's client area) down itself.
    std::unique_ptr<DisplayWindowAssembly> displays_;
    int64_t waterfallLinesAtClose_ = 0;
    // The windows as configuration management sees them.
    std::unique_ptr<ProgramFrontEnd> frontEnd_;
    QTimer clockTimer_;
    int32_t reportedPlaybackState_ = 5;  // live
    QSocketNotifier* signalNotifier_ = nullptr;
    startup::ShutdownSequence shutdown_;
    std::unique_ptr<startup::ApplicationStartup> startup_;
};

}  // namespace qv
