/*
 * Checks how bathymetry and sensor message bodies are read from raw bytes. Bodies are built by
 * hand at fixed offsets, so a size, count or flag can be wrong on purpose, and the readers must
 * refuse them. One test instead builds a whole message, parses it back and then edits sounding
 * flags in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/engineresults/BathySensorMessages.h"
#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"

namespace qv {
namespace {

// A hand-made body: the head with `count` announced, and `soundings` soundings present.
std::vector<uint8_t> body(uint16_t count, size_t soundings, size_t extra = 0) {
    // Zero-filled, so whatever a test does not set reads as 0. The announced count goes in at byte
    // 12 independently of the room made: body(3000, 10) announces 3000 soundings but holds ten.
    std::vector<uint8_t> b(kBathymetryHeadSize + soundings * kBathymetryBytesPerSounding + extra, 0);
    std::memcpy(b.data() + 12, &count, 2);
    return b;
}

// Takes its own copy, so the caller's bytes stay whole. n must not exceed the size, or the
// unsigned subtraction wraps.
std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t n) {
    b.resize(b.size() - n);
    return b;
}

TEST(BathymetryBody, AcceptsOnlyBodiesThatHoldEverySoundingTheyAnnounce) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"empty", {}, false},
        {"head cut short", std::vector<uint8_t>(79, 0), false},
        {"no soundings", body(0, 0), true},
        {"exact", body(3, 3), true},
        {"trailing bytes", body(3, 3, 5), true},
        {"one byte short", cut(body(3, 3), 1), false},
        {"count beyond body", body(3000, 10), false},
        {"largest count, body too short", body(0xFFFF, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BathymetryBody::parse(c.bytes).has_value(), c.accepted);
    }
}

TEST(BathymetryBody, RoundTripThroughTheEngineLayout) {
    BathymetryHead head;
    head.pingNumber = 77;
    head.secondsPerSampleIndex = 1e-5f;
    head.timeOffsetNs = 1000;
    head.degreesPerAngleUnit = 0.006f;
    const std::vector<BathymetrySounding> soundings = {{100, -5000, 1, 2, 0, 3}, {200, 6000, 4, 5, 0x40, 6}};
    // The head above leaves its side unset; the last argument, 1, is what comes back as both the
    // header's channel and the head's side.
    SonarMessagePtr m = makeBathymetryMessage(head, soundings, 40, 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header.type, BathymetryMessage);
    EXPECT_EQ(m->header.version, kEngineMessageVersion);
    EXPECT_EQ(m->header.channel, 1);
    // 80 bytes of head and two soundings of 8 bytes each.
    EXPECT_EQ(m->bodySize(), 96u);
    const auto parsed = BathymetryBody::parse(m->body());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->count(), 2u);
    EXPECT_EQ(parsed->head().pingNumber, 77u);
    EXPECT_EQ(parsed->head().side, 1);
    EXPECT_EQ(parsed->sounding(1).angle, 6000);
    EXPECT_EQ(parsed->sounding(1).flags, 0x40);
    // 100 x 1e-5 s + 1000 ns = 1,001,000 ns two-way; at 1500 m/s 0.75075 m.
    EXPECT_NEAR(parsed->rangeMetres(100, 1500), 0.75075, 1e-6);
    EXPECT_EQ(parsed->sounding(5).sampleIndex, 0) << "outside the count: an empty sounding";

    EXPECT_TRUE(setSoundingFlags(m->body(), 0, 0x12));
    EXPECT_EQ(soundingFlags(m->body(), 0), 0x12);
    // Two soundings have indices 0 and 1, so 2 is the first one outside: the write is refused and
    // the read gives 0.
    EXPECT_FALSE(setSoundingFlags(m->body(), 2, 0xFF)) << "past the body";
    EXPECT_EQ(soundingFlags(m->body(), 2), 0);
}

TEST(BathySensorMessages, ValuesOnlyWithTheirValidBitAndAFullBody) {
    auto make = [](size_t size, uint32_t flags, size_t offset, float value) {
        std::vector<uint8_t> b(size, 0);
        std::memcpy(b.data() + 8, &flags, 4);
        // A body too short for the value goes without it: at size 20 and offset 28 the copy would
        // run past the vector.
        if (offset + 4 <= size) std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    EXPECT_EQ(bathyAttitudeRoll(make(32, 0x08, 24, 2.5f)), 2.5f);
    // Each message has its own valid bit: 0x08 vouches for roll and 0x10 for sound speed, so each
    // reader is also given the other's bit.
    EXPECT_FALSE(bathyAttitudeRoll(make(32, 0x10, 24, 2.5f)));
    // The value at bytes 24 to 27 is complete here; the body is refused only for being one byte
    // short of 32.
    EXPECT_FALSE(bathyAttitudeRoll(make(31, 0x08, 24, 2.5f)));
    EXPECT_EQ(bathyEnvironmentSoundSpeed(make(36, 0x10, 28, 1480.0f)), 1480.0f);
    EXPECT_FALSE(bathyEnvironmentSoundSpeed(make(36, 0x08, 28, 1480.0f)));
    EXPECT_FALSE(bathyEnvironmentSoundSpeed(make(20, 0x10, 28, 1480.0f)));
    const auto altitude = bathyAltitude(make(24, 0x01, 12, 9.5f));
    ASSERT_TRUE(altitude);
    EXPECT_EQ(altitude->metres, 9.5f);
    EXPECT_FALSE(bathyAltitude(make(23, 0x01, 12, 9.5f)));
}

}  // namespace
}  // namespace qv
