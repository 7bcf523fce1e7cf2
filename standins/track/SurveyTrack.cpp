/*
 * Turns a time into a towfish position by pure arithmetic, with no state carried from one call to
 * the next. The constructor fixes how many milliseconds a line, a turn and the whole pattern take.
 * A query then reduces its time to a place within one pattern, finds the line or turn there in the
 * area's frame, and rotates that into north, east and geographic coordinates.
 */
#include "standins/track/SurveyTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::standin {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMetresPerDegreeLatitude = 111'132.954;
constexpr double kMetresPerDegreeLongitudeAtEquator = 111'319.488;

// fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become 330.
double wrapDegrees(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

}  // namespace

SurveyTrack::SurveyTrack(SurveyTrackSettings settings) : settings_(settings) {
    // Two lines are the least that give a non-empty sequence: 2n - 2 is 2 for n = 2 but 0 for n =
    // 1, which would make the cycle, a divisor in at(), zero.
    settings_.lineCount = std::max(settings_.lineCount, 2);
    settings_.speed = settings_.speed > 0.01 ? settings_.speed : 0.01;
    lineMs_ = static_cast<int64_t>(std::llround(settings_.lineLength / settings_.speed * 1000.0));
    // A turn is half a circle with the line spacing as diameter: at 80 m and 2.1 m/s about 125.7
    // m, or 59840 ms.
    turnMs_ = static_cast<int64_t>(std::llround(kPi * settings_.lineSpacing / 2.0 / settings_.speed * 1000.0));
    // Lines 0, 1, .., n-1, n-2, .., 1: 2n - 2 lines, each followed by a turn.
    cycleMs_ = (2 * settings_.lineCount - 2) * (lineMs_ + turnMs_);
}

TowfishState SurveyTrack::at(int64_t unixMs) const {
    const SurveyTrackSettings& s = settings_;
    TowfishState st;
    st.unixMs = unixMs;
    st.speed = s.speed;
    int64_t t = (unixMs - s.epochUnixMs) % cycleMs_;
    // The remainder is negative for times before the epoch; adding one cycle continues the pattern
    // backwards.
    if (t < 0) t += cycleMs_;
    const int64_t legMs = lineMs_ + turnMs_;
    const int leg = static_cast<int>(t / legMs);  // position in the line sequence
    const int64_t inLeg = t % legMs;
    const int n = s.lineCount;
    auto lineOf = [n](int p) { return p < n ? p : 2 * n - 2 - p; };
    st.line = lineOf(leg);
    // The number of legs is even, so the directions still alternate where the cycle starts over.
    st.direction = leg % 2 == 0 ? 1 : -1;
    const double lineAcross = st.line * s.lineSpacing;
    double courseInFrame = 0.0;  // degrees from the line azimuth
    if (inLeg < lineMs_) {
        const double run = s.speed * static_cast<double>(inLeg) / 1000.0;
        st.along = st.direction > 0 ? run : s.lineLength - run;
        st.across = lineAcross;
        courseInFrame = st.direction > 0 ? 0.0 : 180.0;
    } else {
        // A half circle from the end of this line to the start of the next, outside the area.
        st.turning = true;
        const int next = lineOf((leg + 1) % (2 * n - 2));
        const double toward = next > st.line ? 1.0 : -1.0;  // the next line lies to larger across
        const double radius = s.lineSpacing / 2.0;
        const double angle = kPi * static_cast<double>(inLeg - lineMs_) / static_cast<double>(turnMs_);
        const double endAlong = st.direction > 0 ? s.lineLength : 0.0;
        // The angle runs from 0 to pi: along swings out by one radius and returns, while across
        // moves by one full spacing.
        st.along = endAlong + st.direction * radius * std::sin(angle);
        st.across = lineAcross + toward * radius * (1.0 - std::cos(angle));
        // The tangent of the circle: d(along)/dangle, d(across)/dangle.
        const double dAlong = st.direction * std::cos(angle);
        const double dAcross = toward * std::sin(angle);
        // For a forward line turning to larger across this goes 0, 90, 180 degrees, meeting the
        // next line's course without a jump.
        courseInFrame = std::atan2(dAcross, dAlong) * 180.0 / kPi;
    }
    const double az = s.lineAzimuth * kPi / 180.0;
    st.north = st.along * std::cos(az) - st.across * std::sin(az);
    st.east = st.along * std::sin(az) + st.across * std::cos(az);
    // The longitude scale is taken at the origin's latitude, so equal metres give equal degrees
    // over the whole area.
    st.latitude = s.originLatitude + st.north / kMetresPerDegreeLatitude;
    st.longitude = s.originLongitude +
                   st.east / (kMetresPerDegreeLongitudeAtEquator * std::cos(s.originLatitude * kPi / 180.0));
    st.course = wrapDegrees(s.lineAzimuth + courseInFrame);
    st.heading = wrapDegrees(st.course + s.crab);
    return st;
}

}  // namespace qv::standin
