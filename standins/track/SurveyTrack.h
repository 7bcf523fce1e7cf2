#pragma once
// The towfish's track over a survey area, as a function of the time alone: the survey lines
// of a lawn-mower pattern (parallel lines run in turn back and forth, joined by half-circle
// turns, the pattern run forth and back again without end), at a steady speed over the ground.
// Two stand-ins that know only the time (the sonar's pings, the GNSS receiver's sentences)
// agree on where the towfish is.
//
// The area has a frame of its own: `along` runs in the direction of the line azimuth from the
// start of the lines, `across` to its right from line 0. North, east, latitude and longitude
// follow from the origin (the start of line 0) on a local flat-earth approximation, good to
// centimetres over a few kilometres.

#include <cstdint>

namespace qv::standin {

struct SurveyTrackSettings {
    double originLatitude = 57.702;   // degrees north, the start of line 0
    double originLongitude = 11.864;  // degrees east
    double lineAzimuth = 32.0;        // degrees true of line 0's direction
    double lineLength = 1500.0;       // m
    double lineSpacing = 80.0;        // m between neighbouring lines
    int lineCount = 6;                // lines of the pattern (at least 2)
    double speed = 2.1;               // m/s over the ground (about 4 knots)
    double crab = 1.5;                // degrees the heading stands off the course
    int64_t epochUnixMs = 1'577'836'800'000;  // the pattern starts line 0 here (2020-01-01)
};

struct TowfishState {
    int64_t unixMs = 0;
    double along = 0.0;    // m, in the area's frame
    double across = 0.0;   // m, to the right of line 0
    int line = 0;          // the line run or last run
    int direction = 1;     // +1 running with the line azimuth, -1 against it
    bool turning = false;  // between two lines
    double north = 0.0;    // m from the origin
    double east = 0.0;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double course = 0.0;     // degrees true, 0..360
    double heading = 0.0;    // degrees true, 0..360
    double speed = 0.0;      // m/s over the ground
};

class SurveyTrack {
public:
    explicit SurveyTrack(SurveyTrackSettings settings = {});

    const SurveyTrackSettings& settings() const { return settings_; }
    TowfishState at(int64_t unixMs) const;
    // One pass of the pattern forth and back, ms.
    int64_t cycleMs() const { return cycleMs_; }

private:
    SurveyTrackSettings settings_;
    int64_t lineMs_ = 0;
    int64_t turnMs_ = 0;
    int64_t cycleMs_ = 0;
};

}  // namespace qv::standin
