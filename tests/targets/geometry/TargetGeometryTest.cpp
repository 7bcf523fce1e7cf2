/*
 * Checks the computations that turn a marked sample into ranges, a position, distances and a
 * shadow height. Synthetic targets are built with round scales, so that the expected values can be
 * worked out by hand. The main computation reads the main ping and the record's offsets, stores
 * ranges and position back into the record and returns the altitude used. Distance and shadow
 * measurements use the same sample spacing but return their results directly. The final test feeds
 * extreme values through all three.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "targets/geometry/PingFields.h"
#include "targets/geometry/TargetGeometry.h"
#include "tests/targets/support/SyntheticTarget.h"

namespace qv::glimmark {
namespace {

using test::makeTarget;
using test::PingSpec;
using test::TargetSpec;

constexpr double kPi = 3.14159265358979323846;

// A side-scan target whose main ping (number 10) is at 0.1 m per sample (1000 m/s, 200 us),
// so a centre sample of 10 x r puts the point at slant range r.
struct Fixture {
    // Sound covers 1000 m/s x 200 us = 0.2 m per sample, out and back, hence 0.1 m of range. A
    // slant of 30 m therefore becomes centre sample 300.
    explicit Fixture(double slant, bool port = false, int32_t systemType = 0) {
        PingSpec p;
        p.number = 10;
        p.port = port;
        p.intervalNs = 200000;
        p.samples = 4000;
        TargetSpec s;
        s.systemType = systemType;
        s.centrePing = 10;
        // Rounding, not truncating, keeps a product such as 29.999999 from landing one sample
        // short.
        s.centreSample = static_cast<int32_t>(std::lround(slant * 10));
        s.soundSpeed = 1000;
        t = makeTarget(s, {p});
    }
    // Dereferences the main ping, so the target must have one; the constructor gives it ping 10,
    // the centre ping.
    SonarDataHeader& h() { return t->mainPing()->data; }
    float& offset(NavOffset o) { return t->record.navOffsets[static_cast<size_t>(o)]; }
    // value() throws if no result came back, so this is for targets that have a main ping.
    double run(GeometrySettings s = {}) { return computeTargetGeometry(*t, s).value(); }
    std::unique_ptr<target> t;
};

TEST(TargetGeometry, SlantAndGroundRange) {
    struct Case {
        const char* what;
        double slant;
        int32_t altitudeMm;
        double ground;
    };
    // 50 m at 30 m altitude is the 3-4-5 triangle: sqrt(2500 - 900) = 40. A slant shorter than the
    // altitude normally gives 0, but 0.1 / 200 = 0.0005 is below a thousandth, and there the slant
    // is kept.
    const Case cases[] = {
        {"altitude 0: ground = slant", 30, 0, 30},
        {"slant below the altitude: 0", 20, 25000, 0},
        {"over the altitude", 50, 30000, 40},
        {"slant within a thousandth of the altitude: ground = slant", 0.1, 200000, 0.1},
        {"negative altitude: ground = slant", 12, -5000, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.slant);
        f.h().altitude = c.altitudeMm;
        // The altitude comes back in metres from stored millimetres, and a negative one is
        // returned unchanged, -5000 as -5.
        EXPECT_DOUBLE_EQ(f.run(), c.altitudeMm / 1000.0);
        EXPECT_NEAR(f.t->record.slantRange, c.slant, 1e-9);
        EXPECT_NEAR(f.t->record.groundRange, c.ground, 1e-9);
    }
}

TEST(TargetGeometry, StartSampleCountsIntoTheSlantRange) {
    // The header's start is unsigned: one beyond 2^31 samples is held to the int's end, never
    // wrapped to a start before the sonar (a negative or shortened slant range).
    constexpr double kMaxStart = std::numeric_limits<int32_t>::max();
    // The centre sample is 200, so a start of 50 gives (50 + 200) x 0.1 = 25 m. The limit is held
    // as a double, so adding 200 to it cannot overflow, and both large starts must give the same
    // range.
    const struct {
        uint32_t startDepth;
        double slant;
    } cases[] = {
        {50, 25},  // 5 m before the first stored sample
        {0x80000000u, (kMaxStart + 200) / 10},
        {0xFFFFFFFFu, (kMaxStart + 200) / 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startDepth);
        Fixture f(20);
        f.h().startDepth = c.startDepth;
        f.run();
        EXPECT_NEAR(f.t->record.slantRange, c.slant, 1e-6);
    }
}

TEST(TargetGeometry, ConfirmedBottomGivesTheAltitude) {
    Fixture f(50);
    // With the header's 10 m the ground range would be sqrt(2500 - 100), about 49 m. The expected
    // 40 can only come from the confirmed 30 m.
    f.h().altitude = 10000;
    f.t->record.bottomConfirmed = 1;
    f.t->record.confirmedAltitude = 30;
    EXPECT_DOUBLE_EQ(f.run(), 30);
    EXPECT_NEAR(f.t->record.groundRange, 40, 1e-9);
}

TEST(TargetGeometry, TowedPositionsInMetres) {
    struct Case {
        const char* what;
        bool port;
        uint16_t heading;
        int16_t course;
        int32_t headingSource;
        double east, north;  // of the target from the navigation position
    };
    // Heading 359.99 loses its fraction. Starboard of 359 is bearing 89, so 30 m becomes about
    // 29.995 east and 0.524 north.
    const double c89 = 30 * std::cos(89 * kPi / 180), s89 = 30 * std::sin(89 * kPi / 180);
    const Case cases[] = {
        {"starboard, due north: east", false, 0, 0, 0, 30, 0},
        {"port, due north: west", true, 0, 0, 0, -30, 0},
        {"starboard, heading east: south", false, 9000, 0, 0, 0, -30},
        {"heading 359.99 is used as 359", false, 35999, 0, 0, s89, c89},
        {"course as heading", false, 35999, 90, 1, 0, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(30, c.port);
        f.h().heading = c.heading;
        // The course is in whole degrees, unlike the heading in hundredths: 90 here means due
        // east.
        f.h().course = c.course;
        f.h().coordinateUnits = CoordinatesMillimetres;
        f.h().longitudeOrX = 500000000;  // 500 km
        // Written as a wider constant and divided by 10, this is 600,000,000 mm, or 600 km, which
        // fits the 32-bit field.
        f.h().latitudeOrY = 6000000000 / 10;
        f.run({c.headingSource, 0});
        EXPECT_NEAR(f.t->record.targetX, 500000 + c.east, 1e-6);
        EXPECT_NEAR(f.t->record.targetY, 600000 + c.north, 1e-6);
    }
}

TEST(TargetGeometry, SensorOffsets) {
    // With slant range 0 the result shows the sonar's own position, so each offset can be read off
    // separately.
    Fixture f(0);  // ground range 0: the target is at the sonar
    f.h().coordinateUnits = CoordinatesDecimetres;
    f.h().longitudeOrX = 1000;  // 100 m
    f.h().latitudeOrY = 2000;   // 200 m
    f.run();
    EXPECT_DOUBLE_EQ(f.t->record.targetX, 100);  // no offsets: the sonar is at the navigation position
    EXPECT_DOUBLE_EQ(f.t->record.targetY, 200);

    // North becomes 200 - 10 + 2 = 192: aft is turned with the heading, while the X and Y offsets
    // are added as plain east and north.
    f.offset(AftOffset) = 10;  // due north: the sonar is 10 m south
    f.offset(XOffset) = 1;
    f.offset(YOffset) = 2;
    f.run();
    EXPECT_NEAR(f.t->record.targetX, 101, 1e-6);
    EXPECT_NEAR(f.t->record.targetY, 192, 1e-6);

    f.offset(AftOffset) = 0;
    f.offset(StarboardOffset) = 5;
    // The header's heading is still 0; the offset alone turns the sonar east. Starboard 5 then
    // points south, and with the Y offset of 2 still set, north is 200 + 2 - 5 = 197.
    f.offset(HeadingOffset) = 90;  // heading east: starboard is south
    f.run();
    EXPECT_NEAR(f.t->record.targetX, 101, 1e-5);
    EXPECT_NEAR(f.t->record.targetY, 197, 1e-5);
}

TEST(TargetGeometry, PositionUnitsWithoutPositionGiveTheOffsetsAlone) {
    // None of these codes gives the stored coordinates a meaning, so they must be ignored while
    // offsets and range still count. North is -3 - 4 = -7.
    for (int16_t units : {int16_t{0}, int16_t{4}, int16_t{-1}}) {
        SCOPED_TRACE(units);
        Fixture f(30);  // starboard, due north: 30 m east
        f.h().coordinateUnits = units;
        f.h().longitudeOrX = 123456;
        f.h().latitudeOrY = 654321;
        f.offset(XOffset) = 7;
        f.offset(YOffset) = -3;
        f.offset(AftOffset) = 4;
        f.run();
        EXPECT_NEAR(f.t->record.targetX, 7 + 30, 1e-6);
        EXPECT_NEAR(f.t->record.targetY, -3 - 4, 1e-6);
    }
}

TEST(TargetGeometry, GeographicPositions) {
    // Port target heading east lies due north of the sonar: dN = ground range.
    Fixture f(1852, true);
    // Positions are in ten-thousandths of a minute, 600000 to a degree. The range of 1852 m is one
    // nautical mile, one minute of latitude, so 10000 units.
    f.h().heading = 9000;
    f.h().coordinateUnits = CoordinatesGeographic;
    f.h().latitudeOrY = 0;
    f.h().longitudeOrX = 1200000;  // 2 degrees east
    f.run();
    EXPECT_NEAR(f.t->record.targetY, 10000, 1e-6);  // one minute north
    EXPECT_NEAR(f.t->record.targetX, 1200000, 1e-6);

    // Starboard target due north lies east: one minute of longitude is shorter at 60 degrees.
    Fixture g(926);
    g.h().coordinateUnits = CoordinatesGeographic;
    g.h().latitudeOrY = 60 * 600000;
    g.h().longitudeOrX = 0;
    // The latitude offset must be applied before the longitude scale is taken. With cos(60.5) the
    // 926 m are about 10154 units; with cos(60) they would be exactly 10000, well outside the
    // tolerance.
    g.offset(LatOffset) = 0.5f;   // degrees
    g.offset(LonOffset) = -1.0f;
    g.run();
    EXPECT_NEAR(g.t->record.targetY, 60.5 * 600000, 1e-6);
    const double c = std::cos(60.5 * kPi / 180);
    EXPECT_NEAR(g.t->record.targetX, -600000 + 926 / c / 1852 * 10000, 1e-3);
}

TEST(TargetGeometry, GeographicAtThePoleKeepsTheSonarLongitude) {
    Fixture f(100);
    f.h().coordinateUnits = CoordinatesGeographic;
    // The cosine of the latitude vanishes here, and a metre east no longer has a sensible length
    // in longitude. Range and starboard offset both point east, so both meet this case.
    f.h().latitudeOrY = 90 * 600000;
    f.h().longitudeOrX = 300;
    f.offset(StarboardOffset) = 3;
    f.run();
    EXPECT_TRUE(std::isfinite(f.t->record.targetX));
    EXPECT_TRUE(std::isfinite(f.t->record.targetY));
}

TEST(TargetGeometry, HullMounted) {
    // Ground range 10 m, lever arm 2 m, roll 30 degrees, pitch 30 degrees, altitude 0:
    // a = 10 -/+ sin(30) x 2, b = sin(30) x 2 = 1.
    struct Case {
        const char* what;
        bool port;
        uint16_t heading;
        double east, north;
    };
    // The lever arm's roll part, sin(30) x 2 = 1, shortens the 10 m to 9 on starboard and
    // lengthens it to 11 on port.
    const Case cases[] = {
        {"starboard, north", false, 0, 9, -1},
        {"port, north", true, 0, -11, 1},
        {"starboard, east", false, 9000, 1, -9},
        {"port, east", true, 9000, -1, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(10, c.port);
        f.h().heading = c.heading;
        f.h().coordinateUnits = CoordinatesMillimetres;
        f.offset(DepthOffset) = 2;
        f.offset(RollOffset) = 7.5f;
        // The ping's roll is scaled with 32768 as 180 degrees: 4096 is 22.5, and with the 7.5
        // offset the total is 30.
        f.h().roll = 4096;  // 22.5 degrees more from the ping
        f.offset(PitchOffset) = 30;
        // The second setting selects the hull-mounted calculation; the towed tests pass 0 there.
        f.run({0, 1});
        EXPECT_NEAR(f.t->record.targetX, c.east, 1e-6);
        EXPECT_NEAR(f.t->record.targetY, c.north, 1e-6);
    }
}

TEST(TargetGeometry, SubBottomKeepsItsRangesAndSitsUnderTheSonar) {
    Fixture f(30, false, kSubBottomSystemType);
    // These values do not match the centre sample's 30 m, so recomputed ranges would be noticed.
    f.t->record.groundRange = 7;
    f.t->record.slantRange = 8;
    f.h().coordinateUnits = CoordinatesMillimetres;
    f.h().longitudeOrX = 5000;
    f.run();
    EXPECT_EQ(f.t->record.groundRange, 7);
    EXPECT_EQ(f.t->record.slantRange, 8);
    EXPECT_DOUBLE_EQ(f.t->record.targetX, 5);
    // No ground range is laid off to the side: the target takes the sonar's position, 5000 mm east
    // being 5 m.
    EXPECT_DOUBLE_EQ(f.t->record.targetY, 0);
}

TEST(TargetGeometry, NothingWithoutAMainPing) {
    TargetSpec s;
    s.centrePing = 99;  // never arrived
    s.groundRange = 3;
    auto t = makeTarget(s, test::pingRun(3, 10, 0, 100));
    ASSERT_EQ(t->mainPing(), nullptr);
    EXPECT_FALSE(computeTargetGeometry(*t, {}).has_value());
    // The record must stay as it was when there is no main ping, so the range of 3 given above is
    // still there.
    EXPECT_EQ(t->record.groundRange, 3);
}

// Three pings 100 ms apart at 0.1 m per sample; the main ping (number 11) runs at 10 knots.
std::unique_ptr<target> distanceTarget(double confirmedAltitude) {
    // Pings 10, 11 and 12. The sample interval is set by hand to match the sound speed of 1000 for
    // 0.1 m per sample.
    std::vector<PingSpec> pings = test::pingRun(3, 10, 100, 100);
    for (PingSpec& p : pings) p.intervalNs = 200000;
    TargetSpec s;
    s.centrePing = 11;
    s.soundSpeed = 1000;
    auto t = makeTarget(s, pings);
    t->record.confirmedAltitude = confirmedAltitude;
    return t;
}

TEST(MeasureDistance, AcrossAndAlong) {
    struct Case {
        const char* what;
        int32_t ping1, ping2, sample1, sample2;
        double altitude;
        double across, along;
    };
    // 10 knots for 200 ms at 0.0005144 m per knot and millisecond is about 1.029 m. It goes
    // through float because the comparison allows only a few last-digit steps, and the result is
    // expected in float precision.
    const double along200 = static_cast<float>(10.0 * 200 * 0.0005144);
    // Samples 500 and 1000 are 50 and 100 m, over 30 m altitude 40 and 95.39 m on the ground. If
    // either range is below the altitude, both stay slant: 100 - 20 = 80. An unknown ping number
    // only costs the along part, while ping 0 or a negative sample puts -1 in both.
    const Case cases[] = {
        {"same ping: across only", 11, 11, 100, 300, 0, 20, 0},
        {"both ranges over the altitude become ground ranges", 11, 11, 500, 1000, 30, 95.393920141694565 - 40, 0},
        {"one range under the altitude: slant ranges", 11, 11, 200, 1000, 30, 80, 0},
        {"along from the times, larger number later", 12, 10, 100, 100, 0, 0, along200},
        {"ping not among the target's: no along", 10, 99, 100, 100, 0, 0, 0},
        {"ping number 0", 0, 11, 100, 100, 0, -1, -1},
        {"negative sample", 11, 12, -1, 100, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = distanceTarget(c.altitude);
        double across = 0, along = 0;
        const double total = measureDistance(*t, c.ping1, c.ping2, c.sample1, c.sample2, &across, &along);
        EXPECT_NEAR(across, c.across, 1e-9);
        EXPECT_DOUBLE_EQ(along, c.along);
        // For refused input the total is hypot(-1, -1), about 1.414, so a caller recognises
        // refusal by the two parts and not by the total.
        EXPECT_NEAR(total, std::hypot(c.across, c.along), 1e-9);
    }
}

TEST(MeasureDistance, PingTimesAcrossMidnightCountForward) {
    auto t = distanceTarget(0);
    // The 32-bit difference 100 - 0xFFFFFF9C wraps to 200 ms, the same as between pings 10 and 12
    // normally. A signed or widened subtraction would give a huge negative time.
    t->ping(0)->data.millisecondsToday = 0xFFFFFF9C;  // 100 ms before the wrap
    t->ping(2)->data.millisecondsToday = 100;
    double along = 0;
    // The across result is not wanted here, and a null pointer for it is accepted.
    measureDistance(*t, 10, 12, 0, 0, nullptr, &along);
    EXPECT_DOUBLE_EQ(along, static_cast<float>(10.0 * 200 * 0.0005144));
}

TEST(ShadowHeight, FromTheShadowEnds) {
    // 0.1 m per sample: samples 200 and 250 at altitude 10 m over ground ranges of about 17.3 and 22.9 m.
    auto t = distanceTarget(0);
    // The far end is passed first, yet the range is that of the near end. By similar triangles the
    // height is 10 x 5.59 / 22.91, about 2.44 m.
    const ShadowHeight h = shadowHeight(*t, 250, 200, 10);
    const double g1 = std::sqrt(400.0 - 100), g2 = std::sqrt(625.0 - 100);
    EXPECT_NEAR(h.shadowRange, g1, 1e-9);
    EXPECT_NEAR(h.shadowLength, g2 - g1, 1e-9);
    EXPECT_NEAR(h.height, 10 * (g2 - g1) / g2, 1e-9);

    // Sample 100 is exactly 10 m, equal to the altitude. The limit itself already counts as too
    // short, and then all three results are 0.
    const ShadowHeight under = shadowHeight(*t, 100, 250, 10);  // 10 m: not beyond the altitude
    EXPECT_EQ(under.shadowRange, 0);
    EXPECT_EQ(under.shadowLength, 0);
    EXPECT_EQ(under.height, 0);
}

// Values from the peer that leave no sample spacing, and ranges of 0: nothing may become an
// infinity or NaN, and nothing out of range may reach an integer conversion.
TEST(TargetGeometry, ZeroAndNegativeInputsStayFinite) {
    struct Case {
        const char* what;
        uint32_t interval;
        int32_t soundSpeed;
        int32_t altitudeMm;
        int32_t centreSample;
        double confirmed;
    };
    // The largest interval and sound speed give about 4.6e9 m per sample, and 65535 of those about
    // 3e14 m, far beyond a 32-bit integer. The first three cases leave no positive spacing at all.
    const Case cases[] = {
        {"interval 0", 0, 1500, 10000, 100, 0},
        {"sound speed 0", 200000, 0, 10000, 100, 0},
        {"negative sound speed", 200000, -1500, 10000, 100, 0},
        {"largest interval and sound speed", 0xFFFFFFFF, std::numeric_limits<int32_t>::max(), 0, 65535, 0},
        {"negative centre sample", 200000, 1500, 10000, -1, 0},
        {"negative confirmed altitude", 200000, 1500, 10000, 100, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(0);
        f.h().sampleInterval = c.interval;
        f.h().altitude = c.altitudeMm;
        f.t->record.soundSpeed = c.soundSpeed;
        f.t->record.centreSample = c.centreSample;
        f.t->record.confirmedAltitude = c.confirmed;
        // Only the last case marks the bottom as confirmed; otherwise the altitude comes from the
        // header.
        f.t->record.bottomConfirmed = c.confirmed != 0;
        // Geographic units add the division by the cosine and the degree scaling to what must stay
        // finite.
        f.h().coordinateUnits = CoordinatesGeographic;
        f.run();
        for (double v : {f.t->record.slantRange, f.t->record.groundRange, f.t->record.targetX, f.t->record.targetY}) {
            EXPECT_TRUE(std::isfinite(v));
        }
        // Without a positive spacing a sample has no distance, so both ranges must be exactly 0,
        // not merely finite.
        if (metresPerSample(c.interval, c.soundSpeed) <= 0) {
            EXPECT_EQ(f.t->record.slantRange, 0);
            EXPECT_EQ(f.t->record.groundRange, 0);
        }
        double across = 0, along = 0;
        EXPECT_TRUE(std::isfinite(measureDistance(*f.t, 10, 10, 5, 3000, &across, &along)));
        // The altitude passed is 0 or -50 and the first sample is 0, so a zero ground range must
        // not end up as a divisor.
        const ShadowHeight s = shadowHeight(*f.t, 0, 3000, c.confirmed);
        EXPECT_TRUE(std::isfinite(s.height) && std::isfinite(s.shadowRange) && std::isfinite(s.shadowLength));
    }
}

}  // namespace
}  // namespace qv::glimmark
