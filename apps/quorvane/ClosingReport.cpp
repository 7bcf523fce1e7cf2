#include "apps/quorvane/ClosingReport.h"

#include <cmath>
#include <cstdio>

namespace qv {

namespace {

std::string format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

using ull = unsigned long long;

}  // namespace

std::vector<std::string> closingReport(const PingCounter& received, const StorageDataProcessor::PingCounts& recorded,
                                       int64_t waterfallLines) {
    std::vector<std::string> lines;
    std::string bySubsystem;
    for (int s = 0; s < 256; ++s) {
        const uint64_t n = received.pings(static_cast<uint8_t>(s));
        if (n == 0) continue;
        bySubsystem += (bySubsystem.empty() ? " (subsystem " : ", ") + std::to_string(s) + ": " + std::to_string(n);
    }
    if (!bySubsystem.empty()) bySubsystem += ")";
    lines.push_back(format("quorvane: %llu pings received%s in %llu messages, %lld waterfall lines shown",
                           static_cast<ull>(received.pings()), bySubsystem.c_str(),
                           static_cast<ull>(received.messages()), static_cast<long long>(waterfallLines)));
    std::string position = "no position";
    if (const auto p = received.lastPosition()) {
        position = format("the last at %.6f %c, %.6f %c", std::fabs(p->latitude), p->latitude < 0 ? 'S' : 'N',
                          std::fabs(p->longitude), p->longitude < 0 ? 'W' : 'E');
    }
    lines.push_back(format("quorvane: %llu pings carried a position, %s",
                           static_cast<ull>(received.pingsWithPosition()), position.c_str()));
    const uint64_t notRecorded = received.pings() > recorded.recorded ? received.pings() - recorded.recorded : 0;
    const uint64_t explained =
        recorded.beforeRecording + recorded.afterRecording + recorded.notTaken + recorded.recordError;
    const uint64_t lost = notRecorded > explained ? notRecorded - explained : 0;
    lines.push_back(format("quorvane: %llu pings recorded, %llu not recorded: %llu before recording started, "
                           "%llu after recording stopped at the exit, %llu of kinds no file takes, "
                           "%llu lost to a record error, "
                           "%llu lost between the sonar input and the recorder",
                           static_cast<ull>(recorded.recorded), static_cast<ull>(notRecorded),
                           static_cast<ull>(recorded.beforeRecording), static_cast<ull>(recorded.afterRecording),
                           static_cast<ull>(recorded.notTaken), static_cast<ull>(recorded.recordError),
                           static_cast<ull>(lost)));
    return lines;
}

}  // namespace qv
