#include <gtest/gtest.h>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "navigation/merge/SegyDataProcessor.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/navigation/merge/FakeNeighbours.h"

namespace qv {
namespace {

SonarMessagePtr makePing(uint8_t subsystem, uint8_t channel) {
    SonarMessagePtr m = makeMessage(MessageType::SonarDataMessage, kSonarDataHeaderSize, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    return m;
}

TEST(SegyDataProcessor, RoutesBySourceAndTimePort) {
    SonarMessagePtr ping = makePing(SubsystemSideScan0, 0);
    SonarMessagePtr onTimePort = makeNmeaTextMessage("$GPZDA\n", 7, {});
    SonarMessagePtr onNavPort = makeNmeaTextMessage("$GPGGA\n", 3, {});
    struct Case { const SonarMessage* m; int32_t source; int timePort; std::optional<NavRoute> route; };
    const Case cases[] = {
        {ping.get(), MessageSourceSonarData, 7, NavRoute::Live},
        {ping.get(), MessageSourceSonarCommand, 7, NavRoute::Live},
        {ping.get(), MessageSourceLocal, 7, NavRoute::Live},
        {ping.get(), MessageSourceDisplay, 7, NavRoute::Live},
        {ping.get(), MessageSourceBathyEngine, 7, NavRoute::Live},
        {ping.get(), MessageSourcePlayback, 7, NavRoute::Playback},
        {ping.get(), MessageSourceBathyEnginePlayback, 7, NavRoute::Playback},
        {ping.get(), MessageSourceSensor, 0, NavRoute::Live},
        {onTimePort.get(), MessageSourceSensor, 7, NavRoute::TimePort},
        {onTimePort.get(), MessageSourceSonarData, 7, NavRoute::Live},  // the sonar's own port 7
        {onTimePort.get(), MessageSourceSensor, 0, NavRoute::Live},
        {onNavPort.get(), MessageSourceSensor, 7, NavRoute::Live},
        {ping.get(), 0, 7, std::nullopt},
        {ping.get(), 9, 7, std::nullopt},
        {ping.get(), MessageSourceIdle, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SegyDataProcessor::route(*c.m, c.source, c.timePort), c.route)
            << c.m->header.type << " from " << c.source;
    }
}

TEST(SegyDataProcessor, CompletesPingsWithTheSettingsCopyItTook) {
    test::FakeNeighbours n;
    n.ping.laybackSource = 1;
    n.ping.cableOutSource = 0;
    n.ping.manualCableOut = 100;
    n.ping.depthSource = 5;
    NavSettings settings;
    settings.activeOffsets[kOffsetHeight] = 20;
    SegyDataProcessor merge(n, [&] { return settings; });

    merge.preProcess(nullptr, MessageSourceIdle);  // the idle pass takes the first copy
    settings.activeOffsets[kOffsetHeight] = 0;     // not yet signalled

    SonarMessagePtr ping = makePing(SubsystemSideScan0, 0);
    sonarDataHeader(*ping)->depth = 40'000;
    merge.preProcess(ping.get(), MessageSourceSonarData);
    EXPECT_FLOAT_EQ(sonarDataHeader(*ping)->layback, 80.0f);  // sqrt(100^2 - (40 + 20)^2)

    merge.settingsChanged();
    SonarMessagePtr next = makePing(SubsystemSideScan0, 0);
    sonarDataHeader(*next)->depth = 60'000;
    merge.preProcess(next.get(), MessageSourceSonarData);
    EXPECT_FLOAT_EQ(sonarDataHeader(*next)->layback, 80.0f);  // sqrt(100^2 - 60^2)

    SonarMessagePtr ignored = makePing(SubsystemSideScan0, 0);
    merge.preProcess(ignored.get(), 9);
    EXPECT_FLOAT_EQ(sonarDataHeader(*ignored)->layback, 0.0f);
}

TEST(SegyDataProcessor, EventResetAndCableEffectsGoThroughTheNeighbours) {
    test::FakeNeighbours n;
    n.ping.markNumber = 12;
    n.ping.cableOutSource = 3;
    SegyDataProcessor merge(n, [] { return NavSettings{}; });
    merge.requestEventNumberReset(12);  // the operator typed 12: not an event
    SonarMessagePtr ping = makePing(SubsystemSideScan0, 1);
    sonarDataHeader(*ping)->cableOut = 505;
    merge.preProcess(ping.get(), MessageSourceSonarData);
    EXPECT_EQ(sonarDataHeader(*ping)->fullMarkNumber(), 0u);
    ASSERT_EQ(n.effects.size(), 1u);
    EXPECT_FLOAT_EQ(n.effects[0].currentCableOut.value(), 50.5f);

    n.ping.markNumber = 13;  // a new event
    SonarMessagePtr marked = makePing(SubsystemSideScan0, 1);
    merge.preProcess(marked.get(), MessageSourceSonarData);
    EXPECT_EQ(sonarDataHeader(*marked)->fullMarkNumber(), 13u);
}

}  // namespace
}  // namespace qv
