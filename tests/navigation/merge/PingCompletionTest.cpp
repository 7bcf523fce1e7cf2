/*
 * Runs pings built in memory through PingCompletion::complete() and checks the header fields it
 * writes, the effects it returns and the event marks it remembers. A table covers speed, altitude,
 * depth, layback and heave, each case starting from settings that change nothing and a new
 * PingCompletion. The event mark test instead keeps one PingCompletion through all its steps, so
 * their order matters. The last test checks that messages which are not full pings stay unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "navigation/merge/PingCompletion.h"
#include "navigation/merge/TowGeometry.h"

namespace qv {
namespace {

// The body is longer than the ping header, so complete() does not pass it over as a short ping. It
// starts zeroed: a field the test did not set reads 0 unless complete() wrote it.
SonarMessagePtr makePing(uint8_t subsystem, uint8_t channel, uint8_t version = 16) {
    SonarMessagePtr m = makeMessage(MessageType::SonarDataMessage, kSonarDataHeaderSize + 64, CommandReply);
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    m->header.version = version;
    return m;
}

// The reference points into the message and is valid only while that message lives.
SonarDataHeader& header(SonarMessagePtr& m) { return *sonarDataHeader(*m); }

// A setting of the manual sources that changes nothing in a ping: depth from pressure with
// the depth bit set, cable out from a sensor, layback kept as recorded.
PingCompletionSettings neutral() {
    // Each case changes just the sources it is about, so a changed field can be traced to that one
    // setting.
    PingCompletionSettings s;
    s.depthSource = 5;
    s.cableOutSource = 11;
    s.laybackSource = 3;
    return s;
}

struct Case {
    std::string name;
    // Runs before complete() and may alter both the settings and the incoming header; expect sees
    // the header afterwards.
    std::function<void(PingCompletionSettings&, SonarDataHeader&)> given;
    std::function<void(const SonarDataHeader&)> expect;
    // Only the heave cases set it, because the conversion from heave samples depends on the
    // sonar's version: 7 converts without a flag, 10 needs ValidHeaveSamples, 15 does not convert
    // even with it.
    uint8_t version = 16;
};

TEST(PingCompletion, ValuesWrittenIntoThePing) {
    const Case cases[] = {
        {"speed override 4.26 kn",
         [](auto& s, auto&) { s.speedOverride = true; s.manualSpeed = 4.26f; },
         [](const auto& h) {
             // 4.26 knots is split into 42 tenths and a hundredths digit of 6, which sits in the
             // low four bits of fractionBits2. The bits above belong to the pulse length, as the
             // third case checks with 0x3F59 becoming 0x3F50.
             EXPECT_EQ(h.speed, 42);
             EXPECT_EQ(h.fractionBits2 & 0xF, 6);
             EXPECT_TRUE(h.validityFlags & ValidSpeed);
         }},
        {"speed override 5.6 kn is 5.60, not 5.50 (the float holds 5.5999...)",
         [](auto& s, auto&) { s.speedOverride = true; s.manualSpeed = 5.6f; },
         [](const auto& h) {
             // Cutting the float's 5.5999... off after the tenths would give 55, so the value has
             // to be rounded to hundredths before it is split.
             EXPECT_EQ(h.speed, 56);
             EXPECT_EQ(h.fractionBits2 & 0xF, 0);
         }},
        {"speed override keeps the pulse-length bits",
         [](auto& s, auto& h) { s.speedOverride = true; s.manualSpeed = 1.0f; h.fractionBits2 = 0x3F59; },
         [](const auto& h) { EXPECT_EQ(h.fractionBits2, 0x3F50); }},
        {"absurd manual speed is limited, not wrapped",
         [](auto& s, auto&) { s.speedOverride = true; s.manualSpeed = 1e9f; },
         [](const auto& h) { EXPECT_EQ(h.speed, 32767); }},
        {"altitude override leaves the validity bit",
         [](auto& s, auto&) { s.altitudeOverride = true; s.manualBottom = 12.5f; },
         [](const auto& h) {
             // Metres become millimetres: 12.5 is stored as 12500. A typed-in value does not claim
             // to be a measurement, hence no validity bit.
             EXPECT_EQ(h.altitude, 12500);
             EXPECT_FALSE(h.validityFlags & ValidAltitude);
         }},
        {"manual depth",
         [](auto& s, auto&) { s.depthSource = 0; s.manualDepth = 33.25f; },
         [](const auto& h) {
             EXPECT_EQ(h.depth, 33250);
             EXPECT_FALSE(h.validityFlags & ValidDepth);
         }},
        {"manual depth over a sonar's measured depth and pressure: no longer measured, the pressure still valid",
         [](auto& s, auto& h) {
             s.depthSource = 0;
             // Zero is a real manual depth: it replaces the 7000 mm of the sonar and does not mean
             // "not set".
             s.manualDepth = 0;
             h.depth = 7000;
             h.pressure = 160'200;
             h.validityFlags |= ValidDepth | ValidPressure;
         },
         [](const auto& h) {
             EXPECT_EQ(h.depth, 0);
             EXPECT_FALSE(h.validityFlags & ValidDepth);
             // Only the depth stops being a measurement; the pressure was not replaced and keeps
             // both its value and its bit.
             EXPECT_TRUE(h.validityFlags & ValidPressure);
             EXPECT_EQ(h.pressure, 160'200);
         }},
        {"pressure at the surface: depth 0 and bit 9 set",
         [](auto& s, auto& h) { s.depthSource = 1; h.pressure = 14700; h.depth = 5; },
         [](const auto& h) {
             // The ping came with a depth of 5, so the 0 shows that the field was written. A
             // surface reading is still a measurement and sets the bit, while a pressure of 0 in
             // the next case means no reading and does not.
             EXPECT_EQ(h.depth, 0);
             EXPECT_TRUE(h.validityFlags & ValidDepth);
         }},
        {"no pressure: depth 0, bit 9 unchanged",
         [](auto& s, auto& h) { s.depthSource = 1; h.pressure = 0; h.depth = 5; },
         [](const auto& h) {
             EXPECT_EQ(h.depth, 0);
             EXPECT_FALSE(h.validityFlags & ValidDepth);
         }},
        {"pressure uses the water temperature when present",
         [](auto& s, auto& h) {
             s.depthSource = 1;
             h.pressure = 160'200;
             // Tenths of a degree, so 250 is 25.0. The bit set below decides whether it is used:
             // the next case has the same 250 without the bit and gets the depth for 10 degrees.
             h.waterTemperature = 250;
             h.validityFlags |= ValidWaterTemperature;
         },
         [](const auto& h) { EXPECT_EQ(h.depth, depthFromPressure(160'200, 25.0).depthMm); }},
        {"pressure without temperature takes 10 degrees",
         [](auto& s, auto& h) { s.depthSource = 1; h.pressure = 160'200; h.waterTemperature = 250; },
         [](const auto& h) { EXPECT_EQ(h.depth, depthFromPressure(160'200, 10.0).depthMm); }},
        {"a sonar depth is kept over pressure",
         [](auto& s, auto& h) { s.depthSource = 1; h.pressure = 160'200; h.depth = 7000; h.validityFlags |= ValidDepth; },
         [](const auto& h) { EXPECT_EQ(h.depth, 7000); }},
        {"layback hypotenuse 100 m cable, 60 m depth",
         [](auto& s, auto& h) { s.laybackSource = 1; s.cableOutSource = 0; s.manualCableOut = 100; h.depth = 60'000; },
         [](const auto& h) {
             // sqrt(100² - 60²) = 80. The case with a height offset of 20 m reaches the same 80
             // from a depth of 40 m, since the offset is added to the depth.
             EXPECT_FLOAT_EQ(h.layback, 80.0f);
             // The manual cable out is also written into the ping, in tenths of a metre.
             EXPECT_EQ(h.cableOut, 1000);
         }},
        {"layback hypotenuse deeper than the cable",
         [](auto& s, auto& h) { s.laybackSource = 1; s.cableOutSource = 0; s.manualCableOut = 100; h.depth = 120'000; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 0.0f); }},
        {"layback hypotenuse with the height offset",
         [](auto& s, auto& h) { s.laybackSource = 1; s.cableOutSource = 0; s.manualCableOut = 100; s.heightOffset = 20; h.depth = 40'000; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 80.0f); }},
        {"layback hypotenuse from a cable-out sensor",
         [](auto& s, auto& h) { s.laybackSource = 1; s.cableOutSource = 1; h.cableOut = 1000; h.depth = 60'000; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 80.0f); }},
        {"layback catenary factor out of range uses the cable",
         [](auto& s, auto& h) { s.laybackSource = 2; s.catenaryFactor = 1.5f; h.cableOut = 1000; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 100.0f); }},
        {"layback catenary factor 0.8",
         [](auto& s, auto& h) { s.laybackSource = 2; s.catenaryFactor = 0.8f; h.cableOut = 1000; },
         [](const auto& h) { EXPECT_NEAR(h.layback, 80.0f, 1e-4); }},
        {"layback manual",
         [](auto& s, auto& h) { s.laybackSource = 0; s.manualLayback = 21.5f; h.layback = 3; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 21.5f); }},
        {"layback from playback is left as recorded",
         [](auto& s, auto& h) { s.laybackSource = 3; h.layback = 17.25f; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 17.25f); }},
        {"layback unknown source",
         [](auto& s, auto& h) { s.laybackSource = 9; h.layback = 17.25f; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.layback, 0.0f); }},
        {"heave from samples, old sonar",
         [](auto&, auto& h) { h.sampleInterval = 20'000; h.heaveSamples = 100; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.heave, -1.5f); }, 7},
        {"heave from samples, version 8..14 only with bit 15",
         [](auto&, auto& h) { h.sampleInterval = 20'000; h.heaveSamples = 100; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.heave, 0.0f); }, 10},
        {"heave from samples, version 8..14 with bit 15",
         [](auto&, auto& h) { h.sampleInterval = 20'000; h.heaveSamples = 100; h.validityFlags |= ValidHeaveSamples; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.heave, -1.5f); }, 10},
        {"heave from samples never on current sonars",
         [](auto&, auto& h) { h.sampleInterval = 20'000; h.heaveSamples = 100; h.validityFlags |= ValidHeaveSamples; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.heave, 0.0f); }, 15},
        {"a measured heave is kept",
         [](auto&, auto& h) { h.sampleInterval = 20'000; h.heaveSamples = 100; h.heave = 0.25f; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.heave, 0.25f); }, 7},
        {"heave lever arm with attitude and heave present",
         [](auto& s, auto& h) {
             // Pitch moves a sensor mounted 2 m off by 2 * sin(30°) = 1 m, so a heave of 0.5
             // becomes about 1.5. The expected value uses the pitch read back from the header, so
             // rounding of the stored angle does not matter.
             s.heaveSensorAftOffset = 2;
             h.heave = 0.5f;
             h.setPitchDegrees(30);
             h.setRollDegrees(0);
             // Attitude is needed as well: the last case leaves out ValidAttitude and the heave
             // stays 0.5.
             h.validityFlags |= ValidAttitude | ValidHeave;
         },
         [](const auto& h) { EXPECT_NEAR(h.heave, 0.5 + 2 * std::sin(h.pitchDegrees() * M_PI / 180), 1e-5); }},
        {"no lever arm without attitude",
         [](auto& s, auto& h) { s.heaveSensorAftOffset = 2; h.heave = 0.5f; h.setPitchDegrees(30); h.validityFlags |= ValidHeave; },
         [](const auto& h) { EXPECT_FLOAT_EQ(h.heave, 0.5f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so no event mark state passes from one to the next.
        PingCompletion pc;
        PingCompletionSettings s = neutral();
        SonarMessagePtr ping = makePing(SubsystemSideScan0, 0, c.version);
        c.given(s, header(ping));
        pc.complete(*ping, s, 0);
        c.expect(header(ping));
    }
}

// The ping's cable out is in tenths of a metre and the effect in metres: 1234 becomes 123.4. The
// same ping goes through three times, with only the validity bit and then the source changed
// between the calls.
TEST(PingCompletion, CableOutSensorFeedsTheGeneralSettings) {
    PingCompletion pc;
    PingCompletionSettings s = neutral();
    s.cableOutSource = 2;
    SonarMessagePtr ping = makePing(SubsystemSideScan0, 0);
    header(ping).cableOut = 1234;
    PingCompletionEffects fx = pc.complete(*ping, s, 0);
    EXPECT_FLOAT_EQ(fx.currentCableOut.value(), 123.4f);
    EXPECT_TRUE(fx.clearCableCounters);
    EXPECT_TRUE(fx.settingsChanged);
    // With the bit set the value is still passed on, but the cable counters are no longer cleared.
    header(ping).validityFlags |= ValidCableOut;
    fx = pc.complete(*ping, s, 0);
    EXPECT_FALSE(fx.clearCableCounters);
    // With the manual source there is no sensor value to hand back, so the effect is empty and the
    // settings count as unchanged.
    s.cableOutSource = 0;
    fx = pc.complete(*ping, s, 0);
    EXPECT_FALSE(fx.currentCableOut);
    EXPECT_FALSE(fx.settingsChanged);
}

TEST(PingCompletion, EventMarkStampedOncePerChannelPerSubsystem) {
    PingCompletion pc;
    // Sets the entries to 11, so mark 12 is new for every subsystem; a mark equal to the entry
    // would not be stamped, as the end of this test shows.
    pc.resetEventNumbers(11);
    PingCompletionSettings s = neutral();
    s.markNumber = 12;
    // Makes a new ping for every call, so a result of 0 means this call stamped nothing. Both pc
    // and s are captured by reference: earlier stamps count, and a later change of s.markNumber
    // takes effect.
    auto stamp = [&](uint8_t subsystem, uint8_t channel, int lastElement = 0) {
        SonarMessagePtr ping = makePing(subsystem, channel);
        pc.complete(*ping, s, lastElement);
        return header(ping).fullMarkNumber();
    };
    EXPECT_EQ(stamp(SubsystemSideScan0, 1), 12u);
    EXPECT_EQ(stamp(SubsystemSideScan0, 1), 0u);
    // Another subsystem has its own entry, and channel 0 below is still open although channel 1
    // has had its mark.
    EXPECT_EQ(stamp(SubsystemSideScan1, 1), 12u);
    EXPECT_EQ(stamp(SubsystemSideScan0, 0), 12u);
    EXPECT_EQ(stamp(SubsystemSubBottom, 0), 12u);
    EXPECT_EQ(stamp(SubsystemSubBottom, 12), 0u);  // past the entries: never stamped
    EXPECT_EQ(stamp(90, 0), 0u);                   // not a ping subsystem

    // Bathymetric element messages: all ten carry it; the entry moves with the last.
    for (uint8_t ch = 0; ch < 10; ++ch) EXPECT_EQ(stamp(SubsystemElements0, ch, 9), 12u) << int(ch);
    // Had the entry moved with channel 0 already, channels 1 to 9 of the same ping would have gone
    // without the mark. Now that it has moved, a new channel 0 gets nothing.
    EXPECT_EQ(pc.eventEntry(8), 12u);
    EXPECT_EQ(stamp(SubsystemElements0, 0, 9), 0u);

    // A sonar mark in the header is kept; a mark above 16 bits uses the high bits.
    s.markNumber = 70000;
    SonarMessagePtr marked = makePing(SubsystemSideScan2, 0);
    // A mark the sonar wrote itself wins over the 70000 in the settings.
    header(marked).markNumber = 5;
    pc.complete(*marked, s, 0);
    EXPECT_EQ(header(marked).fullMarkNumber(), 5u);
    EXPECT_EQ(stamp(SubsystemSideScan2, 0), 0u);  // the entry took the mark all the same
    // 70000 is 65536 + 4464, so 16 bits alone would read back as 4464. Channel 1 is still stamped
    // because channel 0 used up only its own turn.
    EXPECT_EQ(stamp(SubsystemSideScan2, 1), 70000u);

    // Mark number 0 is never stamped; a reset hides a typed-in number.
    s.markNumber = 0;
    EXPECT_EQ(stamp(SubsystemSideScan0, 0), 0u);
    // The entries now equal the mark number set next, so 40 counts as already stamped.
    pc.resetEventNumbers(40);
    s.markNumber = 40;
    EXPECT_EQ(stamp(SubsystemSideScan0, 0), 0u);
}

TEST(PingCompletion, OtherMessagesAndShortPingsAreLeftAlone) {
    PingCompletion pc;
    PingCompletionSettings s;
    s.speedOverride = true;
    s.manualSpeed = 3;
    // 100 bytes do not hold a full ping header. The speed override is on, so a write to the body
    // would show up as a byte other than 0.
    SonarMessagePtr shortPing = makeMessage(MessageType::SonarDataMessage, 100, CommandReply);
    shortPing->header.subsystem = SubsystemSideScan0;
    pc.complete(*shortPing, s, 0);
    for (uint8_t b : shortPing->body()) EXPECT_EQ(b, 0);
    SonarMessagePtr other = makePing(SubsystemSideScan0, 0);
    // Long enough and otherwise a side scan ping, so only the type keeps complete() from writing
    // the speed of 3 knots.
    other->header.type = MessageType::NmeaTextMessage;
    pc.complete(*other, s, 0);
    EXPECT_EQ(header(other).speed, 0);
}

}  // namespace
}  // namespace qv
