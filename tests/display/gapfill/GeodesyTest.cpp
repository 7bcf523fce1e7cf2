// The geodesy library: the worked cases, every error text, and agreement with GeographicLib's
// command-line tools (Debian's geographiclib-tools) as an independent reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/gapfill/Geodesy.h"
#include "tests/support/TempDir.h"

namespace qv::echo {
namespace {

// Bounds both the UTM coordinate differences and the ground distances in the reference tests.
constexpr double kMillimetre = 1e-3;
// Arc length of one degree on the sphere of kEarthRadius. It serves as a move of exactly one
// degree and turns small degree differences into metres.
constexpr double kMetresPerDegree = kEarthRadius * std::numbers::pi / 180.0;

// RhumbMove changes its positions in place, so this moves the by-value copy through a one-element
// span and leaves the caller's position alone.
Position moved(Position p, double range, double bearing) {
    RhumbMove({range, bearing}, std::span<Position>(&p, 1));
    return p;
}

TEST(Geodesy, RhumbMoveCases) {
    struct Case {
        const char* name;
        Position from;
        double range, bearing;
        Position expected;
        double tolerance;
    };
    // A tolerance of 0 makes EXPECT_NEAR demand equality. From 89.9 degrees the pole is about 11
    // km away, so 100 km overshoots and must stop at 90 with longitude 0. On the equator 1000 m is
    // about 0.008993 degrees, so 179.999 becomes 180.007993 and wraps to -179.992007. Longitude
    // 180 itself comes out as -180, even without movement.
    const Case cases[] = {
        {"one degree east along the equator", {0, 0}, kMetresPerDegree, 90, {0, 1}, 1e-12},
        {"north past the pole", {89.9, 10}, 100000, 0, {90, 0}, 0},
        {"south past the pole", {-89.9, 10}, 100000, 180, {-90, 0}, 0},
        {"east across the date line", {0, 179.999}, 1000, 90, {0, -179.992006}, 1e-6},
        {"range 0 re-wraps the longitude", {10, 180}, 0, 45, {10, -180}, 0},
        {"due north keeps the meridian", {10, 20}, kMetresPerDegree, 0, {11, 20}, 1e-12},
    };
    for (const Case& c : cases) {
        const Position p = moved(c.from, c.range, c.bearing);
        EXPECT_NEAR(p.latitude, c.expected.latitude, c.tolerance) << c.name;
        EXPECT_NEAR(p.longitude, c.expected.longitude, c.tolerance) << c.name;
    }
    // The pole is exact.
    const Position pole = moved({89.9, 10}, 100000, 0);
    EXPECT_EQ(pole.latitude, 90.0);
    EXPECT_EQ(pole.longitude, 0.0);
}

TEST(Geodesy, RhumbRangeAndBearingInvertsTheMove) {
    const Position from{48.1173, 11.5167};
    const Position to = moved(from, 12345.0, 123.0);
    // The pair runs the move backwards, so an error in either function shows up unless both share
    // it.
    const RhumbParameters back = RhumbRangeAndBearing(from, to);
    EXPECT_NEAR(back.range, 12345.0, 1e-6);
    EXPECT_NEAR(back.bearing, 123.0, 1e-9);
    // Along a meridian to the pole the Mercator difference is infinite.
    const RhumbParameters north = RhumbRangeAndBearing({80, 0}, {90, 0});
    EXPECT_NEAR(north.range, 10 * kMetresPerDegree, 1e-6);
    EXPECT_EQ(north.bearing, 0.0);
}

TEST(Geodesy, ZonesBandsAndCentralMeridians) {
    struct Case {
        Position p;
        uint32_t zone, band;
    };
    // Longitude 5 falls in zone 31 by the six-degree rule, floor(185 / 6) + 1, but at latitude 60
    // the Norway exception makes it 32. Bands are eight degrees high from 3 at -80, so latitude 10
    // gives 3 + floor(90 / 8) = 14, and the equator belongs to the northern band 13. Latitude 84
    // still counts as band X, and longitude 180 gives zone 1 just as -180 does.
    const Case cases[] = {
        {{60, 5}, 32, kBandV},  {{78, 15}, 33, kBandX}, {{-85, 10}, 0, 2},  {{-85, -10}, 0, 1},
        {{85, -10}, 0, 23},     {{85, 10}, 0, 24},      {{60, 2}, 31, kBandV}, {{75, 5}, 31, kBandX},
        {{75, 25}, 35, kBandX}, {{75, 40}, 37, kBandX}, {{75, 45}, 38, kBandX}, {{84, 15}, 33, kBandX},
        {{0, 0}, 31, 13},       {{-0.5, 0}, 31, 12},    {{0, -180}, 1, 13},    {{0, 180}, 1, 13},
        {{-80, 0}, 31, 3},      {{10, 179.9}, 60, 14},
    };
    for (const Case& c : cases) {
        const uint32_t grid = UTMGridFromLatitudeLongitude(c.p);
        // Zone 0 marks the polar rows, where only the band is compared: 1 and 2 in the south, 23
        // and 24 in the north, west before east.
        if (c.zone != 0) { EXPECT_EQ(gridZone(grid), c.zone) << c.p.latitude << " " << c.p.longitude; }
        EXPECT_EQ(gridBand(grid), c.band) << c.p.latitude << " " << c.p.longitude;
    }
    // The meridian is 6 * zone - 183, so zone 31 gives 3 and zone 60 gives 177.
    EXPECT_EQ(CentralMeridian(gridWord(31, 13)), 3.0);
    EXPECT_EQ(CentralMeridian(gridWord(33, kBandX)), 15.0);
    EXPECT_EQ(CentralMeridian(gridWord(1, 13)), -177.0);
    EXPECT_EQ(CentralMeridian(gridWord(60, 13)), 177.0);
}

TEST(Geodesy, ErrorTexts) {
    // Only std::invalid_argument is caught; another exception type escapes and fails the test.
    auto text = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        // No expected text equals this one, so a call that fails to throw shows up as a plain
        // mismatch.
        return "(nothing thrown)";
    };
    Position p{0, 0};
    const std::span<Position> one(&p, 1);
    UtmPoint u{};
    EXPECT_EQ(text([] { RhumbMove({1, 0}, {}); }), "echo::RhumbMove - no latlon points");
    EXPECT_EQ(text([&] { RhumbMove({1, 360.5}, one); }), "echo::RhumbMove - invalid bearing");
    EXPECT_EQ(text([&] { RhumbMove({1, -0.1}, one); }), "echo::RhumbMove - invalid bearing");
    EXPECT_EQ(text([&] { RhumbMove({-1, 0}, one); }), "echo::RhumbMove - invalid range");
    // The first position is valid and the second is not. Positions are checked as they are moved,
    // so the exception leaves the first already 1000 m further north; callers cannot count on all
    // or nothing.
    Position two[2] = {{1, 1}, {91, 0}};
    EXPECT_EQ(text([&] { RhumbMove({1000, 0}, two); }), "echo::RhumbMove - invalid from latlon");
    EXPECT_GT(two[0].latitude, 1.0) << "the position before the bad one was moved";
    EXPECT_EQ(text([] { RhumbRangeAndBearing({0, 181}, {0, 0}); }),
              "echo::RhumbRangeAndBearing - invalid from latlon");
    EXPECT_EQ(text([] { RhumbRangeAndBearing({0, 0}, {-91, 0}); }), "echo::RhumbRangeAndBearing - invalid to latlon");
    EXPECT_EQ(text([] { UTMGridFromLatitudeLongitude({0, -180.5}); }),
              "echo::UTMGridFromLatitudeLongitude - invalid latlon");
    // Zones 0 and 61 lie just outside the valid 1 to 60.
    EXPECT_EQ(text([] { CentralMeridian(gridWord(0, 13)); }), "echo::CentralMeridian - invalid zone");
    EXPECT_EQ(text([] { CentralMeridian(gridWord(61, 13)); }), "echo::CentralMeridian - invalid zone");
    // Band X has no zones 32, 34 and 36, because the widened Svalbard zones 31, 33, 35 and 37 take
    // their place.
    for (uint32_t zone : {32u, 34u, 36u})
        EXPECT_EQ(text([&] { CentralMeridian(gridWord(zone, kBandX)); }), "echo::CentralMeridian - invalid band");
    EXPECT_EQ(text([&] { Project(gridWord(31, 13), {}, {}); }), "echo::Project - no latlon points");
    // Project passes on the exception from CentralMeridian, so the text names the inner function.
    EXPECT_EQ(text([&] { Project(gridWord(34, kBandX), std::span<const Position>(&p, 1), std::span<UtmPoint>(&u, 1)); }),
              "echo::CentralMeridian - invalid band");
    EXPECT_EQ(text([&] { Unproject(gridWord(31, 13), {}, {}); }), "echo::Unproject - no UTM points");
}

TEST(Geodesy, WrapAngleNeverGivesThePeriod) {
    // Adding 360 to -1e-20 rounds to exactly 360 in a double, so the result has to be the largest
    // double below the period to stay in the half-open range.
    EXPECT_EQ(wrapAngle(-1e-20, 360.0), std::nextafter(360.0, 0.0));
    EXPECT_EQ(wrapAngle(720.0, 360.0), 0.0);
    EXPECT_EQ(wrapAngle(-90.0, 360.0), 270.0);
}

// Runs one of GeographicLib's tools over the lines of input; fails the test naming the tool
// when it is not installed.
std::vector<std::string> runTool(const std::string& tool, const std::string& options, const std::string& input) {
    // A missing tool fails the test and gives no lines, so callers must check the number of lines
    // before indexing them.
    if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
        ADD_FAILURE() << tool << " (Debian package geographiclib-tools) is not installed; scripts/setup installs it";
        return {};
    }
    test::TempDir dir;
    const std::string in = dir.write("in.txt", input);
    const std::string out = dir.file("out.txt");
    EXPECT_EQ(std::system((tool + " " + options + " <" + in + " >" + out).c_str()), 0) << tool;
    std::vector<std::string> lines;
    std::ifstream file(out);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Points inside their zones between 80 S and 84 N (the polar caps are not UTM), the Norway
// and Svalbard exceptions among them.
std::vector<Position> utmGrid() {
    std::vector<Position> points;
    // Both steps are exact in binary, so the loops gather no rounding error: 26 latitudes from
    // -79.5 to 83 and 47 longitudes from -179.25 to 177.25.
    for (double lat = -79.5; lat <= 83.5; lat += 6.5)
        for (double lon = -179.25; lon < 180; lon += 7.75) points.push_back({lat, lon});
    // Several of these sit close to the edges of the exceptions: longitudes 8.9 and 9.1 straddle
    // the border between zones 31 and 33, 20.9 and 21.1 the next one, and 63.9 lies just below the
    // top of band V.
    for (Position p : {Position{57, 2.5}, Position{60, 3.1}, Position{63.9, 11.9}, Position{56.1, 7},
                       Position{72.5, 0.5}, Position{78, 8.9}, Position{79, 9.1}, Position{80, 20.9},
                       Position{81, 21.1}, Position{83.9, 32.9}, Position{74, 33.1}, Position{76, 41.9}})
        points.push_back(p);
    return points;
}

TEST(GeodesyReference, ProjectAndUnprojectAgreeWithGeoConvert) {
    const std::vector<Position> points = utmGrid();
    std::ostringstream input;
    // Seventeen significant digits carry a double through text unchanged, so the tool works on the
    // same points.
    input.precision(17);
    for (const Position& p : points) input << p.latitude << ' ' << p.longitude << '\n';
    const std::vector<std::string> lines = runTool("GeoConvert", "-u -p 5", input.str());
    ASSERT_EQ(lines.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Position& p = points[i];
        std::istringstream line(lines[i]);
        std::string zoneText;
        UtmPoint reference;
        line >> zoneText >> reference.easting >> reference.northing;
        const uint32_t grid = UTMGridFromLatitudeLongitude(p);
        // The zone comes with its hemisphere letter, as in 31n; stoi stops at the letter.
        const int zone = std::stoi(zoneText);
        const bool south = zoneText.back() == 's';
        EXPECT_EQ(static_cast<int>(gridZone(grid)), zone) << lines[i];
        EXPECT_EQ(gridBand(grid) < 13, south) << lines[i];

        UtmPoint ours;
        Project(grid, std::span<const Position>(&p, 1), std::span<UtmPoint>(&ours, 1));
        EXPECT_NEAR(ours.easting, reference.easting, kMillimetre) << p.latitude << " " << p.longitude;
        EXPECT_NEAR(ours.northing, reference.northing, kMillimetre) << p.latitude << " " << p.longitude;

        Position back;
        // The reference coordinates go in, not our own, so matching errors in Project and
        // Unproject cannot cancel out.
        Unproject(grid, std::span<const UtmPoint>(&reference, 1), std::span<Position>(&back, 1));
        const double north = (back.latitude - p.latitude) * kMetresPerDegree;
        // A degree of longitude shrinks with the cosine of the latitude; without the factor,
        // errors near 83 degrees would count about eight times too large.
        const double east = (back.longitude - p.longitude) * kMetresPerDegree * std::cos(p.latitude * kDegreesToRadians);
        EXPECT_LT(std::hypot(north, east), kMillimetre) << p.latitude << " " << p.longitude;
    }
}

TEST(GeodesyReference, RhumbMoveAgreesWithRhumbSolveOnTheSphere) {
    struct Move {
        Position from;
        double bearing, range;
    };
    std::vector<Move> moves;
    for (double lat = -70; lat <= 70; lat += 17.5)
        for (double bearing = 0; bearing < 360; bearing += 37.5)
            for (double range : {10.0, 2500.0, 150000.0}) moves.push_back({{lat, -170 + (lat + 70) * 2.3}, bearing, range});
    // No move of the grid crosses the date line, so this one is added.
    moves.push_back({{0, 179.999}, 90, 1000});
    std::ostringstream input;
    input.precision(17);
    // RhumbSolve reads the bearing before the range, the reverse of the order RhumbMove takes.
    for (const Move& m : moves) input << m.from.latitude << ' ' << m.from.longitude << ' ' << m.bearing << ' ' << m.range << '\n';
    // Flattening 0 makes the tool's ellipsoid a sphere. Its radius has to match kEarthRadius, or
    // the longer moves would differ by more than a millimetre.
    const std::vector<std::string> lines = runTool("RhumbSolve", "-e 6371000 0 -p 9", input.str());
    ASSERT_EQ(lines.size(), moves.size());
    for (size_t i = 0; i < moves.size(); ++i) {
        std::istringstream line(lines[i]);
        Position reference;
        line >> reference.latitude >> reference.longitude;
        const Position ours = moved(moves[i].from, moves[i].range, moves[i].bearing);
        const double north = (ours.latitude - reference.latitude) * kMetresPerDegree;
        double dlon = ours.longitude - reference.longitude;
        // Takes out whole turns, so that 180 and -180 count as the same meridian.
        dlon -= 360.0 * std::round(dlon / 360.0);
        const double east = dlon * kMetresPerDegree * std::cos(reference.latitude * kDegreesToRadians);
        EXPECT_LT(std::hypot(north, east), kMillimetre) << lines[i];
    }
}

}  // namespace
}  // namespace qv::echo
