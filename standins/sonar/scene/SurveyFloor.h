#pragma once
// The seafloor of the survey area that the stand-in's towfish tows over (see SurveyTrack):
// depth that changes along and across the lines, patches of sand ripples, rocks scattered over
// the area and one large wreck, each object with the height that casts its acoustic shadow.
// Everything is fixed by a seed, so every pass over a place shows the same seafloor.
//
// What a ping needs of it comes as a FloorSlice: the altitude under the towfish, the ripples
// of the line across the track, and the objects the line crosses, each as the across-track
// span it covers and its height.

#include <cstdint>
#include <vector>

namespace qv::standin {

struct SurveyFloorSettings {
    double towfishDepth = 12.0;     // m below the surface; the seafloor lies deeper
    double meanDepth = 30.0;        // m
    double lineLength = 1500.0;     // m: the area the objects lie in, along the lines
    double areaWidth = 580.0;       // m across, from -swath to the last line + swath
    double areaStartAcross = -90.0; // m
    int rocks = 500;
    uint32_t seed = 7;
    // The wreck, in the area's frame.
    double wreckAlong = 640.0;
    double wreckAcross = 40.0;      // between lines 0 and 1, seen from both
    double wreckLength = 46.0;
    double wreckBeam = 11.0;
    double wreckAngle = 28.0;       // degrees from the lines
    double wreckHeight = 3.5;       // m, the hull
    double superstructureHeight = 6.0;  // m, over the middle fifth of its length and half its beam
};

struct FloorObject {
    double along = 0.0;   // centre, area frame
    double across = 0.0;
    double length = 1.0;  // along its own axis
    double beam = 1.0;
    double angle = 0.0;   // radians from the lines
    double height = 0.5;
    double strength = 0.9;  // echo of its face, relative to full scale
    bool wreck = false;
};

// One object as the line across the track at one along-track position meets it (a wreck's
// superstructure is a crossing of its own, over the hull's).
struct FloorCrossing {
    double from = 0.0;  // m across track, positive to starboard of the towfish
    double to = 0.0;    // > from
    double height = 0.0;
    double strength = 0.0;
    bool wreck = false;
};

struct FloorSlice {
    double altitude = 0.0;       // m under the towfish
    double layerDepth = 3.0;     // m below the seabed, for the sub-bottom profiler
    // Ripples: relief amplitude (0 where there is no sand) times sin(2 pi (offset + k x)), x
    // the metres across track to starboard.
    double rippleAmplitude = 0.0;
    double ripplePhase = 0.0;    // turns at x = 0
    double rippleWavenumber = 0.0;  // turns per metre across track
    double sandAcrossPhase = 0.0;   // the sand patches across track: turns at x = 0 ...
    double sandAcrossWavenumber = 0.0;  // ... and per metre
    std::vector<FloorCrossing> crossings;
};

class SurveyFloor {
public:
    explicit SurveyFloor(SurveyFloorSettings settings = {});

    const SurveyFloorSettings& settings() const { return settings_; }
    const std::vector<FloorObject>& objects() const { return objects_; }

    double depthAt(double along, double across) const;
    // What a ping of a towfish at (along, across) heading with (+1) or against (-1) the lines
    // sees: across-track offsets are to starboard of the towfish.
    FloorSlice slice(double along, double across, int direction) const;

private:
    SurveyFloorSettings settings_;
    std::vector<FloorObject> objects_;  // sorted by along - reach
    double longestReach_ = 0.0;
};

}  // namespace qv::standin
