// printer-standin: takes a network chart printer's place for the demo and the tests.
//   printer-standin [--type T] [--host H] [--port N] [--pgm FILE]
// Emulates printer type T (5 by default) on the port (and, for types 2, 7 and 9, the control
// port above it) until SIGINT or SIGTERM; prints the port at start, and at the end the lines it
// received and what broke its expectations. With --pgm it writes the lines as a picture.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "standins/printer/PrinterStandin.h"
#include "standins/sonar/StopSignals.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: printer-standin [--type T] [--host H] [--port N] [--pgm FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::PrinterStandinOptions options;
    std::string pgm;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (arg == "--type") options.type = std::atoi(value.c_str());
        else if (arg == "--host") options.address = value;
        else if (arg == "--port") options.port = static_cast<uint16_t>(std::atoi(value.c_str()));
        else if (arg == "--pgm") pgm = value;
        else return usage();
    }
    if (options.type < 0 || options.type > 12) return usage();
    const qv::standin::StopSignals stopSignals;  // before the stand-in's thread starts
    qv::standin::PrinterStandin printer(options);
    std::string error;
    if (!printer.start(&error)) {
        std::fprintf(stderr, "printer-standin: %s\n", error.c_str());
        return 1;
    }
    std::printf("printer-standin: type %d listening on port %u\n", options.type, static_cast<unsigned>(printer.port()));
    std::fflush(stdout);
    while (!stopSignals.arrivedWithinTick()) {
    }
    printer.stop();
    if (!pgm.empty() && !printer.writePgm(pgm)) std::fprintf(stderr, "printer-standin: cannot write %s\n", pgm.c_str());
    std::printf("printer-standin: %zu lines received\n", printer.lineCount());
    for (const std::string& e : printer.errors()) std::printf("printer-standin: %s\n", e.c_str());
    return 0;
}
