#include "apps/quorvane/ClosingReport.h"

#include <cmath>
#include <cstdio>

#include "core/settings/StorageKinds.h"

namespace qv {

namespace {

std::string format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

using ull = unsigned long long;

// Where each file kind of the last recording ends, by subsystem, as the files were written: one
// ping per subsystem where every kind that took it ends there, else each kind's own.
std::string recordingEndsLine(const std::vector<StorageDataProcessor::RecordingEnd>& ends) {
    std::vector<std::string> parts;
    bool allSame = true;
    for (size_t i = 0, next = 0; i < ends.size(); i = next) {
        bool same = true;
        for (next = i; next < ends.size() && ends[next].subsystem == ends[i].subsystem; ++next)
            same = same && ends[next].ping == ends[i].ping;
        allSame = allSame && same;
        std::string part = format("subsystem %d", ends[i].subsystem);
        if (same) part += format(" ping %u", ends[i].ping);
        for (size_t k = i; k < next && !same; ++k)
            part += format("%s ping %u in %s", k == i ? ":" : ",", ends[k].ping,
                           std::string(kOutputKindEndings[static_cast<size_t>(ends[k].kind)]).c_str());
        parts.push_back(std::move(part));
    }
    std::string line = allSame ? "quorvane: every file kind of the last recording ends at the same ping: "
                               : "quorvane: the file kinds of the last recording do not end at the same ping: ";
    for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : allSame ? ", " : "; ") + parts[i];
    return line;
}

// " (subsystem 20: 3, 21: 4)", or nothing when the list is empty.
std::string bySubsystemText(const std::vector<std::pair<uint8_t, uint64_t>>& counts) {
    std::string text;
    for (const auto& [subsystem, n] : counts)
        text += format("%s%d: %llu", text.empty() ? " (subsystem " : ", ", subsystem, static_cast<ull>(n));
    return text.empty() ? text : text + ")";
}

}  // namespace

std::vector<std::string> closingReport(const PingCounter& received, const StorageDataProcessor::PingCounts& recorded,
                                       const WaterfallLineCounts& waterfallLines, bool recordingAtExit,
                                       const std::string& recordFiles,
                                       const std::vector<StorageDataProcessor::RecordingEnd>& ends) {
    std::vector<std::string> lines;
    std::vector<std::pair<uint8_t, uint64_t>> pings, undelivered;
    for (int s = 0; s < 256; ++s) {
        if (const uint64_t n = received.pings(static_cast<uint8_t>(s))) pings.emplace_back(s, n);
        if (const uint64_t n = received.undelivered(static_cast<uint8_t>(s))) undelivered.emplace_back(s, n);
    }
    const std::string bySubsystem = bySubsystemText(pings);
    // Lines drawn where nobody could see them are no lines shown; they are named apart.
    const std::string offScreen =
        waterfallLines.offScreen > 0
            ? format(", %lld more drawn in waterfalls that were not on screen",
                     static_cast<long long>(waterfallLines.offScreen))
            : std::string();
    // What the sonar did not deliver, by the gaps in its ping numbers, before " in N messages"
    // so that readers of the line find the counts after it where they were.
    std::string gaps = bySubsystemText(undelivered);
    gaps = gaps.empty() ? " (gaps in its ping numbers)" : " (gaps in its ping numbers: " + gaps.substr(2, gaps.size() - 3) + ")";
    lines.push_back(format("quorvane: %llu pings received from the sonar%s, %llu pings it did not deliver%s, in %llu "
                           "messages, %llu pings played back in %llu messages, %lld waterfall lines shown%s",
                           static_cast<ull>(received.pings()), bySubsystem.c_str(), static_cast<ull>(received.undelivered()),
                           gaps.c_str(), static_cast<ull>(received.messages()), static_cast<ull>(received.playedPings()),
                           static_cast<ull>(received.playedMessages()), static_cast<long long>(waterfallLines.shown()),
                           offScreen.c_str()));
    std::string position = "no position";
    if (const auto p = received.lastPosition()) {
        position = format("the last at %.6f %c, %.6f %c", std::fabs(p->latitude), p->latitude < 0 ? 'S' : 'N',
                          std::fabs(p->longitude), p->longitude < 0 ? 'W' : 'E');
    }
    lines.push_back(format("quorvane: %llu pings carried a position, %s",
                           static_cast<ull>(received.pingsWithPosition()), position.c_str()));
    // The parts are the recorder's own counts, so they add up to what it did not record; the
    // pings received that never reached it are said apart.
    const uint64_t notRecorded = recorded.beforeRecording + recorded.afterRecording + recorded.notTaken +
                                 recorded.elementsNotTaken + recorded.recordError + recorded.diskBehind;
    const uint64_t reached = recorded.recorded + notRecorded;
    // Element pings only where some went to the engine unrecorded.
    const std::string elements =
        recorded.elementsNotTaken > 0
            ? format("%llu element pings that go to the engine, ", static_cast<ull>(recorded.elementsNotTaken))
            : std::string();
    std::string line = format("quorvane: %llu pings recorded, %llu not recorded: %llu before recording started, "
                              "%llu while recording was stopped, %llu of kinds no file takes, %s%llu lost to a record error",
                              static_cast<ull>(recorded.recorded), static_cast<ull>(notRecorded),
                              static_cast<ull>(recorded.beforeRecording), static_cast<ull>(recorded.afterRecording),
                              static_cast<ull>(recorded.notTaken), elements.c_str(), static_cast<ull>(recorded.recordError));
    line += format(", %llu not recorded because the disk was behind%s", static_cast<ull>(recorded.diskBehind),
                   bySubsystemText(recorded.diskBehindBySubsystem).c_str());
    // Of them, what the queue still held when the disk made no more progress at the exit.
    if (recorded.notWrittenAtExit > 0)
        line += format(" (%llu of them still waiting for the disk at the exit, not written)",
                       static_cast<ull>(recorded.notWrittenAtExit));
    if (recordingAtExit) {
        line += "; recording was stopped at the exit";
    } else if (reached - recorded.beforeRecording > 0) {
        line += "; recording was stopped before the exit";
    }
    if (recorded.madeRecorded > 0) {
        line += format("; besides the pings, %llu traces made here (from element pings, and the nadir gap filler's) "
                       "recorded",
                       static_cast<ull>(recorded.madeRecorded));
    }
    // Played pings reach the recorder as the received ones do.
    const uint64_t input = received.pings() + received.playedPings();
    const char* inputName = received.playedPings() > 0 ? "received and played back" : "received";
    if (input >= reached) {
        line += format("; of the pings %s, %llu lost between the sonar input and the recorder", inputName,
                       static_cast<ull>(input - reached));
    } else {
        line += format("; the recorder counted %llu pings more than were %s", static_cast<ull>(reached - input), inputName);
    }
    lines.push_back(line);
    if (!recordFiles.empty()) lines.push_back("quorvane: the last record set: " + recordFiles);
    if (!ends.empty() && recorded.recordError == 0) lines.push_back(recordingEndsLine(ends));
    // How far behind the disk the recording fell at worst (said once the recorder queued any).
    if (recorded.queuePeakBytes > 0) {
        lines.push_back(format("quorvane: the recorder's queue held at most %llu bytes (%.1f MiB), a message waited in "
                               "it at most %lld ms",
                               static_cast<ull>(recorded.queuePeakBytes),
                               static_cast<double>(recorded.queuePeakBytes) / (1024.0 * 1024.0),
                               static_cast<long long>(recorded.queuePeakWaitMs)));
    }
    return lines;
}

}  // namespace qv
