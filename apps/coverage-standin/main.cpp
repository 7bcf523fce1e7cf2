// coverage-standin: takes the coverage mapper's place for the demo and the tests.
//   coverage-standin [--host H] [--port N] [--title T] [--keep-alive-ms N] [--give-up-ms N] [--log FILE]
// Connects to the CoverageMap port and runs until it receives the ShutdownMessage, gives up
// (when asked to), or gets SIGINT or SIGTERM, or the program that started it ends. Exits at
// once, with status 0, when another program already holds the title; refuses port 0 (nothing
// to connect to).

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "standins/coverage/CoverageStandin.h"
#include "standins/sonar/StopSignals.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: coverage-standin [--host H] [--port N] [--title T] [--keep-alive-ms N]\n"
                 "                        [--give-up-ms N] [--log FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::CoverageStandinOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--host") options.host = value;
        else if (arg == "--port") options.port = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--title") options.title = value;
        else if (arg == "--keep-alive-ms") options.keepAliveIntervalMs = std::atoll(value.c_str());
        else if (arg == "--give-up-ms") options.giveUpAfterMs = std::atoll(value.c_str());
        else if (arg == "--log") options.logFile = value;
        else return usage();
    }
    if (options.port == 0) {
        std::fprintf(stderr, "coverage-standin: no port to connect to\n");
        return usage();
    }
    // The program that started it going (however it ends) is a SIGTERM: a companion never
    // outlives its program. A parent already gone before this counts the same.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) return 0;
    const qv::standin::StopSignals stopSignals;  // before the stand-in's thread starts
    qv::standin::CoverageStandin mapper(options);
    std::string error;
    if (!mapper.start(&error)) {
        std::fprintf(stderr, "coverage-standin: %s\n", error.c_str());
        return 0;
    }
    while (!mapper.finished() && !stopSignals.arrivedWithinTick()) {
    }
    mapper.stop();
    return 0;
}
