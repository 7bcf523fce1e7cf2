/*
 * Sends forwarded sensor messages into the situation and checks three things: the engine messages
 * that come out, the counters of the input's slot, and the state kept for the ping assembly.
 * Switches, sentence sources and the parameter block decide whether an input is counted, whether
 * it is parsed and which time its result carries. Results and counters add up within a test, so
 * .at(1) means the second message since the last clear. The filter tests skip the messages and
 * call filterSoundSpeed with times of their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "navigation/parser/NavParserState.h"
#include "navigation/parser/SentenceParsers.h"
#include "tests/engine/sensors/SensorFixture.h"

namespace qv::engine::test {
namespace {

std::vector<uint8_t> attitudeBody(uint32_t flags, int16_t pitch, int16_t roll, int16_t heave, uint16_t heading,
                                  int16_t temperature, size_t size = 44) {
    std::vector<uint8_t> b(size, 0);
    // A size of 43 still gets its values and flags, so in the short-body test the length alone is
    // the reason for refusal.
    if (size >= 40) {
        put(b, 24, pitch);
        put(b, 26, roll);
        put(b, 28, temperature);
        put(b, 32, heave);
        put(b, 34, heading);
        put(b, 36, flags);
    }
    return b;
}

class SensorInputs : public SensorFixture {};

TEST_F(SensorInputs, AttitudeGivesAttitudeAndTemperature) {
    const int16_t pitchCode = 1000, rollCode = -2000;
    // 0x7C0 sets bits 6 to 10. Four of them become the attitude's bits 0x0F, and 0x400 is the
    // temperature, which goes out in an environment message of its own.
    EXPECT_EQ(process(sensorMessage(AttitudeMessage, attitudeBody(0x7C0, pitchCode, rollCode, -1500, 12345, 12), kDaySeconds,
                                    480, 0, 9)),
              0);
    auto a = results.ofType(BathyAttitudeMessage);
    ASSERT_EQ(a.size(), 1u);
    const auto body = bodyOf<BathyAttitudeBody>(*a[0]);
    EXPECT_EQ(body.flags, 0x0Fu);
    // The code is a fraction of 180 degrees over 32768: 1000 gives about 5.49 degrees and -2000
    // about -10.99.
    EXPECT_FLOAT_EQ(body.pitch, float(pitchCode * 180.0 / 32768.0));
    EXPECT_FLOAT_EQ(body.roll, float(rollCode * 180.0 / 32768.0));
    // Heave comes in thousandths and heading in hundredths, so -1500 becomes -1.5 and 12345
    // becomes 123.45.
    EXPECT_FLOAT_EQ(body.heave, -1.5f);
    EXPECT_FLOAT_EQ(body.heading, 123.45f);
    EXPECT_EQ(body.seconds, kDaySeconds);
    EXPECT_EQ(body.nanoseconds, 480'000'000u);
    EXPECT_EQ(a[0]->header.sequence, 9);
    auto e = results.ofType(BathyEnvironmentMessage);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(bodyOf<BathyEnvironmentBody>(*e[0]).flags, 0x02u);
    EXPECT_FLOAT_EQ(bodyOf<BathyEnvironmentBody>(*e[0]).temperature, 12.0f);
    // The ping assembly gets the attitude.
    EXPECT_FLOAT_EQ(situation.attitude().roll, body.roll);
    EXPECT_FLOAT_EQ(situation.attitude().pitch, body.pitch);
    EXPECT_EQ(situation.attitude().milliseconds, 480);
    EXPECT_EQ(situation.lastAttitudeTime.load(), int32_t(kDaySeconds));
}

TEST_F(SensorInputs, HeaveIsNegatedWhenPositiveUp) {
    ProcessingParameterBlock b{};
    b.ProcessingFlags = ProcessingParameterBlock::kFlagHeaveUp;
    situation.parameters.set(b);
    process(sensorMessage(AttitudeMessage, attitudeBody(0x100, 0, 0, 250, 0, 0), kDaySeconds, 0));
    // 250 is 0.25 m; with the flag set the result carries -0.25. The test above has the flag clear
    // and keeps the sign.
    EXPECT_FLOAT_EQ(bodyOf<BathyAttitudeBody>(*results.ofType(BathyAttitudeMessage).at(0)).heave, -0.25f);
}

// Tells the refusals apart: -1 for no message, -2 for a body that is too short, -3 for one that is
// long enough but has nothing to use. A temperature alone does not make a 2020 usable.
TEST_F(SensorInputs, ShortBodiesAndFlaglessInputsAreNotProcessed) {
    struct Row {
        const char* what;
        uint16_t type;
        std::vector<uint8_t> body;
        int32_t result;
        int slot;
    } rows[] = {
        {"2020 a byte short", AttitudeMessage, attitudeBody(0x7C0, 1, 1, 1, 1, 1, 43), -2, SlotPitchRoll},
        {"2020 with only the temperature", AttitudeMessage, attitudeBody(0x400, 1, 1, 1, 1, 1), -3, SlotPitchRoll},
        {"2060 a byte short", PressureSensorMessage, std::vector<uint8_t>(75, 0), -2, SlotPressure},
        {"2060 without flags", PressureSensorMessage, std::vector<uint8_t>(76, 0), -3, SlotSoundSpeed},
        {"2070 a byte short", AltimeterMessage, std::vector<uint8_t>(43, 0), -2, SlotAltitude},
        {"2070 without its flag", AltimeterMessage, std::vector<uint8_t>(44, 0), -3, SlotAltitude},
        {"2091 a byte short (not yet counted as received)", ComprehensiveSensorMessage, std::vector<uint8_t>(99, 0), -2,
         SlotComprehensive},
        {"2091 without value flags", ComprehensiveSensorMessage, std::vector<uint8_t>(100, 0), -3, SlotComprehensive},
        {"2002 a byte short", NmeaTextMessage, std::vector<uint8_t>(19, 0), -2, SlotNMEA},
        {"2002 that is not a sentence", NmeaTextMessage, std::vector<uint8_t>(20, 'x'), -3, SlotNMEA},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new situation for each row starts its counters at zero. The output is shared, so the
        // number of messages is compared with the one before.
        SituationState fresh(results);
        const size_t before = results.messages.size();
        EXPECT_EQ(fresh.processSensorMessage(sensorMessage(r.type, r.body, kDaySeconds, 0).get()), r.result);
        // A short 2091 is refused before it is counted as received, unlike the other inputs, yet
        // it still counts as not processed.
        EXPECT_EQ(fresh.statistics(r.slot).received(), r.type == ComprehensiveSensorMessage && r.result == -2 ? 0u : 1u);
        EXPECT_EQ(fresh.statistics(r.slot).notProcessed(), 1u);
        EXPECT_EQ(results.messages.size(), before);
    }
    EXPECT_EQ(situation.processSensorMessage(nullptr), -1);
}

TEST_F(SensorInputs, PressureAndSoundSpeedFollowTheirSwitches) {
    std::vector<uint8_t> b(76, 0);
    put(b, 12, int32_t{14700});   // 14.7 psi
    put(b, 16, int32_t{8500});    // 8.5 C
    put(b, 20, int32_t{7});
    put(b, 24, uint32_t{0x1F});
    put(b, 28, int32_t{-3});
    put(b, 32, int32_t{1493250});  // 1493.25 m/s
    // One message feeds two slots, each behind its own switch. With the sound speed off, only the
    // pressure bit 0x01 is left of 0x1F, and the sound speed slot notes the message as not
    // processed.
    situation.setSwitch(SourceSwitch::SoundSpeed, false);
    process(sensorMessage(PressureSensorMessage, b, kDaySeconds, 0));
    auto e = bodyOf<BathyEnvironmentBody>(*results.ofType(BathyEnvironmentMessage).at(0));
    EXPECT_EQ(e.flags, 0x01u);
    EXPECT_FLOAT_EQ(e.pressure, 14.7f);
    EXPECT_EQ(situation.statistics(SlotSoundSpeed).notProcessed(), 1u);
    EXPECT_EQ(situation.statistics(SlotPressure).notProcessed(), 0u);
    situation.setSwitch(SourceSwitch::SoundSpeed, true);
    situation.setSwitch(SourceSwitch::Pressure, false);
    process(sensorMessage(PressureSensorMessage, b, kDaySeconds, 0));
    e = bodyOf<BathyEnvironmentBody>(*results.ofType(BathyEnvironmentMessage).at(1));
    // 0x1F without the pressure bit is 0x1E: temperature, both plain values and sound speed all
    // follow the sound speed switch.
    EXPECT_EQ(e.flags, 0x1Eu);
    EXPECT_FLOAT_EQ(e.temperature, 8.5f);
    EXPECT_FLOAT_EQ(e.valueA, 7.0f);
    EXPECT_FLOAT_EQ(e.valueB, -3.0f);
    EXPECT_FLOAT_EQ(e.soundSpeed, 1493.25f);
    // This sound speed goes through the filter, which takes the first sample as it is.
    EXPECT_FLOAT_EQ(situation.measuredSoundSpeed(), 1493.25f);
    EXPECT_EQ(situation.statistics(SlotPressure).notProcessed(), 1u);
    // Both off: not even counted.
    situation.setSwitch(SourceSwitch::SoundSpeed, false);
    EXPECT_EQ(process(sensorMessage(PressureSensorMessage, b, kDaySeconds, 0)), 0);
    // Still 2 after three messages, because the last one met both switches off.
    EXPECT_EQ(situation.statistics(SlotPressure).received(), 2u);
}

TEST_F(SensorInputs, AltimeterGivesAnAltitude) {
    std::vector<uint8_t> b(44, 0);
    put(b, 12, uint32_t{1});
    put(b, 16, int32_t{12345});
    process(sensorMessage(AltimeterMessage, b, kDaySeconds, 20));
    const auto h = bodyOf<BathyAltitudeBody>(*results.ofType(BathyAltitudeMessage).at(0));
    EXPECT_EQ(h.flags, 0x01u);
    // The altimeter value is in millimetres: 12345 gives 12.345 m.
    EXPECT_FLOAT_EQ(h.altitude, 12.345f);
    situation.setSwitch(SourceSwitch::Altitude, false);
    process(sensorMessage(AltimeterMessage, b, kDaySeconds, 20));
    EXPECT_EQ(results.ofType(BathyAltitudeMessage).size(), 1u);
    // With its switch off the second message is neither sent on nor counted.
    EXPECT_EQ(situation.statistics(SlotAltitude).received(), 1u);
}

// Builds a 2091 with two values out of range on purpose, altitude 1200 and heading 370, so the
// caller can set their input flags and see the output bits stay clear.
std::vector<uint8_t> comprehensive(uint32_t flags, uint64_t time100ns, uint8_t timeBits) {
    std::vector<uint8_t> b(100, 0);
    b[9] = timeBits;
    put(b, 12, flags);
    put(b, 20, time100ns);
    put(b, 28, 48.5);        // latitude
    put(b, 36, -123.25);     // longitude
    put(b, 44, 15.0f);       // depth
    put(b, 48, 1200.0f);     // altitude: out of range
    put(b, 52, 0.5f);        // heave
    put(b, 56, 3.0f);        // velocity
    put(b, 60, 4.0f);
    put(b, 68, 1.5f);        // pitch
    put(b, 72, -2.5f);       // roll
    put(b, 76, 370.0f);      // heading: out of range
    put(b, 80, 1490.0f);     // sound speed
    put(b, 84, 11.0f);       // temperature
    return b;
}

TEST_F(SensorInputs, TheCombinedRecordGivesFourMessagesWithTheirBitsAndItsOwnTime) {
    // The record's time counts steps of 100 ns. The remainder 1'234'567 is 123'456'700 ns, which
    // the kept attitude shortens to 123 ms.
    const uint64_t t = uint64_t{kDaySeconds + 100} * 10'000'000u + 1'234'567u;
    EXPECT_EQ(process(sensorMessage(ComprehensiveSensorMessage, comprehensive(0x1F7F, t, 0), kDaySeconds, 0)), 0);
    const uint32_t seconds = kDaySeconds + 100, ns = 123'456'700;
    const auto a = bodyOf<BathyAttitudeBody>(*results.ofType(BathyAttitudeMessage).at(0));
    EXPECT_EQ(a.flags, 0x04u | 0x08u | 0x02u);  // heading 370 without its bit
    // An out-of-range value is still copied into the body; only its missing bit tells the reader
    // not to use it.
    EXPECT_FLOAT_EQ(a.heading, 370.0f);
    EXPECT_EQ(a.seconds, seconds);
    EXPECT_EQ(a.nanoseconds, ns);
    const auto e = bodyOf<BathyEnvironmentBody>(*results.ofType(BathyEnvironmentMessage).at(0));
    EXPECT_EQ(e.flags, 0x02u | 0x10u | 0x20u);
    EXPECT_FLOAT_EQ(e.soundSpeed, 1490.0f);
    // The 1490 from this record goes out in the message but does not reach the filter, so the kept
    // value is still the starting 1500.
    EXPECT_FLOAT_EQ(situation.measuredSoundSpeed(), 1500.0f) << "not filtered";
    const auto h = bodyOf<BathyAltitudeBody>(*results.ofType(BathyAltitudeMessage).at(0));
    EXPECT_EQ(h.flags, 0x02u);  // speed; altitude 1200 and heading 370 out of range
    // The two velocity parts 3 and 4 combine to 5 m/s, which is about 9.72 knots.
    EXPECT_FLOAT_EQ(h.speed, float(5.0 * 1.9438444));
    const auto p = bodyOf<BathyPositionBody>(*results.ofType(BathyPositionMessage).at(0));
    EXPECT_EQ(p.flags, 0x08u | 0x10u | 0x20u);
    EXPECT_DOUBLE_EQ(p.latitude, 48.5);
    EXPECT_DOUBLE_EQ(p.longitude, -123.25);
    EXPECT_EQ(situation.attitude().milliseconds, 123);
    EXPECT_EQ(situation.lastAttitudeTime.load(), int32_t(seconds));

    // With the messages' own times chosen, the record's time counts only when its time
    // source bits say so.
    ProcessingParameterBlock b{};
    b.ProcessingFlags = ProcessingParameterBlock::kFlagMessageTime;
    situation.parameters.set(b);
    results.messages.clear();
    // Time bits 0x01 leave the message's own time in force, so 40 ms becomes 40'000'000 ns; 0x11
    // below brings the record's time back.
    process(sensorMessage(ComprehensiveSensorMessage, comprehensive(0x101, t, 0x01), kDaySeconds, 40));
    EXPECT_EQ(bodyOf<BathyAttitudeBody>(*results.ofType(BathyAttitudeMessage).at(0)).seconds, kDaySeconds);
    EXPECT_EQ(bodyOf<BathyAttitudeBody>(*results.ofType(BathyAttitudeMessage).at(0)).nanoseconds, 40'000'000u);
    process(sensorMessage(ComprehensiveSensorMessage, comprehensive(0x101, t, 0x11), kDaySeconds, 40));
    EXPECT_EQ(bodyOf<BathyAttitudeBody>(*results.ofType(BathyAttitudeMessage).at(1)).seconds, seconds);
}

TEST_F(SensorInputs, SentenceTimesFollowTheTimeSourceRule) {
    const std::string line = "$GPGGA,123519.25,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    struct Row {
        bool messageTime;
        uint8_t bits;
        bool sentence;
    } rows[] = {{false, 0, true}, {true, 0, false}, {true, 0x01, false}, {true, 0x11, true}};
    // Without the flag the sentence's time is used whatever the bits say; with it, only 0x11 of
    // the values tried here selects the sentence.
    for (const Row& r : rows) {
        ProcessingParameterBlock b{};
        b.ProcessingFlags = r.messageTime ? ProcessingParameterBlock::kFlagMessageTime : 0;
        situation.parameters.set(b);
        results.messages.clear();
        process(nmeaMessage(line, 1, kDaySeconds, 250, r.bits));
        const auto p = bodyOf<BathyPositionBody>(*results.ofType(BathyPositionMessage).at(0));
        // A GGA sentence has a time but no date, so the day comes from the message: midnight plus
        // 12:35:19, or 45319 s.
        EXPECT_EQ(p.seconds, r.sentence ? kDaySeconds + 12 * 3600 + 35 * 60 + 19 : kDaySeconds) << int(r.bits);
        EXPECT_EQ(p.nanoseconds, r.sentence ? 250'000'000u : 250'000'000u);
    }
}

TEST_F(SensorInputs, SourcesChooseWhichPortsSentencesAreParsed) {
    const std::string line = "$GPHDT,274.07,T";
    // The sentence comes from port 3, so source 2 shuts it out. That is not an error: the result
    // is 0, and the slot counts it as not processed instead of received.
    situation.setSource(SentenceKind::HDT, 2);
    EXPECT_EQ(process(nmeaMessage(line, 3)), 0);
    EXPECT_TRUE(results.messages.empty());
    EXPECT_EQ(situation.statistics(SlotHDT).notProcessed(), 1u);
    EXPECT_EQ(situation.statistics(SlotHDT).received(), 0u);
    EXPECT_EQ(situation.statistics(SlotHDT).snapshot().next, 1) << "in its ring all the same";
    situation.setSource(SentenceKind::HDT, 0);
    process(nmeaMessage(line, 3));
    EXPECT_EQ(situation.statistics(SlotHDT).notProcessed(), 2u);
    // 3 names the port itself, and 256 lets port 3 through as well, while 0 above let nothing
    // through.
    for (int32_t source : {3, 256}) {
        situation.setSource(SentenceKind::HDT, source);
        process(nmeaMessage(line, 3));
    }
    EXPECT_EQ(results.ofType(BathyAttitudeMessage).size(), 2u);
    EXPECT_EQ(situation.statistics(SlotHDT).received(), 2u);
    // NMEA is counted whatever its switch; a binary input only while its switch is on.
    situation.setSwitch(SourceSwitch::NMEA, false);
    process(nmeaMessage(line, 3));
    // Five sentences have been sent by now: two that the source refused, two that it let through,
    // and this one with the NMEA switch off.
    EXPECT_EQ(situation.statistics(SlotNMEA).received(), 5u);
    situation.setSwitch(SourceSwitch::PitchRoll, false);
    process(sensorMessage(AttitudeMessage, attitudeBody(0x40, 1, 1, 1, 1, 1), kDaySeconds, 0));
    EXPECT_EQ(situation.statistics(SlotPitchRoll).received(), 0u);
    // Unknown sentence ids and texts too short for one are ignored.
    EXPECT_EQ(process(nmeaMessage("$GPZDA,123519,01,01,2026,00,00")), 0);
    // 24 bytes pass the length check that refused 19, so it is the text "$GP" that is too short
    // here, and the result is 0 and not -2.
    std::vector<uint8_t> shortText(24, 0);
    std::memcpy(shortText.data() + 12, "$GP", 3);
    EXPECT_EQ(process(sensorMessage(NmeaTextMessage, shortText, kDaySeconds, 0, 1)), 0);
    // The third attitude comes from the sentence sent while the NMEA switch was off: that switch
    // did not stop the parsing.
    EXPECT_EQ(results.ofType(BathyAttitudeMessage).size(), 3u);
}

TEST_F(SensorInputs, EveryCountedMessageEntersItsRing) {
    std::vector<uint8_t> b(44, 0);
    put(b, 12, uint32_t{1});
    for (uint32_t i = 0; i < 12; ++i) process(sensorMessage(AltimeterMessage, b, kDaySeconds + i, 100 * i));
    const auto s = situation.statistics(SlotAltitude).snapshot();
    EXPECT_EQ(s.received, 12u);
    // The ring has 10 places, so 12 messages wrap round: the last one (i = 11) is in place 1, and
    // place 2 holds the oldest left (i = 2), which is overwritten next.
    EXPECT_EQ(s.next, 2);
    EXPECT_EQ(s.ring[1], (ArrivalTime{kDaySeconds + 11, 1100}));
    EXPECT_EQ(s.ring[2], (ArrivalTime{kDaySeconds + 2, 200}));
}

TEST_F(SensorInputs, TheTextIsBoundedByTheBodyWithoutItsNul) {
    std::string text = "$GPHDT,274.07,T";
    // The body ends with the last character of the sentence, so a reader that looked for a NUL
    // would run past it. The sentence also has no checksum and is still accepted.
    std::vector<uint8_t> body(12 + text.size(), 0);  // no NUL after the text
    std::memcpy(body.data() + 12, text.data(), text.size());
    EXPECT_EQ(process(sensorMessage(NmeaTextMessage, body, kDaySeconds, 0, 1)), 0);
    ASSERT_EQ(results.ofType(BathyAttitudeMessage).size(), 1u);
    EXPECT_FLOAT_EQ(bodyOf<BathyAttitudeBody>(*results.ofType(BathyAttitudeMessage).at(0)).heading, 274.07f);
}

TEST(SoundSpeedFilter, Sequences) {
    KeptResults out;
    SituationState s(out);
    // The first value comes back as the starting 1500, and the refused sample does not begin the
    // mean either.
    EXPECT_FLOAT_EQ(s.filterSoundSpeed(1350.0f, 100), 1500.0f) << "out of range: ignored";
    EXPECT_FLOAT_EQ(s.measuredSoundSpeed(), 1500.0f);
    // The first samples (two to start, then nine more) build the mean; each within 5 m/s of
    // it is taken as it is.
    for (int i = 0; i < 11; ++i) {
        const float v = 1480.0f + static_cast<float>(i % 3);
        EXPECT_FLOAT_EQ(s.filterSoundSpeed(v, 100 + i), v) << i;
    }
    // The time is that of the last accepted sample, 100 + 10.
    EXPECT_EQ(s.lastSoundSpeedTime.load(), 110);
    EXPECT_NEAR(s.soundSpeedMean(), 1481.0f, 0.5f);
    // Then a jump of more than 5 m/s from the running mean keeps the previous value.
    const float before = s.measuredSoundSpeed();
    // 1520 is about 39 m/s from the mean of 1481, so the last accepted value, 1481, is returned.
    // The refused sample leaves the time at 110, and the gap is therefore measured from there.
    EXPECT_FLOAT_EQ(s.filterSoundSpeed(1520.0f, 111), before);
    EXPECT_EQ(s.lastSoundSpeedTime.load(), 110);
    // A gap of more than 300 s starts again: the new value is taken at once.
    EXPECT_FLOAT_EQ(s.filterSoundSpeed(1520.0f, 500), 1520.0f);
    EXPECT_FLOAT_EQ(s.soundSpeedMean(), 1520.0f);
    // The manual override wins and marks the sound speed as never measured.
    s.setManualSoundSpeed(1455.0f);
    s.setManualSoundSpeedOverride(true);
    // 1521 would fit the new mean of 1520, but the override comes first and its own value is
    // returned.
    EXPECT_FLOAT_EQ(s.filterSoundSpeed(1521.0f, 501), 1455.0f);
    EXPECT_EQ(s.lastSoundSpeedTime.load(), -1);
}

TEST(SoundSpeedFilter, DuringTheFirstTenSamplesAnOutlierGivesTheMean) {
    KeptResults out;
    SituationState s(out);
    s.filterSoundSpeed(1480.0f, 1);
    s.filterSoundSpeed(1480.0f, 2);
    // 1500 is 20 m/s from the mean. This early the answer is the updated mean, which is also
    // stored, and not the previous value as in the later phase. The two equal starting samples
    // weigh as one, hence 1490.
    const float got = s.filterSoundSpeed(1500.0f, 3);  // mean (1 x 1480 + 1500) / 2
    EXPECT_FLOAT_EQ(got, 1490.0f);
    EXPECT_FLOAT_EQ(s.measuredSoundSpeed(), got);
}

// Quorvane's navigation parser reads the engine's position message alike.
TEST_F(SensorInputs, QuorvanesNavigationParserReadsThePositionAlike) {
    process(nmeaMessage("$GPRMC,081836,A,3751.65,S,14507.36,E,012.5,360.0,130998,011.3,E"));
    process(nmeaMessage("$GPHDT,274.07,T"));
    const SonarMessage* position = results.ofType(BathyPositionMessage).at(0);
    nav::NavParserState parser;
    parser.parseMessage(position);
    const nav::NavValues& v = parser.record().values();
    const auto p = bodyOf<BathyPositionBody>(*position);
    // The expected value uses the parser's own conversion and the same cut to an integer, so the
    // two can be compared exactly.
    EXPECT_EQ(v.latitude, static_cast<int32_t>(nav::degreesToUnits(p.latitude)));
    EXPECT_EQ(v.longitude, static_cast<int32_t>(nav::degreesToUnits(p.longitude)));
    EXPECT_FLOAT_EQ(v.speed, 12.5f);
    // 3751.65 means 37 degrees and 51.65 minutes, and S makes it negative: about -37.8608.
    EXPECT_NEAR(p.latitude, -(37 + 51.65 / 60), 1e-9);
}

}  // namespace
}  // namespace qv::engine::test
