// Ranking of sources, expiry and the range rule of the value record.

#include "navigation/parser/NavValueRecord.h"

#include <gtest/gtest.h>

namespace qv::nav {
namespace {

// Drives a value record directly through its update calls and checks when an offered value
// replaces the stored one. Each offer carries a source descriptor, and two questions follow: rank
// and age settle whether the source may take the slot, then the range settles whether its value is
// stored. A slot can therefore have a current source and still hold no valid value. Time comes in
// as the seconds of a descriptor or the argument of expire, so the tests step it by hand and need
// no clock.
NavSourceDescriptor src(int32_t typeId, int32_t sourceClass, int32_t channel, int32_t seconds) {
    return NavSourceDescriptor{typeId, sourceClass, channel, seconds, 0};
}

// A slot holds a source accepted at 100 s; a second source offers at `at`.
struct RankCase {
    const char* what;
    NavSourceDescriptor first;
    NavSourceDescriptor second;
    bool accepted;
};

TEST(NavValueRecord, RankingAndFreshness) {
    using namespace typeid_;
    // A source of lower rank is refused while its time lies from 2 s before to 5 s after the last
    // accepted one: 98 and 105 are refused against 100, 97 and 106 get in. Type id, class and
    // channel are varied one at a time, and an equal source may follow itself.
    const RankCase cases[] = {
        {"lower id while higher is 3 s old", src(GGK, 3, 1, 100), src(GGA, 3, 1, 103), false},
        {"lower id 5 s after (still fresh)", src(GGK, 3, 1, 100), src(GGA, 3, 1, 105), false},
        {"lower id 6 s after", src(GGK, 3, 1, 100), src(GGA, 3, 1, 106), true},
        {"lower id 2 s before the current", src(GGK, 3, 1, 100), src(GGA, 3, 1, 98), false},
        {"lower id 3 s before the current", src(GGK, 3, 1, 100), src(GGA, 3, 1, 97), true},
        {"higher id at once", src(GGA, 3, 1, 100), src(GGK, 3, 1, 100), true},
        {"same id, lower class", src(GGA, 7, 1, 100), src(GGA, 3, 1, 101), false},
        {"same id, higher class", src(GGA, 3, 1, 100), src(GGA, 7, 1, 101), true},
        {"higher channel ranks lower", src(GGA, 3, 2, 100), src(GGA, 3, 5, 101), false},
        {"lower channel ranks higher", src(GGA, 3, 5, 100), src(GGA, 3, 2, 101), true},
        {"same source again", src(GGA, 3, 2, 100), src(GGA, 3, 2, 101), true},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.what);
        NavValueRecord r;
        // The first offer meets an empty slot, so it is taken whatever its rank; only the second
        // one is under test.
        r.updatePositionGeographic(c.first, 100, 200, FixTime{1, 2, 3}, FixDate{});
        r.updatePositionGeographic(c.second, 300, 400, FixTime{4, 5, 6}, FixDate{});
        EXPECT_EQ(r.values().longitude, c.accepted ? 300 : 100);
        EXPECT_EQ(r.slot(NavSlot::Position).source.typeId, c.accepted ? c.second.typeId : c.first.typeId);
        EXPECT_EQ(r.slot(NavSlot::Position).lastAccepted, c.accepted ? c.second.seconds : c.first.seconds);
        // A refused offer must leave no trace: value, source, time and count all stay those of the
        // first.
        EXPECT_EQ(r.slot(NavSlot::Position).acceptCount, c.accepted ? 2u : 1u);
    }
}

TEST(NavValueRecord, SecondPortTakesOverAfterFirstFallsSilent) {
    using namespace typeid_;
    NavValueRecord r;
    for (int t = 100; t <= 110; ++t) {
        r.updateHeading(src(HDT, 3, 2, t), 10.0f);
        // Same sentence type and class, so the channel decides: 2 outranks 5, and the offer from 5
        // arrives while 2 is 0 s old.
        r.updateHeading(src(HDT, 3, 5, t), 20.0f);
        EXPECT_FLOAT_EQ(r.values().heading, 10.0f) << t;
    }
    // COM2 is silent from 111 s on.
    for (int t = 111; t <= 115; ++t) {
        r.updateHeading(src(HDT, 3, 5, t), 20.0f);
        EXPECT_FLOAT_EQ(r.values().heading, 10.0f) << t;
    }
    // The last heading from channel 2 came at 110 s. At 115 s it is 5 s old and still blocks, at
    // 116 s it is 6 s old and gives way.
    r.updateHeading(src(HDT, 3, 5, 116), 20.0f);
    EXPECT_FLOAT_EQ(r.values().heading, 20.0f);
}

TEST(NavValueRecord, OutOfRangeRefreshesSourceNotValue) {
    NavValueRecord r;
    r.updateHeading(src(typeid_::HDT, 3, 1, 100), 90.0f);
    // 400 degrees is outside the heading range, yet the source has already won the slot, so its
    // time moves on to 104.
    r.updateHeading(src(typeid_::HDT, 3, 1, 104), 400.0f);
    EXPECT_FLOAT_EQ(r.values().heading, 90.0f);
    EXPECT_TRUE(r.isValid(NavSlot::Heading));  // the earlier value stays
    EXPECT_EQ(r.slot(NavSlot::Heading).lastAccepted, 104);
    // A lower source now sees a fresh current source and is refused.
    r.updateHeading(src(typeid_::HDG, 3, 1, 108), 50.0f);
    EXPECT_FLOAT_EQ(r.values().heading, 90.0f);

    NavValueRecord fresh;
    // With no earlier value to keep, the slot ends up with a current source but stays invalid.
    fresh.updateHeading(src(typeid_::HDT, 3, 1, 100), 400.0f);
    EXPECT_FALSE(fresh.isValid(NavSlot::Heading));
    EXPECT_EQ(fresh.slot(NavSlot::Heading).lastAccepted, 100);
}

TEST(NavValueRecord, RangesPerSlot) {
    struct R {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, which lets one loop call
        // update methods of different signatures.
        void (*offer)(NavValueRecord&, const NavSourceDescriptor&, float);
        int32_t typeId;
        NavSlot slot;
        float inside, outside;
    };
    // Apart from the last row, the inside value sits right at an end of the range. The type id
    // matters as well: it has to be one that supplies the slot, or even the inside value would not
    // be stored. NaN compares false with any bound, so a range check must be written to reject it.
    const R cases[] = {
        {"course", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateCourseAndSpeed(d, v, std::nullopt); }, typeid_::VTG, NavSlot::Course, 360.0f, 360.5f},
        {"speed", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateSpeed(d, v); }, typeid_::VTG, NavSlot::Speed, 30.0f, 30.5f},
        {"pressure", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updatePressure(d, v); }, typeid_::Pressure2060, NavSlot::Pressure, 15752.0f, -0.5f},
        {"pitch", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updatePitchRoll(d, v, 0); }, typeid_::PixseAtitud, NavSlot::Attitude, -180.0f, -180.5f},
        {"altitude", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateAltitude(d, v); }, typeid_::DBT, NavSlot::Altitude, 11000.0f, 11000.5f},
        {"heave", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateHeave(d, v); }, typeid_::Attitude2020, NavSlot::Heave, -30.0f, 30.5f},
        {"temperature", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateWaterTemperature(d, v); }, typeid_::MTW, NavSlot::WaterTemperature, -25.0f, -25.5f},
        {"depth", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateDepth(d, v); }, typeid_::DPT, NavSlot::Depth, 0.0f, -0.1f},
        {"sound speed", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateSoundSpeed(d, v); }, typeid_::PixseLogdvl, NavSlot::SoundSpeed, 1400.0f, 1399.0f},
        {"not a number", [](NavValueRecord& r, const NavSourceDescriptor& d, float v) { r.updateDepth(d, v); }, typeid_::DPT, NavSlot::Depth, 1.0f, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const R& c : cases) {
        SCOPED_TRACE(c.what);
        // Two records, because an accepted first value would stay valid and hide the refusal of
        // the second.
        NavValueRecord in, out;
        c.offer(in, src(c.typeId, 3, 1, 100), c.inside);
        c.offer(out, src(c.typeId, 3, 1, 100), c.outside);
        EXPECT_TRUE(in.isValid(c.slot));
        EXPECT_FALSE(out.isValid(c.slot));
        EXPECT_EQ(out.slot(c.slot).lastAccepted, 100);
    }
}

TEST(NavValueRecord, InputKindThatDoesNotSupplyTheSlotLeavesTheValue) {
    NavValueRecord r;
    // A heading sentence cannot supply a depth. 5.0 is in range, but the value is dropped while
    // the descriptor still becomes the slot's source.
    r.updateDepth(src(typeid_::HDT, 3, 1, 100), 5.0f);
    EXPECT_FALSE(r.isValid(NavSlot::Depth));
    EXPECT_EQ(r.slot(NavSlot::Depth).source.typeId, typeid_::HDT);
}

TEST(NavValueRecord, ExpiryAtTheTimeOutEdges) {
    struct E {
        int16_t timeout;
        int32_t now;
        bool stillValid;
    };
    // Age counts in both directions: with time-out 15 a value from 100 s lives from 85 to 115.
    // Time-out 0 acts as 10 s, and -1 switches expiry off.
    const E cases[] = {
        {15, 115, true}, {15, 116, false}, {15, 85, true}, {15, 84, false},
        {0, 110, true},  {0, 111, false},  {-1, 100000, true},
    };
    for (const E& c : cases) {
        SCOPED_TRACE(testing::Message() << "timeout " << c.timeout << " now " << c.now);
        NavValueRecord r;
        r.setAllTimeouts(c.timeout);
        r.updateDepth(src(typeid_::DPT, 3, 1, 100), 5.0f);
        r.expire(c.now);
        EXPECT_EQ(r.isValid(NavSlot::Depth), c.stillValid);
        // Expiry also sets the accepted time back to 0, which frees the slot for any source.
        EXPECT_EQ(r.slot(NavSlot::Depth).lastAccepted, c.stillValid ? 100 : 0);
    }
}

TEST(NavValueRecord, ExpiredHigherSourceLetsLowerOneIn) {
    NavValueRecord r;
    // The time-out of 3 s is shorter than the 5 s for which a source blocks lower ones, so at 104
    // the two rules disagree.
    r.setAllTimeouts(3);
    r.updatePositionGeographic(src(typeid_::GGK, 3, 1, 100), 1, 1, std::nullopt, FixDate{});
    r.expire(104);
    // The expired source no longer holds the slot, although it would still count as fresh.
    r.updatePositionGeographic(src(typeid_::GGA, 3, 1, 104), 2, 2, std::nullopt, FixDate{});
    EXPECT_EQ(r.values().longitude, 2);
    EXPECT_TRUE(r.isValid(NavSlot::Position));
}

TEST(NavValueRecord, MarkNumberWraps) {
    NavValueRecord r;
    // 1048499 is the highest mark number kept; the next one starts again at 1, not 0.
    r.setMarkNumber(1048499);
    EXPECT_EQ(r.values().markNumber, 1048499);
    r.setMarkNumber(1048500);
    EXPECT_EQ(r.values().markNumber, 1);
}

}  // namespace
}  // namespace qv::nav
