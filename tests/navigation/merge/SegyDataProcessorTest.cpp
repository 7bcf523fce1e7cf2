/*
 * Drives the navigation merge through preProcess and checks what it leaves behind: fields filled
 * into a ping's header, values handed to the fake neighbours, and the state kept per route. A
 * message's source and port first pick a route; sentences update that route's state, and later
 * pings on the same route read it. Settings are copied rather than read live, so a change counts
 * after settingsChanged. The neighbours stand for the rest of the program and are given to the
 * processor by reference, so each test builds them first and can alter them between messages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/clock/ProgramClock.h"
#include "common/messages/SonarDataHeader.h"
#include "navigation/merge/SegyDataProcessor.h"
#include "navigation/serial/NmeaTextMessage.h"
#include "tests/navigation/merge/FakeNeighbours.h"

namespace qv {
namespace {

// The body has room for exactly one sonar data header and no samples, which is enough for tests
// that write and read it through sonarDataHeader.
SonarMessagePtr makePing(uint8_t subsystem, uint8_t channel) {
    SonarMessagePtr m = makeMessage(MessageType::SonarDataMessage, kSonarDataHeaderSize, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    return m;
}

// The time port route needs three things at once: a text sentence, the sensor source and a port
// equal to a non-zero timePort. A sentence on port 7 with timePort 7 goes to TimePort from the
// sensor source, but to Live from the sonar source or when timePort is 0. Sources outside the
// known set give no route at all.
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

// Both pings expect 80 m, and the numbers are picked so that a wrong settings copy shows. Had the
// first ping used the new height 0, it would give sqrt(100^2 - 40^2), about 91.7; had the second
// kept the old height 20, it would give sqrt(100^2 - 80^2) = 60.
TEST(SegyDataProcessor, CompletesPingsWithTheSettingsCopyItTook) {
    test::FakeNeighbours n;
    n.ping.laybackSource = 1;
    n.ping.cableOutSource = 0;
    n.ping.manualCableOut = 100;
    n.ping.depthSource = 5;
    NavSettings settings;
    settings.activeOffsets[kOffsetHeight] = 20;
    // The lambda captures settings by reference and returns a copy, so edits below reach the
    // processor when it next asks, not at the moment they are made.
    SegyDataProcessor merge(n, [&] { return settings; });

    merge.preProcess(nullptr, MessageSourceIdle);  // the idle pass takes the first copy
    settings.activeOffsets[kOffsetHeight] = 0;     // not yet signalled

    SonarMessagePtr ping = makePing(SubsystemSideScan0, 0);
    // Depth in the header is in millimetres: 40'000 is the 40 m of the formula below.
    sonarDataHeader(*ping)->depth = 40'000;
    merge.preProcess(ping.get(), MessageSourceSonarData);
    EXPECT_FLOAT_EQ(sonarDataHeader(*ping)->layback, 80.0f);  // sqrt(100^2 - (40 + 20)^2)

    merge.settingsChanged();
    SonarMessagePtr next = makePing(SubsystemSideScan0, 0);
    sonarDataHeader(*next)->depth = 60'000;
    merge.preProcess(next.get(), MessageSourceSonarData);
    EXPECT_FLOAT_EQ(sonarDataHeader(*next)->layback, 80.0f);  // sqrt(100^2 - 60^2)

    SonarMessagePtr ignored = makePing(SubsystemSideScan0, 0);
    // Source 9 has no route, so the ping passes through with its layback still 0.
    merge.preProcess(ignored.get(), 9);
    EXPECT_FLOAT_EQ(sonarDataHeader(*ignored)->layback, 0.0f);
}

TEST(SegyDataProcessor, EventResetAndCableEffectsGoThroughTheNeighbours) {
    test::FakeNeighbours n;
    n.ping.markNumber = 12;
    n.ping.cableOutSource = 3;
    SegyDataProcessor merge(n, [] { return NavSettings{}; });
    // The reset holds for as long as the neighbours' mark number equals the number given here.
    // While it is still 12 a ping carries mark 0; the first different number, 13 below, is a real
    // event and is written out again.
    merge.requestEventNumberReset(12);  // the operator typed 12: not an event
    SonarMessagePtr ping = makePing(SubsystemSideScan0, 1);
    // Cable out in the header is in decimetres, so 505 reaches the cable effects as 50.5 m.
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

// The program clock the sentences and pings of these tests are stamped on.
ProgramClock testClock;

// The default port 1 is not the time port that some tests configure as 9, so a plain call makes an
// ordinary navigation sentence.
SonarMessagePtr sentence(const char* text, uint8_t port = 1) {
    return makeNmeaTextMessage(text, port, testClock.getProgramTime());
}

// Sends one ping through the merge and returns its header by value, because the message itself is
// released when this function ends.
SonarDataHeader pingAfter(SegyDataProcessor& merge, int32_t source = MessageSourceSonarData) {
    SonarMessagePtr ping = makePing(SubsystemSideScan0, 0);
    sonarDataHeader(*ping)->pingTime = testClock.getProgramTime().seconds;
    merge.preProcess(ping.get(), source);
    return *sonarDataHeader(*ping);
}

constexpr const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n";
constexpr const char* kZda = "$GPZDA,194050.00,07,09,2018,00,00*6A\n";

// The mark goes from 41 to 42 with one change reported. The same kind of sentence from playback
// must not count, or replaying a recording would raise the live event number, and a heading
// sentence is no event.
TEST(SegyDataProcessor, EventSentencesMoveTheMarkNumberOnLiveDataOnly) {
    test::FakeNeighbours n;
    n.ping.markNumber = 41;
    SegyDataProcessor merge(n, [] { return NavSettings{}; });
    merge.preProcess(sentence("$GPEVT,A,first event\n").get(), MessageSourceSensor);
    EXPECT_EQ(n.ping.markNumber, 42u);
    EXPECT_EQ(n.markChanges, 1);
    merge.preProcess(sentence("$GPEVT,A,played\n").get(), MessageSourcePlayback);
    EXPECT_EQ(n.ping.markNumber, 42u);
    merge.preProcess(sentence("$GPHDT,1.0,T\n").get(), MessageSourceSensor);
    EXPECT_EQ(n.markChanges, 1);
}

// A valid position in the route's record is the proof that the sentence was parsed here. The last
// two cases differ in timePortFlag alone: on port 9 the position appears when the flag is set and
// stays absent when it is not.
TEST(SegyDataProcessor, BathymetrySystemsLeaveSentencesToTheEngine) {
    struct Case { bool kept, timePortFlag; int routedPort; bool parsed; };
    const Case cases[] = {
        {false, false, 1, false},  // live sentence: the engine's
        {true, false, 1, true},    // system types that keep navigation here
        {false, true, 9, true},     // the time port, when the system type asks for it
        {false, false, 9, false},
    };
    for (const auto& c : cases) {
        test::FakeNeighbours n;
        n.bathySystem = true;
        n.keptOnBathy = c.kept;
        n.navTimePortOnBathy = c.timePortFlag;
        NavSettings settings;
        // The second value is the port number, 9, which makes sentences from port 9 take the
        // TimePort route.
        settings.ports[kNavTimePortIndex] = {4800, 9, 1};
        SegyDataProcessor merge(n, [&] { return settings; });
        merge.preProcess(sentence(kGga, static_cast<uint8_t>(c.routedPort)).get(), MessageSourceSensor);
        // Each route keeps its own record, so the check has to look at the one this sentence was
        // sent down.
        const NavRoute r = c.routedPort == 9 ? NavRoute::TimePort : NavRoute::Live;
        EXPECT_EQ(merge.state(r).record().isValid(nav::NavSlot::Position), c.parsed)
            << c.kept << c.timePortFlag << c.routedPort;
    }
}

TEST(SegyDataProcessor, TimeSentencesReachTimeSynchronisationInGpsMode) {
    test::FakeNeighbours n;
    NavSettings settings;
    SegyDataProcessor merge(n, [&] { return settings; });
    merge.preProcess(sentence(kZda).get(), MessageSourceSensor);
    EXPECT_TRUE(n.timeCalls.empty());  // not in GPS mode
    n.gpsMode = true;
    merge.preProcess(sentence(kZda).get(), MessageSourceSensor);
    merge.preProcess(sentence(kGga).get(), MessageSourceSonarData);
    merge.preProcess(sentence("$GPHDT,1.0,T\n").get(), MessageSourceSensor);
    // One entry per time sentence: true for the ZDA, false for the GGA. The heading sentence adds
    // none.
    EXPECT_EQ(n.timeCalls, (std::vector<bool>{true, false}));
    // With a time port, only its sentences set the clock.
    settings.ports[kNavTimePortIndex] = {4800, 9, 1};
    merge.settingsChanged();
    merge.preProcess(sentence(kZda, 1).get(), MessageSourceSensor);
    merge.preProcess(sentence(kZda, 9).get(), MessageSourceSensor);
    // Only the port 9 sentence added an entry; the one on port 1 carries a time too but is passed
    // over once a time port is set.
    EXPECT_EQ(n.timeCalls, (std::vector<bool>{true, false, true}));
}

// Both message types carry the second cable value with a separate 16-bit valid word, and the value
// counts when that word is set. In the 8060 body the float is at byte 4 and the word at byte 10;
// in the auxiliary body they are at 16 and 22.
TEST(SegyDataProcessor, CableCounterSecondValue) {
    test::FakeNeighbours n;
    SegyDataProcessor merge(n, [] { return NavSettings{}; });
    SonarMessagePtr m8060 = makeMessage(MessageType::SensorMessage8060, 12, CommandReply);
    const float length = 321.5f;
    std::memcpy(m8060->body().data() + 4, &length, 4);
    merge.preProcess(m8060.get(), MessageSourceSensor);
    EXPECT_EQ(n.secondCableValue, -1.0f);  // its valid word is 0
    const int16_t valid = 1;
    std::memcpy(m8060->body().data() + 10, &valid, 2);
    merge.preProcess(m8060.get(), MessageSourceSensor);
    EXPECT_EQ(n.secondCableValue, 321.5f);

    SonarMessagePtr aux = makeMessage(MessageType::AuxSensorValueMessage, 32, CommandReply);
    const float second = 12.25f;
    std::memcpy(aux->body().data() + 16, &second, 4);
    std::memcpy(aux->body().data() + 22, &valid, 2);
    merge.preProcess(aux.get(), MessageSourceSensor);
    EXPECT_EQ(n.secondCableValue, 12.25f);
    // A 20-byte body holds the float at 16 to 19 but ends before the valid word at 22, so the
    // earlier 12.25 has to stay.
    SonarMessagePtr shortAux = makeMessage(MessageType::AuxSensorValueMessage, 20, CommandReply);
    merge.preProcess(shortAux.get(), MessageSourceSensor);  // too short: nothing read past it
    EXPECT_EQ(n.secondCableValue, 12.25f);
}

// A time of -1 means nothing has been parsed yet. A heading moves the navigation time but leaves
// the position time at -1 until a GGA arrives.
TEST(SegyDataProcessor, FreshnessTimesFollowWhatWasParsed) {
    test::FakeNeighbours n;
    SegyDataProcessor merge(n, [] { return NavSettings{}; });
    EXPECT_EQ(merge.lastNavigationMs(), -1);
    merge.preProcess(sentence("$GPHDT,1.0,T\n").get(), MessageSourceSensor);
    EXPECT_GE(merge.lastNavigationMs(), 0);
    EXPECT_EQ(merge.lastPositionMs(), -1);
    merge.preProcess(sentence(kGga).get(), MessageSourceSensor);
    EXPECT_GE(merge.lastPositionMs(), 0);
    EXPECT_TRUE(pingAfter(merge).validityFlags & ValidPosition);
    // The GGA came in live, so a playback ping, which reads the playback state, must not be given
    // its position.
    EXPECT_FALSE(pingAfter(merge, MessageSourcePlayback).validityFlags & ValidPosition);
}

}  // namespace
}  // namespace qv
