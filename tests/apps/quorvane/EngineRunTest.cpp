// The quorvane program as a process on a bathymetric type with the local engine: it starts the
// sondrel program lying beside it, feeds it the sonar stand-in's element pings, records the
// engine's bathymetry, and at its exit tells the engine to shut down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "platform/Clock.h"
#include "platform/PresenceRegistry.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/BathyStandin.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FreePort.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr const char* kEngineTitle = "Sondrel";

// The presence scope of this test (and of the programs it starts) for as long as it lives.
class PresenceScope {
public:
    explicit PresenceScope(const std::string& scope) {
        if (const char* before = std::getenv("QV_PRESENCE_SCOPE")) before_ = before;
        ::setenv("QV_PRESENCE_SCOPE", scope.c_str(), 1);
        entry_ = "QV_PRESENCE_SCOPE=" + scope;
    }
    ~PresenceScope() {
        if (before_) ::setenv("QV_PRESENCE_SCOPE", before_->c_str(), 1);
        else ::unsetenv("QV_PRESENCE_SCOPE");
    }
    const std::string& entry() const { return entry_; }

private:
    std::optional<std::string> before_;
    std::string entry_;
};

// The BathymetryMessages (3000) of a recorded file, counted per side (its channel).
struct SideCounts {
    int port = 0, starboard = 0;
};
SideCounts bathymetrySides(const test::Walk& walk) {
    SideCounts c;
    for (const test::WalkedRecord& r : walk.records)
        if (r.type == BathymetryMessage) (r.channel == 0 ? c.port : c.starboard) += 1;
    return c;
}

// The own-format recordings of a bathymetric system with binning on (a settings file can only
// choose binning method 1 or 2): "_Binned.okd".
std::vector<std::filesystem::path> bathymetryRecordings(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().string().ends_with("_Binned.okd")) files.push_back(entry.path());
    return files;
}

// What the recording folder holds, for a failure message: each file, its size and its record
// types with their counts.
std::string describeRecordings(const std::filesystem::path& folder) {
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        text += entry.path().filename().string() + " " + std::to_string(entry.file_size());
        std::map<int, int> types;
        for (const auto& r : test::walkOkdFile(entry.path().string()).records) ++types[r.type];
        for (auto [type, n] : types) text += " " + std::to_string(type) + ":" + std::to_string(n);
        text += "\n";
    }
    return text;
}

TEST(QuorvaneEngine, TheProgramStartsTheEngineBesideItAndEndsItAtItsExit) {
    const PresenceScope scope("quorvane-engine-run-" + std::to_string(::getpid()));
    ASSERT_FALSE(platform::PresenceRegistry::isHeld(kEngineTitle));

    standin::SonarStandin sonar(test::bathyStandinOptions());
    ASSERT_TRUE(sonar.start());
    // The stand-in's interferometric element pings of its flat seafloor, 20 m below.
    standin::SceneSettings sceneSettings;
    sceneSettings.altitude = 20;
    for (auto& side : sceneSettings.elements.sides) side.horizontalOffset = 0.0808511;
    const standin::SeafloorScene scene(sceneSettings);
    standin::ScenePinger pinger(scene, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemElements0, true, 100);

    // The engine's own settings folder: its links on the ports Quorvane listens on.
    test::TempDir engineConfig;
    const uint16_t control = test::freeLoopbackPort(), dataIn = test::freeLoopbackPort(),
                   dataOut = test::freeLoopbackPort();
    engineConfig.write("Pelworth_Bathymetric_Processing.ini",
                       "[controlStatus]\nPort=" + std::to_string(control) + "\n[dataInput]\nPort=" +
                           std::to_string(dataOut) + "\n[dataOutput]\nPort=" + std::to_string(dataIn) + "\n");

    test::TempDir folder;
    std::filesystem::create_directories(folder.path() / "rec");
    folder.write("systemType.ncf", "41");
    folder.write("QuorvaneLastTesmirDSSL.Okg",
                 "[Message]\nEnableNetworkIO=1\nEnableTimeSync=0\n" + test::sonarLinkSections(sonar) +
                     "[MessageBathyCommand]\nPort=" + std::to_string(control) +
                     "\n[MessageBathyDataIn]\nPort=" + std::to_string(dataIn) + "\n[MessageBathyDataOut]\nPort=" +
                     std::to_string(dataOut) +
                     "\n[Bathymetric]\nlocalProcessor=1\nPortArrayElements=16\nStbdArrayElements=16\n"
                     "[Storage]\nRecordDir=" +
                     folder.file("rec") + "\nRecordAtStart=1\n" + test::topsidePortsAnyFree());

    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane", {},
                               {scope.entry(), "QUORVANE_CONFIG_DIR=" + engineConfig.path().string()});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil([&] { return platform::PresenceRegistry::isHeld(kEngineTitle); }, 60'000))
        << "the engine holds its title; quorvane: " << program.err();
    // The engine quorvane started: the sondrel of the build's program folder, working where
    // quorvane works.
    const std::vector<pid_t> engines = test::processesNamedIn("sondrel", folder.path().string());
    ASSERT_EQ(engines.size(), 1u);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(engines[0]) + "/exe"),
              std::filesystem::path(QUORVANE_PROGRAM).parent_path() / "sondrel");
    ASSERT_TRUE(test::waitUntil(
        [&] { return sonar.connected(standin::SonarPort::Command) && sonar.connected(standin::SonarPort::Data); },
        30'000))
        << program.err();

    // Recorded while it runs: the engine's bathymetry of both sides in the processed file. The
    // pings go out in real time, ten a second.
    const int64_t pingingFromMs = platform::clock().monotonicMs();
    int64_t sceneMs = 0;
    const auto bothSides = [&] {
        pinger.step(sceneMs = platform::clock().monotonicMs() - pingingFromMs);
        for (const auto& f : bathymetryRecordings(folder.path() / "rec")) {
            const SideCounts c = bathymetrySides(test::walkOkdFile(f.string()));
            if (c.port > 0 && c.starboard > 0) return true;
        }
        return false;
    };
    ASSERT_TRUE(test::waitUntil(bothSides, 150'000)) << describeRecordings(folder.path() / "rec")
        << "scene time " << sceneMs << " ms; quorvane: " << program.err();

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30'000), 0) << program.err();
    // The exit's ShutdownMessage closed the engine, which saved its settings on the way out.
    EXPECT_TRUE(test::waitUntil([&] { return !platform::PresenceRegistry::isHeld(kEngineTitle); }, 15'000));
    EXPECT_TRUE(test::waitUntil([&] { return !test::processAlive(engines[0]); }, 15'000)) << "the engine ended";
    EXPECT_NE(test::TempDir::read(engineConfig.file("Pelworth_Bathymetric_Processing.ini")).find("[NavigationProcessing]"),
              std::string::npos);

    int port = 0, starboard = 0;
    for (const auto& f : bathymetryRecordings(folder.path() / "rec")) {
        const test::Walk walk = test::walkOkdFile(f.string());
        EXPECT_TRUE(walk.whole) << f;
        const SideCounts c = bathymetrySides(walk);
        port += c.port;
        starboard += c.starboard;
    }
    EXPECT_GT(port, 0);
    EXPECT_GT(starboard, 0);
}

}  // namespace
}  // namespace qv
