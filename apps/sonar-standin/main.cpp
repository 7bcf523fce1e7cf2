// sonar-standin: serves the sonar command and data ports for the demo and for manual runs.
//   sonar-standin [--address A] [--command-port N] [--data-port N]
//                 [--fault command|data:close|stall|silent|garbage|short|oversized]...
// Prints the ports it listens on and runs until SIGINT or SIGTERM.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standins/sonar/SonarStandin.h"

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
        {"short", SonarFault::ShortBody}, {"oversized", SonarFault::Oversized}};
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
                 "                     [--fault command|data:close|stall|silent|garbage|short|oversized]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::SonarStandinOptions options;
    struct Fault { qv::standin::SonarPort port; qv::standin::SonarFault fault; };
    std::vector<Fault> faults;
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
        } else return usage();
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
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sonar.stop();
    return 0;
}
