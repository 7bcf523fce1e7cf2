// sonar-standin: serves the sonar command and data ports for the demo and for manual runs.
//   sonar-standin [--address A] [--command-port N] [--data-port N]
//                 [--fault command|data:close|stall|silent|garbage|short|oversized|junk]...
//                 [--ping SUBSYSTEM:INTERVAL_MS]... [--altitude M] [--sonar-type N]
// Prints the ports it listens on and runs until SIGINT or SIGTERM. It answers the program's
// queries as a sonar of --sonar-type (default 23) and streams the synthetic seafloor scene
// (seabed at --altitude metres, default 12) for every subsystem the program switches on, at
// the commanded rate. Each --ping streams one subsystem without being asked while the data
// port is connected: side-scan pairs for 20..22, interferometric pings (one message per receive
// element) for 40..42, sub-bottom traces for 0.

#include <algorithm>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"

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
                 "                     [--ping SUBSYSTEM:INTERVAL_MS] [--altitude M] [--sonar-type N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::SonarStandinOptions options;
    struct Fault { qv::standin::SonarPort port; qv::standin::SonarFault fault; };
    std::vector<Fault> faults;
    struct Ping { int subsystem; int intervalMs; };
    std::vector<Ping> pings;
    qv::standin::SceneSettings scene;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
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
            Ping p{};
            if (std::sscanf(value.c_str(), "%d:%d", &p.subsystem, &p.intervalMs) != 2 ||
                p.subsystem < 0 || p.subsystem > 255 || p.intervalMs < 1) {
                return usage();
            }
            pings.push_back(p);
        } else if (arg == "--altitude") {
            scene.altitude = std::atof(value.c_str());
            options.scene.altitude = scene.altitude;
        } else if (arg == "--sonar-type") {
            options.model.sonarType = static_cast<std::uint32_t>(std::atoi(value.c_str()));
        } else return usage();
    }
    // A subsystem the stand-in pings is one it has: its description names it too, so the
    // topside lays its displays out for every frequency that arrives.
    for (const auto& p : pings) {
        auto& subsystems = options.model.subsystems;
        const auto number = static_cast<std::uint8_t>(p.subsystem);
        if (std::none_of(subsystems.begin(), subsystems.end(), [&](const auto& s) { return s.number == number; }))
            subsystems.push_back({number, true});
    }
    // The stand-in's thread inherits the blocked signals; main waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qv::standin::SonarStandin sonar(options);
    std::string error;
    if (!sonar.start(&error)) {
        std::fprintf(stderr, "sonar-standin: %s\n", error.c_str());
        return 1;
    }
    for (const auto& f : faults) sonar.setFault(f.port, f.fault);
    std::printf("sonar-standin: command port %u, data port %u\n", sonar.commandPort(), sonar.dataPort());
    std::fflush(stdout);
    const qv::standin::SeafloorScene seafloor(scene);
    qv::standin::ScenePinger pinger(seafloor, [&](qv::SonarMessagePtr m) {
        sonar.send(qv::standin::SonarPort::Data, m->wireBytes());
    });
    for (const auto& p : pings) {
        pinger.setPinging(static_cast<std::uint8_t>(p.subsystem), true, static_cast<std::uint32_t>(p.intervalMs), 2);
    }
    const auto start = std::chrono::steady_clock::now();
    const timespec tick{0, 10'000'000};
    for (;;) {
        // Without pings the wait is all there is; with them, stream while someone listens.
        if (pings.empty() ? sigwaitinfo(&stopSignals, nullptr) > 0
                          : sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
            break;
        }
        if (!sonar.connected(qv::standin::SonarPort::Data)) continue;
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        pinger.step(now.count());
    }
    sonar.stop();
    return 0;
}
