#pragma once
// What start-up asks of the subsystems around it, one call per step, in the order the
// sequence makes them. The program's wiring implements it over the main frame, the
// configuration management, the display window, the network manager and the recorders;
// tests implement it with a recorder of the calls.

#include <span>
#include <string>
#include <string_view>

#include "core/app/SystemTypeTable.h"
#include "core/startup/CommandLine.h"

namespace qv::startup {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

enum class NerrinStart {
    Ready,      // a team and an active survey exist
    Cancelled,  // the operator ended the program from a start-up dialog (exit code 0)
    NoSurvey,   // no active survey after the start dialog
    Ended,      // the survey store ended the program with its own box and exit code
};

struct NerrinSurvey {
    std::string folder;      // the active survey's folder: the base folder from now on
    std::string teamName;
    std::string surveyName;  // empty: the title stays as it is
    int exitCode = 0;        // Ended: the code the program ended with
};

class StartupHost {
public:
    virtual ~StartupHost() = default;

    virtual ScreenSize primaryScreenSize() = 0;
    // The one-second clock timer on the user-interface thread, for the life of the program.
    virtual void startClockTimer() = 0;
    virtual void createMainFrame() = 0;
    // Loads the frame's menu, icon and title for the row; false when that fails.
    virtual bool loadMainFrame(const SystemTypeRow& row) = 0;
    virtual void setMainFrameTitle(const std::string& title) = 0;
    virtual std::string mainFrameTitle() = 0;
    // Survey start of the Nerrin edition: survey/team store, new-team and start dialogs.
    virtual NerrinStart runNerrinSurveyStart(NerrinSurvey& survey) = 0;
    // The main frame's layout reset (1: made by start-up).
    virtual void resetMainFrameLayout(int mode) = 0;
    virtual void readAuvStartupOptions() = 0;
    // Configuration management: the settings file in force, the operator's choice of one
    // (loading the defaults when cancelled), and loading one file through every loader.
    virtual std::string currentConfigurationFile() = 0;
    // The configuration in force becomes `path` (start-up's last-used file).
    virtual void setCurrentConfigurationFile(const std::string& path) = 0;
    virtual void loadConfigurationDialog() = 0;
    virtual void loadConfigurationFile(const std::string& windowsPath) = 0;
    virtual void startAllSubsystems() = 0;
    virtual void mapDisplayChannels(std::span<const ChannelMapEntry> map) = 0;
    virtual void showMainFrameMaximised() = 0;
    // False when the display window cannot be made (it reports that itself).
    virtual bool createDisplayWindow() = 0;
    virtual void restoreWindowLayout() = 0;
    // Moves the frame by one pixel and back so that every pane lays itself out once.
    virtual void relayoutMainFrame() = 0;
    // Starts the three buses and creates the sonar links; nothing posted earlier is taken.
    // False when the message buses could not be started: start-up ends with an error.
    virtual bool createSonarLinks() = 0;
    virtual void showMainFrameMinimised() = 0;
    // Starts playing the file through the display window's disk page; false when there is
    // no display window or no disk page to do it.
    virtual bool startPlayback(const PlaybackRequest& request) = 0;
    virtual void applyWindowState(WindowState state, bool startedMinimised) = 0;
    virtual void sendAuvStartPings() = 0;
    virtual void startNavFileRecorder() = 0;
    virtual void restoreFloatingReadouts() = 0;
    // A termination signal (SIGTERM, SIGINT) arrived while start-up runs: start-up ends at its
    // next step instead of bringing the program up first.
    virtual bool terminationRequested() { return false; }
};

}  // namespace qv::startup
