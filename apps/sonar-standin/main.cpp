// sonar-standin: serves the sonar command and data ports for the demo and for manual runs.
//   sonar-standin [--address A] [--command-port N] [--data-port N]
//                 [--fault command|data:close|stall|silent|garbage|short|oversized|junk]...
//                 [--ping SUBSYSTEM:INTERVAL_MS]... [--keep-pinging] [--samples N] [--range M]
//                 [--scene survey|run] [--track-epoch MS] [--altitude M] [--sonar-type N]
//                 [--altitude-in-header]
// Prints the ports it listens on and runs until SIGINT or SIGTERM, then prints what it sent (and
// the bytes of it, in all):
// pings and messages per subsystem that the data connection took, the pings it dropped because
// the data link could not take them, and those it did not make while the program read nothing
// at all (a program on its way out). Asked for more pings than it can make as it goes, it sends
// copies from a ring of pings made ahead, each with its own number, time and position. It answers the program's queries as a sonar of --sonar-type (default 23) and
// streams its synthetic seafloor for every subsystem the program switches on, at the commanded
// rate. Each --ping streams one subsystem without being asked while the data port is connected
// (any interval down to 1 ms; 0: as many as the data link takes, a load test that looks for the
// program's ceiling), as a sonar powered up with its transmitters on, until the program
// sets that subsystem's ping enable; from then on it pings as commanded, its ping numbers running
// on. --keep-pinging keeps the --ping pace whatever the program commands (a load test).
// Side-scan pairs for 20..22, interferometric pings (one message per receive element) for
// 40..42, sub-bottom traces for 0.
//
// The seafloor (--scene) is a survey by default: the towfish runs survey lines at 4 knots over
// a seabed whose depth changes along the track, with sand ripples, scattered rocks and a wreck;
// "run" is a flat bottom at --altitude metres (default 12) below a towfish running straight on.
// The survey pattern starts its first line at --track-epoch (ms since 1970; the GNSS stand-in
// takes the same option, so both follow one track).
// --samples (16 to 32768) sets the samples of every ping: per side of a side-scan ping (default
// 2048, over --range metres of slant range, default 75), per sub-bottom trace (default 1024) and
// per receive element of an interferometric ping (default 3334). Every ping carries the stand-in's own clock, which the
// program's time messages set. --altitude-in-header makes every ping carry the towfish's
// altitude over the scene's seabed as the sonar's own altimeter reading.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"

namespace {

bool parseFault(const std::string& text, qv::standin::SonarPort& port, qv::standin::SonarFault& fault) {
    using qv::standin::SonarFault;
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    std::string where = text.substr(0, colon), what = text.substr(colon + 1);
    if (where == "command") port = qv::standin::SonarPort::Command;
    else if (where == "data") port = qv::standin::SonarPort::Data;
    else return false;
    const struct { const char* name; SonarFault fault; } names[] = {
        {"close", SonarFault::Close},   {"stall", SonarFault::Stall},
        {"silent", SonarFault::Silent}, {"garbage", SonarFault::GarbageBeforeMarker},
        {"short", SonarFault::ShortBody}, {"oversized", SonarFault::Oversized},
        {"junk", SonarFault::JunkStream}};
    for (const auto& n : names) {
        if (what == n.name) {
            fault = n.fault;
            return true;
        }
    }
    return false;
}

int usage() {
    std::fprintf(stderr,
                 "usage: sonar-standin [--address A] [--command-port N] [--data-port N]\n"
                 "                     [--fault command|data:close|stall|silent|garbage|short|oversized|junk]\n"
                 "                     [--ping SUBSYSTEM:INTERVAL_MS] [--keep-pinging] [--samples N] [--range M]\n"
                 "                     [--scene survey|run] [--track-epoch MS] [--altitude M] [--sonar-type N]\n"
                 "                     [--altitude-in-header]\n");
    return 2;
}

// The data port's queue holds at most this much; a ping beyond it is dropped, as a sonar drops
// what its link cannot take.
constexpr std::size_t kLargestBacklog = 16u << 20;

void report(const std::map<std::uint8_t, qv::standin::ScenePinger::Counts>& counts,
            const qv::standin::ScenePinger::Lateness& lateness) {
    using ull = unsigned long long;
    qv::standin::ScenePinger::Counts total;
    for (const auto& [subsystem, c] : counts) {
        std::printf("sonar-standin: subsystem %u: %llu pings sent (%llu messages, %llu from the ring), %llu dropped "
                    "(data link full), %llu not made (the program read nothing), %llu waits for room (as fast as "
                    "the link takes)\n",
                    subsystem, static_cast<ull>(c.pings), static_cast<ull>(c.messages), static_cast<ull>(c.fromRing),
                    static_cast<ull>(c.dropped), static_cast<ull>(c.unread), static_cast<ull>(c.heldBack));
        total.pings += c.pings;
        total.messages += c.messages;
        total.bytes += c.bytes;
        total.dropped += c.dropped;
        total.unread += c.unread;
    }
    std::printf("sonar-standin: %llu pings sent (%llu messages, %llu bytes), %llu dropped, %llu not made\n",
                static_cast<ull>(total.pings), static_cast<ull>(total.messages), static_cast<ull>(total.bytes),
                static_cast<ull>(total.dropped), static_cast<ull>(total.unread));
    // The stand-in's own delay (a busy machine): the pings due meanwhile went out late, in rounds.
    std::printf("sonar-standin: pinged more than %lld ms late %llu times, the latest %lld ms late\n",
                static_cast<long long>(qv::standin::ScenePinger::kLateMs), static_cast<ull>(lateness.lateSteps),
                static_cast<long long>(lateness.longestMs));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::SonarStandinOptions options;
    // The data port's queue holds at most this much; a ping beyond it is dropped.
    options.largestBacklog = kLargestBacklog;
    struct Fault { qv::standin::SonarPort port; qv::standin::SonarFault fault; };
    std::vector<Fault> faults;
    qv::standin::SceneSettings scene;
    scene.survey = true;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--keep-pinging") {
            options.keepOwnPings = true;
            continue;
        }
        if (arg == "--altitude-in-header") {
            scene.altitudeInHeader = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--address") options.address = value;
        else if (arg == "--command-port") options.commandPort = static_cast<std::uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--data-port") options.dataPort = static_cast<std::uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--fault") {
            Fault f{};
            if (!parseFault(value, f.port, f.fault)) return usage();
            faults.push_back(f);
        } else if (arg == "--ping") {
            int subsystem = 0, intervalMs = 0;
            if (std::sscanf(value.c_str(), "%d:%d", &subsystem, &intervalMs) != 2 ||
                subsystem < 0 || subsystem > 255 || intervalMs < 0) {
                return usage();
            }
            options.ownPings[static_cast<std::uint8_t>(subsystem)] = static_cast<std::uint32_t>(intervalMs);
        } else if (arg == "--altitude") {
            scene.altitude = std::atof(value.c_str());
        } else if (arg == "--samples") {
            const int n = std::atoi(value.c_str());
            if (n < 16 || n > 32768) return usage();
            // Every kind of ping: side-scan per side, sub-bottom per trace, interferometric per element.
            scene.sideScanSamples = static_cast<std::uint32_t>(n);
            scene.subBottomSamples = static_cast<std::uint32_t>(n);
            scene.elements.samples = static_cast<std::uint32_t>(n);
        } else if (arg == "--range") {
            scene.sideScanRange = std::atof(value.c_str());
            if (!(scene.sideScanRange >= 5 && scene.sideScanRange <= 2000)) return usage();
        } else if (arg == "--scene") {
            if (value != "survey" && value != "run") return usage();
            scene.survey = value == "survey";
        } else if (arg == "--track-epoch") {
            scene.track.epochUnixMs = std::atoll(value.c_str());
        } else if (arg == "--sonar-type") {
            options.model.sonarType = static_cast<std::uint32_t>(std::atoi(value.c_str()));
        } else return usage();
    }
    // The stand-in's thread inherits the blocked signals; main waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    options.scene = scene;
    qv::standin::SonarStandin sonar(options);
    std::string error;
    if (!sonar.start(&error)) {
        std::fprintf(stderr, "sonar-standin: %s\n", error.c_str());
        return 1;
    }
    for (const auto& f : faults) sonar.setFault(f.port, f.fault);
    std::printf("sonar-standin: command port %u, data port %u\n", sonar.commandPort(), sonar.dataPort());
    std::fflush(stdout);
    while (sigwaitinfo(&stopSignals, nullptr) <= 0) {
    }
    sonar.stop();
    report(sonar.pingCounts(), sonar.pingerLateness());
    return 0;
}
