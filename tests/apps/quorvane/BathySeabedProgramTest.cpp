// The seabed the sonar sees is the seabed the engine returns. The sonar stand-in pings its
// interferometric element data on its own, on each element subsystem it offers in turn, over
// its flat seafloor 20 m below the towfish, stamping each ping as a sonar does; the program
// (in-process, type 41) hands them to the real engine, and every sounding the engine returns
// lies at that depth, from near nadir to the edge of the swath, on both sides.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/bus/BusObservation.h"
#include "tests/apps/quorvane/BathyProgram.h"
#include "tests/apps/quorvane/SondrelLauncher.h"
#include "tests/engine/angles/BathymetryReader.h"

namespace qv {
namespace {

constexpr double kSeafloorDepth = 20.0;  // m below the towfish's reference point
constexpr double kSoundSpeed = 1500.0;   // m/s, the scene's and the engine's
// The engine's first pings find the altitude and settle its filter; later ones are judged.
constexpr uint32_t kSettlingPings = 2;
constexpr size_t kJudgedPings = 2;

// Where a sounding lies: degrees from the downward vertical (positive outward), depth below
// the reference point and slant range, metres.
struct Point {
    double angle, depth, slant;
};

// The engine's unfiltered soundings as the program received them, per element subsystem and
// side, from the pings after the settling ones.
class EngineSoundings final : public MessageObserver {
public:
    struct Side {
        std::map<uint32_t, std::vector<Point>> pings;
        float centreFrequency = 0;  // Hz, of the side's last ping
    };
    using Key = std::pair<uint8_t, uint8_t>;  // subsystem, side

    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (!m || m->header.type != BathymetryMessage || source != MessageSourceBathyEngine) return;
        const auto read = engine::test::readBathymetry(m->wireBytes());
        if (!read || read->channel > 1 || static_cast<uint32_t>(read->pingNumber) < kSettlingPings) return;
        std::vector<Point> points;
        for (size_t i = 0; i < read->count; ++i) {
            if (read->soundings[i].flags != 0) continue;
            const double slant = read->rangeMetres(i, kSoundSpeed);
            const double angle = read->angleDegrees(i);
            points.push_back({angle, slant * std::cos(angle * 3.14159265358979323846 / 180.0), slant});
        }
        std::lock_guard lock(mutex_);
        Side& side = sides_[{read->subsystem, read->channel}];
        side.pings[static_cast<uint32_t>(read->pingNumber)] = std::move(points);
        side.centreFrequency = read->centreFrequency;
    }
    std::map<Key, Side> sides() const {
        std::lock_guard lock(mutex_);
        return sides_;
    }

private:
    mutable std::mutex mutex_;
    std::map<Key, Side> sides_;
};

// What the judged pings of one side show, per sector of 10 degrees from the vertical.
struct SideReport {
    int nearNadir = 0;  // soundings from 10 to 30 degrees
    int atTheEdge = 0;  // from 60 to 75 degrees
    int outside = 0;    // soundings between 10 and 75 degrees off the seafloor's depth
    double worst = 0;   // the largest depth error there, m
    std::string sectors;

    static double tolerance(double slant) {
        // 2 % of the depth, or what the geometry allows at that slant range where it is more.
        return std::max(0.02 * kSeafloorDepth, 0.05 + 0.005 * slant);
    }
};

SideReport judge(const EngineSoundings::Side& side) {
    SideReport r;
    std::map<int, std::pair<double, int>> bySector;  // depth sum, count
    size_t taken = 0;
    for (auto it = side.pings.rbegin(); it != side.pings.rend() && taken < kJudgedPings; ++it, ++taken) {
        for (const Point& p : it->second) {
            auto& sector = bySector[static_cast<int>(std::floor(p.angle / 10.0))];
            sector.first += p.depth;
            ++sector.second;
            if (p.angle < 10.0 || p.angle > 75.0) continue;
            r.nearNadir += p.angle <= 30.0;
            r.atTheEdge += p.angle >= 60.0;
            const double error = std::fabs(p.depth - kSeafloorDepth);
            r.worst = std::max(r.worst, error);
            r.outside += error > SideReport::tolerance(p.slant);
        }
    }
    for (const auto& [sector, sum] : bySector) {
        char text[64];
        std::snprintf(text, sizeof text, " %d-%d deg: %.2f m (%d);", sector * 10, sector * 10 + 10,
                      sum.first / sum.second, sum.second);
        r.sectors += text;
    }
    return r;
}

TEST(BathySeabedProgram, EachElementSubsystemOfTheStandinGivesItsFlatSeafloorAcrossTheSwath) {
    // The stand-in as the demo runs it: its own pings over a flat seafloor (a run, no survey)
    // with no altitude of its own in the pings; its description names every element subsystem,
    // which then ping one after another (pings of one number from two subsystems at once would
    // meet in the engine's assembly).
    standin::SonarStandinOptions sonar = test::bathyStandinOptions();
    sonar.scene.altitude = kSeafloorDepth;
    sonar.scene.soundSpeed = kSoundSpeed;
    sonar.scene.elements.samples = 2700;  // 81 m of slant range: past 75 degrees
    for (auto& side : sonar.scene.elements.sides) side.horizontalOffset = 0.0808511;  // as the parameters
    const uint8_t subsystems[] = {SubsystemElements0, SubsystemElements1, SubsystemElements2};
    constexpr uint32_t kIntervalMs = 700;  // about what the engine takes under load: no backlog builds up
    for (uint8_t s : subsystems) sonar.ownPings[s] = kIntervalMs;

    test::BathyProgramRig* rigPointer = nullptr;
    test::SondrelLauncher launcher(rigPointer);
    test::BathyProgramRig rig("localProcessor=1\nPortArrayElements=16\nStbdArrayElements=16\n", &launcher, sonar);
    rigPointer = &rig;
    Program& program = rig.program();
    EngineSoundings soundings;
    BusObservation onInput(program.network().sonarInputBus(), soundings);
    rig.sonar().setOwnPings({});
    rig.startWithoutWindows();
    ASSERT_TRUE(test::waitUntil([&] { return program.bathyLink().linkUp(); }, 60'000)) << launcher.err();

    for (uint8_t s : subsystems) {
        rig.sonar().setOwnPings({{s, kIntervalMs}});
        auto judged = [&] {
            const auto sides = soundings.sides();
            for (uint8_t side : {0, 1}) {
                auto it = sides.find({s, side});
                if (it == sides.end() || it->second.pings.size() < kJudgedPings) return false;
            }
            return true;
        };
        ASSERT_TRUE(test::waitUntil(judged, 60'000)) << "subsystem " << int(s) << "; engine: " << launcher.err();
    }
    rig.sonar().setOwnPings({});

    const auto sides = soundings.sides();
    for (uint8_t s : subsystems) {
        for (uint8_t side : {0, 1}) {
            const EngineSoundings::Side& got = sides.at({s, side});
            const SideReport r = judge(got);
            SCOPED_TRACE("subsystem " + std::to_string(s) + (side == 0 ? " port" : " starboard") + ":" + r.sectors);
            EXPECT_EQ(got.centreFrequency, static_cast<float>(sonar.scene.elements.centreFrequency))
                << "the band the element samples were made at";
            EXPECT_GE(r.nearNadir, 30) << "soundings near nadir";
            EXPECT_GE(r.atTheEdge, 30) << "soundings at the edge of the swath";
            EXPECT_EQ(r.outside, 0) << "soundings off the seafloor's depth, the worst by " << r.worst << " m";
        }
    }
    program.exit(startup::ExitKind::DontSaveSettings);
    ASSERT_TRUE(launcher.engine);
    EXPECT_EQ(launcher.engine->waitForExit(30'000), 0) << "the engine ended on its ShutdownMessage";
}

}  // namespace
}  // namespace qv
