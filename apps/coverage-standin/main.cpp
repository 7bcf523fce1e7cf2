// coverage-standin: takes the coverage mapper's place for the demo and the tests.
//   coverage-standin [--host H] [--port N] [--title T] [--keep-alive-ms N] [--give-up-ms N] [--log FILE]
// Connects to the CoverageMap port and runs until it receives the ShutdownMessage, gives up
// (when asked to), or gets SIGINT or SIGTERM. Exits at once, with status 0, when another
// program already holds the title.

#include <pthread.h>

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
