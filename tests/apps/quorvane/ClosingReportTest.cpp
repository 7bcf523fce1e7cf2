// The closing report counts pings, not messages, and accounts for every ping not recorded.
#include <gtest/gtest.h>

#include "apps/quorvane/ClosingReport.h"
#include "apps/quorvane/PingCounter.h"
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
    const std::vector<std::string> lines = closingReport(counter, recorded, 12);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "quorvane: 4 pings received (subsystem 0: 1, 20: 2, 40: 1) in 10 messages, 12 waterfall lines shown");
    EXPECT_EQ(lines[1], "quorvane: 1 pings carried a position, the last at 57.500000 N, 11.250000 W");
    EXPECT_EQ(lines[2], "quorvane: 1 pings recorded, 3 not recorded: 1 before recording started, 1 after recording "
                        "stopped at the exit, 0 of kinds no file takes, 1 lost to a record error, 0 lost between the "
                        "sonar input and the recorder");
}

}  // namespace
}  // namespace qv
