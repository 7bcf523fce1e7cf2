/*
 * Runs the start-up sequence against a host that opens no windows or links but logs its steps by
 * name, then checks that log, the outcome, the application object and the recorded message boxes.
 * A test steers the sequence through the answers it presets in the host, such as a frame that
 * fails to load or a termination signal after a given step. The system type normally comes from a
 * file that the fixture writes just before the run. A start-up object that got through holds its
 * window title in a process-wide registry until it is destroyed, which is what the tests with two
 * copies rely on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "core/startup/ApplicationStartup.h"
#include "core/startup/StartupHost.h"
#include "platform/PresenceRegistry.h"
#include "tests/core/startup/StartupFixture.h"

namespace qv::startup {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records every call and checks what the application object holds at the moments the
// sequence promises something about it.
class RecordingHost final : public StartupHost {
public:
    // The host keeps a reference so that it can look at the application in the middle of the
    // sequence. The application must therefore outlive it.
    explicit RecordingHost(COkarn2App& app) : app_(app) {}

    // Step names in the order they ran. The title and configuration accessors and the termination
    // query add nothing here, so the exact lists in the tests leave them out.
    std::vector<std::string> calls;
    // The preset answers default to success, so a test changes only the one it is about.
    bool frameLoads = true;
    bool displayWindowMade = true;
    bool busesStart = true;
    std::string terminateAfter;  // a termination signal arrives once this step ran
    bool called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
    bool playbackPossible = true;
    NerrinStart nerrin = NerrinStart::Ready;
    NerrinSurvey survey;
    std::string title;
    std::string configuration;
    std::vector<std::string> loaded;
    PlaybackRequest playback;
    // Sampled while the links are being made, because the application's flag is back to 0 by the
    // end of the run and could not be checked then.
    bool startingUpWhenLinksMade = false;
    WindowState windowState = WindowState::None;

    // The comma operator logs the step first and then yields the size.
    ScreenSize primaryScreenSize() override { return call("screen"), ScreenSize{1920, 1080}; }
    void startClockTimer() override { call("timer"); }
    void createMainFrame() override { call("createFrame"); }
    bool loadMainFrame(const SystemTypeRow& row) override {
        call("loadFrame");
        // Takes the title from the row's frame resource, so the host starts with a title that
        // belongs to the system type in use.
        title = std::string(frameResourceTitle(row.frameResource));
        return frameLoads;
    }
    void setMainFrameTitle(const std::string& t) override { title = t; }
    std::string mainFrameTitle() override { return title; }
    NerrinStart runNerrinSurveyStart(NerrinSurvey& s) override {
        call("nerrinStart");
        // The record is handed over whatever the result is, because a start that ends early still
        // passes its exit code in it.
        s = survey;
        return nerrin;
    }
    // The mode becomes part of the name, so a reset with mode 1 is logged as layoutReset1.
    void resetMainFrameLayout(int mode) override { call("layoutReset" + std::to_string(mode)); }
    void readAuvStartupOptions() override { call("auvOptions"); }
    std::string currentConfigurationFile() override { return configuration; }
    void setCurrentConfigurationFile(const std::string& path) override { configuration = path; }
    void loadConfigurationDialog() override { call("loadDialog"); }
    void loadConfigurationFile(const std::string& path) override {
        call("loadFile");
        // Paths are kept apart from the step name, so a test can check the order of steps without
        // knowing which file was loaded.
        loaded.push_back(path);
    }
    void startAllSubsystems() override { call("startSubsystems"); }
    void mapDisplayChannels(std::span<const ChannelMapEntry>) override { call("mapChannels"); }
    void showMainFrameMaximised() override { call("showMaximised"); }
    bool createDisplayWindow() override { return call("displayWindow"), displayWindowMade; }
    void restoreWindowLayout() override { call("restoreLayout"); }
    void relayoutMainFrame() override { call("relayout"); }
    // Becomes true once the named step is in the log and stays true from then on. The step itself
    // always completes first. A log left over from an earlier run would trigger it at once, so
    // calls has to be cleared between runs.
    bool terminationRequested() override { return !terminateAfter.empty() && called(terminateAfter); }
    bool createSonarLinks() override {
        call("createLinks");
        startingUpWhenLinksMade = app_.startingUp != 0;
        return busesStart;
    }
    void showMainFrameMinimised() override { call("showMinimised"); }
    bool startPlayback(const PlaybackRequest& request) override {
        call("playback");
        playback = request;
        return playbackPossible;
    }
    void applyWindowState(WindowState state, bool) override {
        call("windowState");
        windowState = state;
    }
    void sendAuvStartPings() override { call("auvPings"); }
    void startNavFileRecorder() override { call("navFile"); }
    void restoreFloatingReadouts() override { call("readouts"); }

private:
    void call(std::string name) { calls.push_back(std::move(name)); }
    COkarn2App& app_;
};

class ApplicationStartupTest : public test::StartupFolderTest {
protected:
    // An empty text writes nothing and leaves any type file already in the folder. The previous
    // start-up object is destroyed by the assignment, before the new one runs, so a title it held
    // is free again by then.
    StartupOutcome start(const std::string& systemTypeText, const CommandLine& line = {}) {
        if (!systemTypeText.empty()) tmp.write("systemType.ncf", systemTypeText);
        startup = std::make_unique<ApplicationStartup>(app, clock, host);
        return startup->run(line);
    }
    // The service is shared by the whole process, so a test that starts several times clears its
    // records before counting boxes.
    std::vector<platform::MessageBoxRecord> boxes() const {
        return platform::MessageBoxService::instance().records();
    }

    // The order of declaration matters: the host refers to the application, and startup, declared
    // last, is destroyed first while everything it was given still exists.
    COkarn2App app;
    ProgramClock clock;
    RecordingHost host{app};
    std::unique_ptr<ApplicationStartup> startup;
};

TEST_F(ApplicationStartupTest, StepsRunInOrderWithBusesAndLinksAfterTheWindows) {
    StartupOutcome outcome = start("14");
    ASSERT_EQ(outcome.result, StartupResult::Run);
    // The exact list also shows what a type 14 start leaves out: no layout reset, no AUV steps, no
    // playback and no minimising.
    EXPECT_THAT(host.calls,
                ElementsAre("screen", "timer", "createFrame", "loadFrame", "loadDialog", "startSubsystems",
                            "mapChannels", "showMaximised", "displayWindow", "restoreLayout", "relayout",
                            "createLinks", "navFile", "readouts"));
    EXPECT_TRUE(host.startingUpWhenLinksMade);
    // The flag was still set when the links were made and is cleared only later in the run.
    EXPECT_EQ(app.startingUp, 0);
    EXPECT_EQ(app.systemType, SystemType{14});
    EXPECT_EQ(app.screenWidth, 1920);
    EXPECT_EQ(app.systemTitle(), "Pelworth  Quorvane - Dashel-M  Dual Frequency Side-Scan");
    // With no base folder configured, the path stays relative to the current folder. Both file
    // names carry the name of the system family, Dashel for type 14.
    EXPECT_EQ(app.lastUsedFile(), ".\\QuorvaneLastDashel.Okg");
    EXPECT_EQ(app.defaultsFile(), ".\\QuorvaneDefaultsDashel.Okg");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ApplicationStartupTest, RefusedTypesEndWithTheirBoxAndExitCode) {
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"-1", "Unknown Quorvane Type\nType Not Supported"},
        {"200", "Unknown Quorvane Type\nType Not Supported"},
        {"60", "Unknown Quorvane Type\nType Not Supported"},
        {"2", "Discontinued Quorvane Type\nSystem Not Supported"},
        {"6", "Unimplemented Quorvane Type\nType Not Supported"},
        {"8", "Illegal Quorvane Type\nType Not Supported"},
    };
    for (const auto& c : cases) {
        // Both logs are emptied for each case, otherwise the counts and the exact list below would
        // include the cases before it.
        platform::MessageBoxService::instance().clearRecords();
        host.calls.clear();
        StartupOutcome outcome = start(c.file);
        EXPECT_EQ(outcome.result, StartupResult::Exit) << c.file;
        EXPECT_EQ(outcome.exitCode, -100) << c.file;
        ASSERT_EQ(boxes().size(), 1u) << c.file;
        EXPECT_EQ(boxes()[0].caption, "Configuration Error");
        EXPECT_EQ(boxes()[0].text, c.text) << c.file;
        EXPECT_EQ(boxes()[0].icon, platform::BoxIcon::Error);
        // Only the low eight bits are compared, the part of an exit code that a POSIX process can
        // report: -100 becomes 256 - 100 = 156.
        EXPECT_EQ(boxes()[0].exitCode & 0xFF, 156);
        EXPECT_THAT(host.calls, ElementsAre("screen", "timer")) << "no frame for a refused type";
    }
}

TEST_F(ApplicationStartupTest, UnreadableOrMissingTypeFileRunsPlayback) {
    for (const char* text : {"abc", ""}) {
        // start("") writes no file, so without this removal the second case would read the "abc"
        // left by the first.
        if (*text == '\0') std::filesystem::remove(tmp.path() / "systemType.ncf");
        startup.reset();
        StartupOutcome outcome = start(text);
        EXPECT_EQ(outcome.result, StartupResult::Run) << '"' << text << '"';
        // Both cases fall back to type 0, which also selects the playback title and the general
        // last-used file, and neither ends the run.
        EXPECT_EQ(app.systemType, SystemType{0});
        EXPECT_EQ(app.systemTitle(), "Pelworth  Quorvane - Playback  ");
        EXPECT_EQ(app.lastUsedFile(), ".\\QuorvaneLastUsed.Okg");
    }
}

TEST_F(ApplicationStartupTest, ElevenRunsAsFifteen) {
    ASSERT_EQ(start("11").result, StartupResult::Run);
    // The type is replaced in the application object itself, so the title and the file name that
    // follow from it are those of 15.
    EXPECT_EQ(app.systemType, SystemType{15});
    EXPECT_EQ(app.systemTitle(), "Pelworth  Quorvane - Harlix-C  Dual Frequency Side-Scan");
    EXPECT_EQ(app.lastUsedFile(), ".\\QuorvaneLastHarlix.Okg");
}

TEST_F(ApplicationStartupTest, SecondInstanceWithTheSameTitleEndsQuietly) {
    ASSERT_EQ(start("14").result, StartupResult::Run);
    // The first copy holds its title while it runs.
    EXPECT_TRUE(platform::PresenceRegistry::isHeld("Pelworth  Quorvane - Dashel-M  Dual Frequency Side-Scan"));
    // The second copy has its own application and host but reads the type file written by the
    // first start, so it arrives at the same title.
    COkarn2App secondApp;
    RecordingHost secondHost(secondApp);
    ApplicationStartup second(secondApp, clock, secondHost);
    StartupOutcome outcome = second.run({});
    EXPECT_EQ(outcome.result, StartupResult::QuietEnd);
    EXPECT_TRUE(boxes().empty());
    // The title is checked before any frame is made, so the second copy shows no window at all.
    EXPECT_THAT(secondHost.calls, ElementsAre("screen", "timer"));

    // Once the first copy is gone a new one starts.
    startup.reset();
    // The second object still exists here. An attempt that ended quietly must not hold the title,
    // or this third one would be turned away too.
    ApplicationStartup third(secondApp, clock, secondHost);
    EXPECT_EQ(third.run({}).result, StartupResult::Run);
}

TEST_F(ApplicationStartupTest, AWindowWithATitleThatDiffersOnlyByBlanksDoesNotStopIt) {
    // The only difference is one blank at the end. Titles are compared exactly, so this counts as
    // another program. The handle has to live through the run to keep the name held.
    auto other = platform::PresenceRegistry::hold("Pelworth  Quorvane - Dashel-M  Dual Frequency Side-Scan ");
    ASSERT_TRUE(other.held());
    EXPECT_EQ(start("14").result, StartupResult::Run);
}

TEST_F(ApplicationStartupTest, LastUsedFileIsLoadedWhenItExists) {
    tmp.write("base/QuorvaneLastDashel.Okg", "[General]\n");
    writeStartupIni("BaseFolder=.\\base");
    tmp.write("base/systemType.ncf", "14");
    // Built directly because start() would write the type file to the top folder, while here it
    // must be found in the configured base folder.
    startup = std::make_unique<ApplicationStartup>(app, clock, host);
    ASSERT_EQ(startup->run({}).result, StartupResult::Run);
    // The path is the base folder followed by the file name for the type, and the same path
    // becomes the current configuration and the profile name.
    EXPECT_THAT(host.loaded, ElementsAre(".\\base\\QuorvaneLastDashel.Okg"));
    EXPECT_EQ(host.configuration, ".\\base\\QuorvaneLastDashel.Okg");
    EXPECT_EQ(app.profileName(), ".\\base\\QuorvaneLastDashel.Okg");
    // Loading the existing file takes the place of the configuration dialog step, so the dialog
    // must not be logged at all.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "loadDialog"), 0);
}

TEST_F(ApplicationStartupTest, CommandLineActionsComeAfterTheLinks) {
    ASSERT_EQ(start("14", interpretFileName("MINIMIZED")).result, StartupResult::Run);
    EXPECT_TRUE(startup->startedMinimised());
    auto links = std::find(host.calls.begin(), host.calls.end(), "createLinks");
    // The action must be the very next step after the links, not just a later one.
    EXPECT_EQ(*(links + 1), "showMinimised");

    startup.reset();
    // Emptied so that the search below finds the links of the second run and not those of the
    // first.
    host.calls.clear();
    ASSERT_EQ(start("14", interpretFileName("C:\\Data\\run.okd")).result, StartupResult::Run);
    EXPECT_TRUE(startup->playbackStarted());
    links = std::find(host.calls.begin(), host.calls.end(), "createLinks");
    EXPECT_EQ(*(links + 1), "playback");
    // The path is split at its last backslash into the folder C:\Data and the name run.okd.
    EXPECT_EQ(host.playback.folder, "C:\\Data");
    EXPECT_EQ(host.playback.fileName, "run.okd");
}

TEST_F(ApplicationStartupTest, PerTypeStepsRunForTheirTypesOnly) {
    ASSERT_EQ(start("55").result, StartupResult::Run);  // an AUV type
    EXPECT_THAT(host.calls, ::testing::Contains("auvOptions"));
    EXPECT_THAT(host.calls, ::testing::Contains("auvPings"));
    EXPECT_EQ(host.windowState, WindowState::PlacementThenMinimised);
    auto options = std::find(host.calls.begin(), host.calls.end(), "auvOptions");
    auto load = std::find(host.calls.begin(), host.calls.end(), "loadDialog");
    // Both iterators point into the same log, so the comparison is one of position: the options
    // must be read before the configuration is loaded.
    EXPECT_LT(options, load);
}

TEST_F(ApplicationStartupTest, FrameThatCannotLoadEndsWithTheResourceError) {
    host.frameLoads = false;
    StartupOutcome outcome = start("14");
    EXPECT_EQ(outcome.result, StartupResult::Exit);
    EXPECT_EQ(outcome.exitCode, kResourceErrorExitCode);
    // The host only answered false, so the box and the exit code come from the sequence.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Resource Error");
    EXPECT_EQ(boxes()[0].text, "Can't Load Resources");
}

TEST_F(ApplicationStartupTest, BusesThatCannotStartEndTheStartUpWithAnError) {
    host.busesStart = false;
    StartupOutcome outcome = start("14");
    EXPECT_EQ(outcome.result, StartupResult::Exit);
    // Unlike a display window that cannot be made, a bus failure is reported to the user with a
    // box and an exit code of its own.
    EXPECT_EQ(outcome.exitCode, kBusErrorExitCode);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Network Settings");
    EXPECT_THAT(host.calls, ::testing::Not(::testing::Contains("playback")));
}

TEST_F(ApplicationStartupTest, ATerminationSignalEndsStartUpAtItsNextStep) {
    const struct {
        const char* after;
        const char* notReached;
    } cases[] = {{"createFrame", "loadDialog"}, {"loadDialog", "startSubsystems"}, {"startSubsystems", "displayWindow"},
                 {"relayout", "createLinks"}};
    // The second name is a later step that must not run, not always the next one. After
    // createFrame the frame may or may not still be loaded, but loadDialog must not be reached.
    // After relayout it is the very next step, createLinks, that must not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        host.calls.clear();
        host.terminateAfter = c.after;
        EXPECT_EQ(start("14").result, StartupResult::Terminated);
        EXPECT_THAT(host.calls, ::testing::Contains(c.after));
        EXPECT_THAT(host.calls, ::testing::Not(::testing::Contains(c.notReached)));
    }
}

TEST_F(ApplicationStartupTest, DisplayWindowThatCannotBeMadeEndsQuietlyBeforeTheLinks) {
    host.displayWindowMade = false;
    // A quiet end, not an exit with an error. The links come later in the sequence and so are
    // never made.
    EXPECT_EQ(start("14").result, StartupResult::QuietEnd);
    EXPECT_THAT(host.calls, ::testing::Not(::testing::Contains("createLinks")));
}

TEST_F(ApplicationStartupTest, NerrinEditionTakesItsSurveyFolderAndTitle) {
    host.survey = {".\\surveys\\s1", "Team A", "Survey 1"};
    ASSERT_EQ(start("62").result, StartupResult::Run);
    // The survey's folder replaces the base folder, and the last-used file is then looked for
    // inside it. Team and survey names go into the title, blanks included.
    EXPECT_EQ(startup->baseFolder(), ".\\surveys\\s1");
    EXPECT_EQ(app.lastUsedFile(), ".\\surveys\\s1\\QuorvaneLastNerrin.Okg");
    EXPECT_EQ(app.systemTitle(), "Pelworth  Quorvane - Nerrin -    Team A   -   Survey 1 ");
    EXPECT_THAT(host.calls, ::testing::Contains("layoutReset1"));

    struct Case {
        NerrinStart start;
        int exitCode;
        size_t boxes;
    } cases[] = {{NerrinStart::Cancelled, 0, 0},
                 {NerrinStart::NoSurvey, kNoSurveyExitCode, 1},
                 {NerrinStart::Ended, -1400, 0}};  // the store showed its own box
    for (const auto& c : cases) {
        startup.reset();
        platform::MessageBoxService::instance().clearRecords();
        host.nerrin = c.start;
        // The code reaches the sequence inside the survey record that the host copies out. For an
        // ended start, -1400 must come back unchanged and without a second box.
        host.survey.exitCode = c.exitCode;
        StartupOutcome outcome = start("62");
        EXPECT_EQ(outcome.result, StartupResult::Exit);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(boxes().size(), c.boxes);
    }
}

}  // namespace
}  // namespace qv::startup
