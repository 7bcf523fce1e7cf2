/*
 * Checks two simulators by their results: the survey track by sampling positions over time, and
 * the ping clock by stamping headers with known instants. The track tests run on default settings
 * and work out what they expect from settings(), so they follow a change of speed, spacing or line
 * count. Times are Unix milliseconds, counted from the track's epochUnixMs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/messages/SonarDataHeader.h"
#include "standins/track/PingClock.h"
#include "standins/track/SurveyTrack.h"

namespace qv::standin {
namespace {

// Folds the difference into 0 to 180 degrees, so that angles on either side of north compare as
// close: 350 and 10 differ by 340, which gives 20.
double angleBetween(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The towfish never jumps: over a whole pattern, turns and the wrap back to its start
// included, each tenth of a second moves it by its speed times a tenth of a second at most.
TEST(SurveyTrack, MovesSteadilyThroughLinesAndTurns) {
    const SurveyTrack track;
    const SurveyTrackSettings& s = track.settings();
    const int64_t start = s.epochUnixMs - 5'000;
    TowfishState last = track.at(start);
    int lineChanges = 0;
    for (int64_t t = start + 100; t <= start + track.cycleMs() + 10'000; t += 100) {
        const TowfishState now = track.at(t);
        const double step = std::hypot(now.north - last.north, now.east - last.east);
        ASSERT_LE(step, s.speed * 0.1 * 1.001) << "at " << t - s.epochUnixMs << " ms";
        ASSERT_GT(step, s.speed * 0.1 * 0.6) << "at " << t - s.epochUnixMs << " ms";
        if (now.line != last.line) ++lineChanges;
        last = now;
    }
    // With 4 lines there are 3 changes out and 3 back. The sampled span is ten seconds longer than
    // a cycle and starts five seconds before the epoch, so the change there is met at both ends:
    // 7.
    EXPECT_EQ(lineChanges, 2 * s.lineCount - 2 + 1) << "every line of the pattern forth and back, then its start again";
}

TEST(SurveyTrack, RunsTheLinesAtTheirAzimuthAndSpacing) {
    const SurveyTrack track;
    const SurveyTrackSettings& s = track.settings();
    // Line 0 with the azimuth, from the origin.
    const TowfishState a = track.at(s.epochUnixMs + 100'000);
    // Holds as long as a line takes more than 100 seconds to run.
    EXPECT_EQ(a.line, 0);
    EXPECT_EQ(a.direction, 1);
    EXPECT_FALSE(a.turning);
    EXPECT_NEAR(a.along, s.speed * 100.0, 1e-6);
    EXPECT_NEAR(a.across, 0.0, 1e-9);
    EXPECT_NEAR(angleBetween(a.course, s.lineAzimuth), 0.0, 1e-9);
    EXPECT_NEAR(angleBetween(a.heading, s.lineAzimuth + s.crab), 0.0, 1e-9);
    EXPECT_NEAR(std::hypot(a.north, a.east), s.speed * 100.0, 1e-6);
    // Line 1 back against it, one spacing to the right.
    const int64_t lineMs = static_cast<int64_t>(s.lineLength / s.speed * 1000.0);
    // The turn is a half circle with the line spacing as its diameter. The two casts together drop
    // less than 2 ms, which the 0.01 tolerance on along absorbs at speeds up to 5 metres per
    // second.
    const int64_t turnMs = static_cast<int64_t>(M_PI * s.lineSpacing / 2.0 / s.speed * 1000.0);
    const TowfishState b = track.at(s.epochUnixMs + lineMs + turnMs + 100'000);
    EXPECT_EQ(b.line, 1);
    EXPECT_EQ(b.direction, -1);
    EXPECT_NEAR(b.across, s.lineSpacing, 1e-6);
    EXPECT_NEAR(b.along, s.lineLength - s.speed * 100.0, 0.01);
    EXPECT_NEAR(angleBetween(b.course, s.lineAzimuth + 180.0), 0.0, 1e-9);
    // Latitude and longitude follow north and east from the origin.
    EXPECT_NEAR((a.latitude - s.originLatitude) * 111'132.954, a.north, 0.01);
    // A degree of longitude shrinks with the cosine of the latitude; at 60 degrees it is half as
    // long as at the equator.
    EXPECT_NEAR((a.longitude - s.originLongitude) * 111'319.488 * std::cos(s.originLatitude * M_PI / 180.0), a.east,
                0.01);
}

TEST(PingClock, FillsTheTimeFieldsAsASonarDoes) {
    struct Case {
        int64_t unixMs;
        int year, dayOfYear, hour, minute, second;
        uint32_t millisecondsToday;
    };
    // Days count from 1: 14 March 2026 is 31 + 28 + 14 = 73, and 1 March 2024 is 31 + 29 + 1 = 61.
    // 12:35:19.250 is 45,319 seconds and 250 ms into its day.
    for (const Case& c : {Case{0, 1970, 1, 0, 0, 0, 0},
                          Case{1'773'491'719'250, 2026, 73, 12, 35, 19, 45'319'250},  // 2026-03-14
                          Case{1'735'689'599'999, 2024, 366, 23, 59, 59, 86'399'999},  // a leap year's last
                          Case{1'709'251'200'000, 2024, 61, 0, 0, 0, 0}}) {            // 2024-03-01
        SonarDataHeader h{};
        stampPingTime(h, c.unixMs);
        EXPECT_EQ(h.pingTime, static_cast<int32_t>(c.unixMs / 1000)) << c.unixMs;
        EXPECT_EQ(h.millisecondsToday, c.millisecondsToday) << c.unixMs;
        EXPECT_EQ(h.year, c.year) << c.unixMs;
        EXPECT_EQ(h.dayOfYear, c.dayOfYear) << c.unixMs;
        EXPECT_EQ(h.hour, c.hour) << c.unixMs;
        EXPECT_EQ(h.minute, c.minute) << c.unixMs;
        EXPECT_EQ(h.second, c.second) << c.unixMs;
    }
}

}  // namespace
}  // namespace qv::standin
