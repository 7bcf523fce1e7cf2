// The closing report counts pings, not messages, and accounts for every ping not recorded.
#include <gtest/gtest.h>

#include "apps/quorvane/ClosingReport.h"
#include "apps/quorvane/PingCounter.h"
#include "core/settings/StorageKinds.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"

namespace qv {
namespace {

SonarMessagePtr ping(uint8_t subsystem, uint8_t channel, uint32_t number, bool withPosition = false) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 16, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    SonarDataHeader h{};
    h.pingNumber = number;
    if (withPosition) {
        h.validityFlags = ValidPosition;
        h.coordinateUnits = CoordinatesGeographic;
        h.latitudeOrY = static_cast<int32_t>(57.5 * 600000);    // minutes x 10000
        h.longitudeOrX = static_cast<int32_t>(-11.25 * 600000);
    }
    h.writeTo(m->body());
    return m;
}

TEST(ClosingReport, CountsPingsPerSubsystemPositionsAndWhatWasNotRecorded) {
    PingCounter counter;
    // Two side-scan pings of two sides, one sub-bottom ping of two channels, then an element
    // ping of four messages; the second side-scan ping carries a position.
    for (uint32_t n : {7u, 8u}) {
        for (uint8_t side : {0, 1}) counter.process(ping(20, side, n, n == 8).get(), MessageSourceSonarData, 0);
    }
    for (uint8_t channel : {0, 1}) counter.process(ping(0, channel, 3).get(), MessageSourceSonarData, 0);
    for (uint8_t element = 0; element < 4; ++element) counter.process(ping(40, element, 9).get(), MessageSourceSonarData, 0);
    counter.process(nullptr, MessageSourceIdle, 0);
    counter.process(makeMessage(KeepAliveMessage, 4, CommandGet).get(), MessageSourceSonarData, 0);
    EXPECT_EQ(counter.pings(), 4u);
    EXPECT_EQ(counter.messages(), 10u);
    EXPECT_EQ(counter.pings(20), 2u);
    EXPECT_EQ(counter.pingsWithPosition(), 1u);

    StorageDataProcessor::PingCounts recorded{
        .recorded = 1, .beforeRecording = 1, .afterRecording = 1, .notTaken = 0, .recordError = 1};
    const std::vector<std::string> lines = closingReport(counter, recorded, {.drawn = 12}, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "quorvane: 4 pings received from the sonar (subsystem 0: 1, 20: 2, 40: 1), 0 pings it did not "
                        "deliver (gaps in its ping numbers), in 10 messages, 0 pings played back in 0 messages, 12 "
                        "waterfall lines shown");
    EXPECT_EQ(lines[1], "quorvane: 1 pings carried a position, the last at 57.500000 N, 11.250000 W");
    EXPECT_EQ(lines[2], "quorvane: 1 pings recorded, 3 not recorded: 1 before recording started, 1 while recording "
                        "was stopped, 0 of kinds no file takes, 1 lost to a record error, 0 not recorded because the disk was behind; "
                        "recording was stopped before "
                        "the exit; of the pings received, 0 lost between the sonar input and the recorder");
}

// Where the files of the last recording end, by subsystem and as each kind wrote them: said on a
// line of their own, one ping per subsystem where every kind ends at it, each kind's own where
// one does not; nothing when a record error cut the files short.
TEST(ClosingReport, SaysThePingEachKindOfTheLastRecordingEndsAt) {
    PingCounter counter;
    const std::vector<StorageDataProcessor::RecordingEnd> ends{
        {20, KindOkd, 812}, {20, KindXtfLow, 812}, {21, KindOkd, 811}, {21, KindXtfHigh, 811}};
    StorageDataProcessor::PingCounts recorded{.recorded = 7};
    std::vector<std::string> lines = closingReport(counter, recorded, {}, false, "Line.okd, LineL.xtf", ends);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "quorvane: the last record set: Line.okd, LineL.xtf");
    EXPECT_EQ(lines[4], "quorvane: every file kind of the last recording ends at the same ping: subsystem 20 ping 812, "
                        "subsystem 21 ping 811");

    const std::vector<StorageDataProcessor::RecordingEnd> apart{
        {20, KindOkd, 813}, {20, KindXtfLow, 812}, {21, KindOkd, 811}, {21, KindXtfHigh, 811}};
    lines = closingReport(counter, recorded, {}, false, "Line.okd, LineL.xtf", apart);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "quorvane: the file kinds of the last recording do not end at the same ping: subsystem 20: "
                        "ping 813 in .okd, ping 812 in L.xtf; subsystem 21 ping 811");

    EXPECT_EQ(closingReport(counter, recorded, {}, false, "Line.okd").size(), 4u) << "nothing recorded: no line";
    recorded.recordError = 1;
    EXPECT_EQ(closingReport(counter, recorded, {}, false, "Line.okd", ends).size(), 4u);
}

// The gaps in each subsystem's ping numbers from the sonar link are pings the sonar did not
// deliver: every side of a ping is one ping, a step back or a jump past a new numbering is a
// sonar that numbers afresh, and played pings are the file's.
TEST(ClosingReport, GapsInASubsystemsPingNumbersArePingsTheSonarDidNotDeliver) {
    PingCounter counter;
    const struct {
        uint8_t subsystem;
        uint32_t ping;
        int32_t source;
    } stream[] = {
        {20, 1, MessageSourceSonarData}, {20, 2, MessageSourceSonarData}, {20, 5, MessageSourceSonarData},  // 3, 4
        {21, 10, MessageSourceSonarData}, {21, 9, MessageSourceSonarData},                                  // back: afresh
        {21, 12, MessageSourceSonarData},                                                                   // 10, 11
        {0, 100, MessageSourceSonarData}, {0, 100 + PingCounter::kNewNumbering + 1, MessageSourceSonarData},
        {20, 40, MessageSourcePlayback}, {20, 6, MessageSourceSonarData}, {20, 9, MessageSourceSonarData},       // 7, 8
    };
    for (const auto& p : stream)
        for (uint8_t side : {0, 1}) counter.process(ping(p.subsystem, side, p.ping).get(), p.source, 0);
    EXPECT_EQ(counter.undelivered(20), 4u);
    EXPECT_EQ(counter.undelivered(21), 2u);
    EXPECT_EQ(counter.undelivered(0), 0u);
    EXPECT_EQ(counter.undelivered(), 6u);
    const std::string first = closingReport(counter, {}, {}, false)[0];
    EXPECT_NE(first.find(", 6 pings it did not deliver (gaps in its ping numbers: subsystem 20: 4, 21: 2), in 20 "
                         "messages"),
              std::string::npos)
        << first;
}

// Pings played back from a file are no pings received from the sonar: the report says them
// apart, and the recorder's count is set against both.
TEST(ClosingReport, PlayedPingsAreSaidApartFromThoseReceived) {
    PingCounter counter;
    for (uint32_t n = 1; n <= 5; ++n)
        for (uint8_t side : {0, 1}) counter.process(ping(20, side, n).get(), MessageSourceSonarData, 0);
    for (uint32_t n = 1; n <= 3; ++n)
        for (uint8_t side : {0, 1}) counter.process(ping(20, side, n).get(), MessageSourcePlayback, 0);
    EXPECT_EQ(counter.pings(), 5u);
    EXPECT_EQ(counter.playedPings(), 3u);
    StorageDataProcessor::PingCounts recorded{.recorded = 7, .beforeRecording = 1};
    const std::vector<std::string> lines = closingReport(counter, recorded, {.drawn = 8}, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "quorvane: 5 pings received from the sonar (subsystem 20: 5), 0 pings it did not deliver (gaps "
                        "in its ping numbers), in 10 messages, 3 pings played back in 6 messages, 8 waterfall lines shown");
    EXPECT_NE(lines[2].find("; of the pings received and played back, 0 lost between the sonar input and the recorder"),
              std::string::npos)
        << lines[2];
}

// Lines drawn in a waterfall nobody could see (a hidden frame's) are not said to be shown: the
// report names them apart, and the two add up to what was drawn.
TEST(ClosingReport, LinesDrawnOffScreenAreNotSaidToBeShown) {
    PingCounter counter;
    for (uint8_t side : {0, 1}) counter.process(ping(20, side, 1).get(), MessageSourceSonarData, 0);
    const StorageDataProcessor::PingCounts recorded{.recorded = 1};
    const struct {
        WaterfallLineCounts lines;
        std::string tail;
    } cases[] = {
        {{.drawn = 290, .offScreen = 288}, "2 waterfall lines shown, 288 more drawn in waterfalls that were not on screen"},
        {{.drawn = 288, .offScreen = 288}, "0 waterfall lines shown, 288 more drawn in waterfalls that were not on screen"},
        {{.drawn = 2}, "0 pings played back in 0 messages, 2 waterfall lines shown"},
    };
    for (const auto& c : cases) {
        const std::string first = closingReport(counter, recorded, c.lines, false)[0];
        EXPECT_TRUE(first.ends_with(c.tail)) << first;
    }
}

// The parts of what was not recorded add up to it whatever the recorder counted, and "at the
// exit" is said only when recording ran until the exit.
TEST(ClosingReport, ThePartsAddUpAndTheExitIsNamedOnlyWhenRecordingRanToIt) {
    PingCounter counter;
    for (uint32_t n = 1; n <= 10; ++n) counter.process(ping(20, 0, n).get(), MessageSourceSonarData, 0);
    struct Case {
        StorageDataProcessor::PingCounts recorded;
        bool atExit;
        std::string line;
    };
    const Case cases[] = {
        {{.recorded = 6, .beforeRecording = 3, .afterRecording = 0, .notTaken = 1}, true,
         "quorvane: 6 pings recorded, 4 not recorded: 3 before recording started, 0 while recording was stopped, "
         "1 of kinds no file takes, 0 lost to a record error, 0 not recorded because the disk was behind; recording was stopped at the exit; of the pings received, 0 lost between the sonar "
         "input and the recorder"},
        {{.recorded = 2, .beforeRecording = 3, .afterRecording = 5, .notTaken = 0}, false,
         "quorvane: 2 pings recorded, 8 not recorded: 3 before recording started, 5 while recording was stopped, "
         "0 of kinds no file takes, 0 lost to a record error, 0 not recorded because the disk was behind; recording was stopped before the exit; of the pings received, 0 lost between the "
         "sonar input and the recorder"},
        {{.recorded = 0, .beforeRecording = 10, .afterRecording = 0, .notTaken = 0}, false,
         "quorvane: 0 pings recorded, 10 not recorded: 10 before recording started, 0 while recording was stopped, "
         "0 of kinds no file takes, 0 lost to a record error, 0 not recorded because the disk was behind; of the pings received, 0 lost between the sonar input and the recorder"},
        // Pings the disk could not take, by subsystem.
        {{.recorded = 5, .beforeRecording = 1, .diskBehind = 4, .diskBehindBySubsystem = {{20, 3}, {21, 1}}}, true,
         "quorvane: 5 pings recorded, 5 not recorded: 1 before recording started, 0 while recording was stopped, "
         "0 of kinds no file takes, 0 lost to a record error, 4 not recorded because the disk was behind (subsystem 20: 3, "
         "21: 1); recording was stopped at the exit; of the pings received, 0 lost between the sonar input and the "
         "recorder"},
        // A recorder that counted more pings than were received says so instead of a sum that fails.
        {{.recorded = 4, .beforeRecording = 6, .afterRecording = 2, .notTaken = 1}, false,
         "quorvane: 4 pings recorded, 9 not recorded: 6 before recording started, 2 while recording was stopped, "
         "1 of kinds no file takes, 0 lost to a record error, 0 not recorded because the disk was behind; recording was stopped before the exit; the recorder counted 3 pings more than "
         "were received"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = closingReport(counter, c.recorded, {}, c.atExit);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.line);
    }
}

// How far behind the disk the recording fell at worst is said on a line of its own once the
// recorder queued anything.
TEST(ClosingReport, SaysTheMostTheRecordersQueueHeld) {
    PingCounter counter;
    counter.process(ping(20, 0, 1).get(), MessageSourceSonarData, 0);
    const StorageDataProcessor::PingCounts recorded{.recorded = 1, .queuePeakBytes = 3 * 1024 * 1024 + 512 * 1024,
                                                    .queuePeakWaitMs = 1250};
    const std::vector<std::string> lines = closingReport(counter, recorded, {}, true);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "quorvane: the recorder's queue held at most 3670016 bytes (3.5 MiB), a message waited in it "
                        "at most 1250 ms");
}

}  // namespace
}  // namespace qv
