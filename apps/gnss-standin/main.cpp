// gnss-standin: a GNSS receiver with a heading sensor on a serial port, for the demo and for
// manual runs.
//   gnss-standin [--link PATH] [--rate HZ] [--track-epoch MS] [--replay LOG]
// Opens a pseudo-terminal and writes NMEA-0183 sentences to it until SIGINT or SIGTERM: GGA,
// RMC, VTG and HDT for the towfish's survey track (the one the sonar stand-in's pings follow)
// at --rate fixes a second (1 to 10, default 1) and ZDA once a second, or the sentences of a
// recorded log (--replay) at its own pace, over and over. The survey pattern starts its first
// line at --track-epoch (ms since 1970), as the sonar stand-in's does. Prints the terminal's path (and makes
// PATH a symbolic link to it with --link), and at the end what it wrote.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "standins/gnss/GnssStandin.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: gnss-standin [--link PATH] [--rate HZ] [--track-epoch MS] [--replay LOG]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qv::standin::GnssStandinOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--link") {
            options.linkPath = value;
        } else if (arg == "--rate") {
            options.fixesPerSecond = std::atoi(value.c_str());
            if (options.fixesPerSecond < 1 || options.fixesPerSecond > 10) return usage();
        } else if (arg == "--track-epoch") {
            options.track.epochUnixMs = std::atoll(value.c_str());
        } else if (arg == "--replay") {
            std::string error;
            options.replay = qv::standin::NmeaReplay::load(value, &error);
            if (!options.replay) {
                std::fprintf(stderr, "gnss-standin: %s\n", error.c_str());
                return 1;
            }
        } else {
            return usage();
        }
    }
    // The writing thread inherits the blocked signals; main waits for them below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qv::standin::GnssStandin gnss(options);
    std::string error;
    if (!gnss.start(&error)) {
        std::fprintf(stderr, "gnss-standin: %s\n", error.c_str());
        return 1;
    }
    std::printf("gnss-standin: serial port %s%s%s\n", gnss.terminalPath().c_str(),
                options.linkPath.empty() ? "" : ", linked as ", options.linkPath.c_str());
    std::fflush(stdout);
    while (sigwaitinfo(&stopSignals, nullptr) <= 0) {
    }
    gnss.stop();
    std::printf("gnss-standin: %llu sentences written (%llu fixes), %llu thrown away unread\n",
                static_cast<unsigned long long>(gnss.sentencesWritten()),
                static_cast<unsigned long long>(gnss.fixesWritten()),
                static_cast<unsigned long long>(gnss.sentencesDropped()));
    return 0;
}
