// The quorvane program as a process on a bathymetric type with the local engine: it starts the
// sondrel program lying beside it, feeds it the sonar stand-in's element pings, records the
// engine's bathymetry, and at its exit tells the engine to shut down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bathymetry/state/BathyParameters.h"
#include "common/messages/MessageTypes.h"
#include "core/app/SystemTypeTable.h"
#include "platform/Clock.h"
#include "platform/PresenceRegistry.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/BathyStandin.h"
#include "tests/apps/sondrel/EngineProcess.h"
#include "tests/recording/processor/OkdWalker.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/FreePort.h"
#include "tests/support/MessageRelay.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TopsidePeer.h"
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

// The sonar stand-in as a bathymetric sonar of the given type, with the interferometric
// element pings of its flat seafloor, 20 m below, on subsystem 40.
struct ElementSonar {
    explicit ElementSonar(standin::SonarStandinOptions options) : sonar(std::move(options)) {
        pinger.setPinging(SubsystemElements0, true, 100);
    }
    static standin::SceneSettings flatSeafloor() {
        standin::SceneSettings s;
        s.altitude = 20;
        for (auto& side : s.elements.sides) side.horizontalOffset = 0.0808511;
        return s;
    }
    standin::SonarStandin sonar;
    const standin::SeafloorScene scene{flatSeafloor()};
    standin::ScenePinger pinger{scene,
                                [this](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); }};
};

// The engine's three ports, where the program listens.
struct EnginePorts {
    uint16_t control = test::freeLoopbackPort(), dataIn = test::freeLoopbackPort(), dataOut = test::freeLoopbackPort();
};

// The settings of a program that runs its engine here, on the ports given, and records from
// the start into folder/rec; extra sections go before the topside servers on free ports.
std::string engineProgramSettings(const standin::SonarStandin& sonar, const EnginePorts& ports,
                                  const test::TempDir& folder, const std::string& extra = {}) {
    std::filesystem::create_directories(folder.path() / "rec");
    return "[Message]\nEnableNetworkIO=1\nEnableTimeSync=0\n" + test::sonarLinkSections(sonar) +
           "[MessageBathyCommand]\nPort=" + std::to_string(ports.control) + "\n[MessageBathyDataIn]\nPort=" +
           std::to_string(ports.dataIn) + "\n[MessageBathyDataOut]\nPort=" + std::to_string(ports.dataOut) +
           "\n[Bathymetric]\nlocalProcessor=1\nPortArrayElements=16\nStbdArrayElements=16\n[Storage]\nRecordDir=" +
           folder.file("rec") + "\nRecordAtStart=1\n" + extra + test::topsidePortsAnyFree();
}

TEST(QuorvaneEngine, TheProgramStartsTheEngineBesideItAndEndsItAtItsExit) {
    const PresenceScope scope("quorvane-engine-run-" + std::to_string(::getpid()));
    ASSERT_FALSE(platform::PresenceRegistry::isHeld(kEngineTitle));

    ElementSonar elements(test::bathyStandinOptions());
    standin::SonarStandin& sonar = elements.sonar;
    ASSERT_TRUE(sonar.start());

    // The engine's own settings folder: its links on the ports Quorvane listens on.
    test::TempDir engineConfig;
    const EnginePorts ports;
    engineConfig.write("Pelworth_Bathymetric_Processing.ini",
                       test::engineLinkSettings(ports.control, ports.dataOut, ports.dataIn));

    test::TempDir folder;
    folder.write("systemType.ncf", "41");
    folder.write("QuorvaneLastTesmirDSSL.Okg", engineProgramSettings(sonar, ports, folder));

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
        elements.pinger.step(sceneMs = platform::clock().monotonicMs() - pingingFromMs);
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
    // The exit's ShutdownMessage closed the engine, which saved its settings on the way out
    // (its parts stopped one after the other: on a machine busy with other sanitizer builds'
    // tests that takes longer than a quiet machine's second).
    EXPECT_TRUE(test::waitUntil([&] { return !platform::PresenceRegistry::isHeld(kEngineTitle); }, 30'000));
    EXPECT_TRUE(test::waitUntil([&] { return !test::processAlive(engines[0]); }, 30'000)) << "the engine ended";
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

// The altitudes the engine sent, as the recordings hold them.
int recordedAltitudes(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& f : bathymetryRecordings(folder))
        for (const test::WalkedRecord& r : test::walkOkdFile(f.string()).records) n += r.type == BathyAltitudeMessage;
    return n;
}

// An embedded program (type 69) beside the sonar, with its engine: a remote topside's
// bathymetry record (message 7002 on the command link) holding no numbers and numbers beyond
// every range reaches neither the program's record nor the engine. The program names the
// fields, keeps the values in force, and the same engine goes on sending altitudes.
TEST(QuorvaneEngine, AnEmbeddedProgramHoldsARemoteRecordsNumbersAndItsEngineKeepsFindingAltitudes) {
    const PresenceScope scope("quorvane-engine-record-" + std::to_string(::getpid()));
    ASSERT_FALSE(platform::PresenceRegistry::isHeld(kEngineTitle));

    standin::SonarStandinOptions options = test::bathyStandinOptions();
    options.model.sonarType = 47;  // what type 69 takes
    options.model.subsystems = {{0, true}, {20, true}, {21, true}, {22, true}};
    ElementSonar elements(std::move(options));
    standin::SonarStandin& sonar = elements.sonar;
    ASSERT_TRUE(sonar.start());

    test::TempDir engineConfig;
    const EnginePorts ports;
    // The engine's control link passes a relay, which shows what the program sends it.
    test::MessageRelay controlRelay(ports.control);
    ASSERT_NE(controlRelay.port(), 0);
    engineConfig.write("Pelworth_Bathymetric_Processing.ini",
                       test::engineLinkSettings(controlRelay.port(), ports.dataOut, ports.dataIn));
    test::TempDir folder;
    const uint16_t topsideCommand = test::freeLoopbackPort();
    folder.write("systemType.ncf", "69");
    folder.write(std::string(systemTypeRow(SystemType{69}).lastUsedName).substr(1),
                 engineProgramSettings(sonar, ports, folder,
                                       "[MessageTopsideCommand]\nHostName=127.0.0.1\nPort=" +
                                           std::to_string(topsideCommand) + "\n"));

    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane", {},
                               {scope.entry(), "QUORVANE_CONFIG_DIR=" + engineConfig.path().string()});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::waitUntil([&] { return platform::PresenceRegistry::isHeld(kEngineTitle); }, 60'000))
        << program.err();
    const std::vector<pid_t> engines = test::processesNamedIn("sondrel", folder.path().string());
    ASSERT_EQ(engines.size(), 1u);
    const int64_t pingingFromMs = platform::clock().monotonicMs();
    const auto altitudesBeyond = [&](int count) {
        return [&, count] {
            elements.pinger.step(platform::clock().monotonicMs() - pingingFromMs);
            return recordedAltitudes(folder.path() / "rec") > count;
        };
    };
    ASSERT_TRUE(test::waitUntil(altitudesBeyond(0), 150'000))
        << describeRecordings(folder.path() / "rec") << program.err();

    // The remote's record: what its settings give, with a boxcar length and spacing that are no
    // numbers the engine can use, a swath and a decimation beyond every range, and a sentence
    // source no input has.
    BathyParameters record{};
    record.block = standin::EnginePeerOptions::defaultParameters();
    record.block.Processing = 2;
    record.block.MinProcessingRange = 5.0f;
    record.block.MaxAltitude = 60.0f;  // in range: taken
    record.block.BoxcarFilterLength = std::nanf("");
    record.block.PortElementSpacing = 1e30f;
    record.block.DecimationFactor = 2147483647;
    record.MaxSwath = INFINITY;
    record.aux[AuxRMC] = 100000;
    record.tvgSource = BathyParameters::kTvgByBand;
    record.manualTvg = 50;
    record.manualTvgLimit = 60;
    record.OutputFilters = 31;
    record.processingCopy = 2;
    record.frequencyBand = 540;
    // What the program sends its engine: the last block before the peer's record, and the
    // first after it that took the record's usable fields.
    const auto lastSent = [&](uint16_t type, size_t size, auto wanted) -> std::optional<std::vector<uint8_t>> {
        const auto sent = controlRelay.messages(test::MessageRelay::Direction::FromTarget);
        for (auto m = sent.rbegin(); m != sent.rend(); ++m) {
            if (m->type() != type || m->body().size() != size) continue;
            if (wanted(m->body())) return std::vector<uint8_t>(m->body().begin(), m->body().end());
        }
        return std::nullopt;
    };
    const auto blockOf = [](const std::vector<uint8_t>& body) {
        return ProcessingParameterBlock::fromBytes(std::span<const uint8_t>(body).first<kBathyParametersBodySize>());
    };
    const auto any = [](std::span<const uint8_t>) { return true; };
    std::optional<std::vector<uint8_t>> before;
    const auto block = [&](auto wanted) { return lastSent(BathyParametersMessage, kBathyParametersBodySize, wanted); };
    ASSERT_TRUE(test::waitUntil([&] { return (before = block(any)).has_value(); }, 30'000));
    test::TopsidePeer peer(topsideCommand, 0);
    ASSERT_TRUE(test::waitUntil([&] { return peer.connect(); }, 30'000)) << program.err();
    peer.send(test::PeerPort::Command, BathyProcessingStateMessage, CommandSet, record.bytes());
    const std::string told = "quorvane: the bathymetry parameters a topside peer sent hold ";
    ASSERT_TRUE(test::waitUntil([&] { return program.err().find(told) != std::string::npos; }, 30'000))
        << program.err();
    const std::string err = program.err();
    for (const char* named : {"BoxcarFilterLength nan", "PortElementSpacing 1e+30", "DecimationFactor 2147483647",
                              "MaxSwath inf", "AuxRMC 100000"})
        EXPECT_NE(err.find(named), std::string::npos) << named << "\n" << err;

    // Not stored: the block the program sends took the record's usable fields and kept its own
    // values of the others; the sentence source is the one in force.
    const auto peersAltitude = [&](std::span<const uint8_t> body) {
        return ProcessingParameterBlock::fromBytes(body.first<kBathyParametersBodySize>()).MaxAltitude == 60.0f;
    };
    std::optional<std::vector<uint8_t>> after;
    ASSERT_TRUE(test::waitUntil([&] { return (after = block(peersAltitude)).has_value(); }, 30'000));
    EXPECT_EQ(blockOf(*after).BoxcarFilterLength, blockOf(*before).BoxcarFilterLength);
    EXPECT_EQ(blockOf(*after).PortElementSpacing, blockOf(*before).PortElementSpacing);
    EXPECT_EQ(blockOf(*after).DecimationFactor, blockOf(*before).DecimationFactor);
    const std::optional<std::vector<uint8_t>> selection = lastSent(BathyOptionsMessage, kBathyOptionsBodySize, any);
    ASSERT_TRUE(selection.has_value());
    const auto sources = AuxSensorSelection::fromBytes(std::span<const uint8_t>(*selection).first<kBathyOptionsBodySize>());
    EXPECT_EQ(sources[AuxRMC], 256);

    // The engine got the record's usable fields and goes on: altitudes keep coming from the
    // same process.
    const int altitudes = recordedAltitudes(folder.path() / "rec");
    EXPECT_TRUE(test::waitUntil(altitudesBeyond(altitudes + 20), 150'000))
        << describeRecordings(folder.path() / "rec") << program.err();
    EXPECT_TRUE(test::processAlive(engines[0])) << program.err();
    EXPECT_EQ(test::processesNamedIn("sondrel", folder.path().string()), engines)
        << "the engine was never started again";

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30'000), 0) << program.err();
}

}  // namespace
}  // namespace qv
