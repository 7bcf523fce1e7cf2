#include "core/startup/ApplicationStartup.h"

#include <sys/stat.h>

#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/clock/ProgramClock.h"
#include "core/startup/StartupFiles.h"
#include "core/startup/StartupHost.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"

namespace qv::startup {

namespace {

bool fileExists(const std::string& windowsPath) {
    struct stat st {};
    return !windowsPath.empty() && ::stat(platform::toNativePath(windowsPath).c_str(), &st) == 0;
}

}  // namespace

StartupOutcome ApplicationStartup::exitWith(const std::string& caption, const std::string& text, int code) {
    // In the program this does not return; a test's recording service does.
    platform::MessageBoxService::instance().fatalExit(caption, text, code);
    return {StartupResult::Exit, code};
}

StartupOutcome ApplicationStartup::run(const CommandLine& commandLine) {
    // Initial values, then the screen.
    app_.resetToInitialValues();
    ScreenSize screen = host_.primaryScreenSize();
    app_.screenWidth = screen.width;
    app_.screenHeight = screen.height;

    clock_.selectClockSource(0);
    clock_.resyncProgramClock();
    host_.startClockTimer();

    baseFolder_ = readBaseFolder(app_.profile(), startupFile_);
    const SystemType type = systemTypeFromNumber(readSystemType(baseFolder_));

    AdmissionDecision admission = admitSystemType(type);
    if (!admission.admitted) {
        return exitWith(std::string(admission.caption), std::string(admission.text), admission.exitCode);
    }
    app_.systemType = admission.systemType;  // a replaced type runs as its replacement
    const SystemTypeRow& row = systemTypeRow(admission.systemType);
    if (platform::PresenceRegistry::isHeld(row.title)) return {StartupResult::QuietEnd, 0};
    // Asked between the steps: a long start-up (large settings files) ends promptly on a
    // termination signal, as the running program would, before buses and links start.
    const StartupOutcome terminated{StartupResult::Terminated, 0};
    if (host_.terminationRequested()) return terminated;

    // No socket or OLE library to initialise here: sockets are the system's own.
    host_.createMainFrame();
    app_.applySystemTypeRow(row, baseFolder_);
    if (row.traits.surveyEdition) {
        NerrinSurvey survey;
        NerrinStart start = host_.runNerrinSurveyStart(survey);
        if (start == NerrinStart::Cancelled) return {StartupResult::Exit, 0};  // no box: the operator chose it
        if (start == NerrinStart::NoSurvey) return exitWith("Survey Error", "No Current Survey", kNoSurveyExitCode);
        if (start == NerrinStart::Ended) return {StartupResult::Exit, survey.exitCode};  // its box was shown
        if (!host_.loadMainFrame(row)) return exitWith("Resource Error", "Can't Load Resources", kResourceErrorExitCode);
        baseFolder_ = survey.folder;
        app_.applySystemTypeRow(row, baseFolder_);
        std::string title = app_.modelTitle();
        if (!survey.surveyName.empty()) title += "  " + survey.teamName + "   -   " + survey.surveyName + " ";
        app_.setModelTitle(title, false);
        host_.setMainFrameTitle(title);
        host_.resetMainFrameLayout(1);
    } else {
        if (!host_.loadMainFrame(row)) return exitWith("Resource Error", "Can't Load Resources", kResourceErrorExitCode);
        if (!row.modelTitle.empty()) host_.setMainFrameTitle(std::string(row.modelTitle));
    }

    std::string title = host_.mainFrameTitle();
    app_.setSystemTitle(title);
    host_.setMainFrameTitle(title);
    // The window now carries its title: claim it, so that a copy started at the same moment
    // finds it. Failing to claim means a window with this exact title exists already.
    titleClaim_ = platform::PresenceRegistry::hold(title);
    if (!titleClaim_.held()) return {StartupResult::QuietEnd, 0};

    if (host_.terminationRequested()) return terminated;
    if (app_.auvType != 0) host_.readAuvStartupOptions();
    app_.setProfileName(host_.currentConfigurationFile());

    std::string lastUsed = app_.lastUsedFile();
    if (!fileExists(lastUsed)) {
        host_.loadConfigurationDialog();
    } else {
        // The configuration in force is the last-used file: the layout and "Save Settings"
        // start from it.
        host_.setCurrentConfigurationFile(lastUsed);
        host_.loadConfigurationFile(lastUsed);
        app_.setProfileName(lastUsed);
    }
    if (host_.terminationRequested()) return terminated;
    host_.startAllSubsystems();
    host_.mapDisplayChannels(row.channelMap);
    if (host_.terminationRequested()) return terminated;

    host_.showMainFrameMaximised();
    if (!host_.createDisplayWindow()) return {StartupResult::QuietEnd, 0};
    host_.restoreWindowLayout();
    host_.relayoutMainFrame();
    if (host_.terminationRequested()) return terminated;

    // Buses and links last: nothing the loading and starting above posted is taken.
    if (!host_.createSonarLinks()) {
        return exitWith("Network Settings", "The message buses could not be started: see [Messages] ProcessorQueueSize.",
                        kBusErrorExitCode);
    }
    app_.startingUp = 0;
    for (auto& flag : app_.closeRequest) flag = 0;

    if (commandLine.action == CommandLine::Action::Minimised) {
        host_.showMainFrameMinimised();
        startedMinimised_ = true;
    } else if (commandLine.action == CommandLine::Action::Playback) {
        playbackStarted_ = host_.startPlayback(commandLine.playback);
    }
    if (row.windowState != WindowState::None) host_.applyWindowState(row.windowState, startedMinimised_);
    if (app_.auvType != 0) host_.sendAuvStartPings();
    host_.startNavFileRecorder();
    host_.restoreFloatingReadouts();
    return {StartupResult::Run, 0};
}

}  // namespace qv::startup
