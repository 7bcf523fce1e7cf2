// diag-standin: takes the towfish diagnostic interface's place for the demo and the tests.
//   diag-standin [--host H] [--port N] [--log FILE]
// Listens for the diagnostics link and answers its status queries until SIGINT or SIGTERM;
// prints the port it listens on at start and the number of queries it answered at the end.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "standins/diagnostics/DiagStandin.h"
#include "standins/sonar/StopSignals.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: diag-standin [--host H] [--port N] [--log FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::DiagStandinOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--host") options.address = value;
        else if (arg == "--port") options.port = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--log") options.logFile = value;
        else return usage();
    }
    const qv::standin::StopSignals stopSignals;  // before the stand-in's thread starts
    qv::standin::DiagStandin diag(options);
    std::string error;
    if (!diag.start(&error)) {
        std::fprintf(stderr, "diag-standin: %s\n", error.c_str());
        return 1;
    }
    std::printf("diag-standin: listening on port %u\n", static_cast<unsigned>(diag.port()));
    std::fflush(stdout);
    while (!stopSignals.arrivedWithinTick()) {
    }
    diag.stop();
    std::printf("diag-standin: %u status queries answered\n", diag.queryCount());
    return 0;
}
