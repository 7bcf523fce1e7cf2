#pragma once
// A synthetic seafloor for the sonar stand-in, seen by the side-scan (one trace per side and
// ping) and by the sub-bottom profiler (a seabed reflection and a layer below it). Two kinds:
//   - a run: a flat or sloping bottom at a known altitude below the towfish with a few targets
//     on it, the towfish running straight on at a set speed (what the tests measure against);
//   - a survey (`survey` set): the towfish follows its SurveyTrack over the SurveyFloor, with
//     the depth changing along the track, sand ripples, scattered rocks and a wreck, each with
//     its acoustic shadow, so the waterfalls look as on a survey.
//
// Every ping is a complete SonarDataMessage (type 80): message header, 240-byte data header
// and 16-bit samples, deterministic for a given scene, ping number and time, so tests can check
// what display processing, bottom tracking and target export find against the known truth.
// Each ping carries its time (date and time fields included) as a sonar fills them: the time
// given with it, or for a ping asked for by number alone the start time plus its number times
// the ping interval.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "standins/sonar/scene/SurveyFloor.h"
#include "standins/track/SurveyTrack.h"

namespace qv::standin {

struct SceneTarget {
    double alongTrack = 0;  // m from the start of the run
    double acrossTrack = 0; // m; negative on the port side
    double length = 1;      // m along track over which it is seen
    double strength = 1;    // echo relative to full scale, 0..1
};

struct SceneSettings {
    double altitude = 12.0;      // m above the bottom at the start of the run
    double slope = 0.0;          // change of altitude per metre along track
    double speed = 2.0;          // towfish speed, m/s
    double soundSpeed = 1500.0;  // m/s in water
    double sedimentSoundSpeed = 1600.0;  // m/s below the seabed
    int64_t startUnixMs = 1'800'000'000'000;  // time of ping 0
    uint32_t pingIntervalMs = 100;

    // Side-scan.
    double sideScanSampleRate = 25000.0;  // Hz (a survey takes it from the range)
    uint32_t sideScanSamples = 2048;      // per side
    double sideScanStrength = 0.5;        // seabed echo at the first return, relative to full scale
    // Sub-bottom.
    double subBottomSampleRate = 25000.0;
    uint32_t subBottomSamples = 1024;
    double layerDepth = 3.0;              // m below the seabed
    double seabedReflection = 0.6;        // relative to full scale
    double layerReflection = 0.3;

    // Interferometric element data (subsystems 40..42): the arrays and signal; the seabed
    // depth, sound speed and times come from the fields above.
    ElementSceneSettings elements;

    // The sonar's own altimeter: every ping carries the altitude (mm, valid). Off: the
    // display processing finds the seabed itself.
    bool altitudeInHeader = false;
    // Every ping carries the sound speed above as the sonar's own (valid). Off: a sonar without
    // its own sound speed, whose pings take an outside sensor's from the navigation merge.
    bool soundSpeedInHeader = true;
    // A straight track in geographic coordinates (coordinate units 2): the position moves at
    // the speed above along the heading from the start position; heading and course valid.
    // Off: the pings carry no position.
    bool geographicTrack = false;
    double startLatitude = 48.0;   // degrees
    double startLongitude = 11.0;  // degrees
    double heading = 0.0;          // degrees, also the course

    // Heave of a run: the towfish rises and falls by heaveAmplitude (m) on a sine of
    // heavePeriodMs from the start of the run, so the seabed moves in every ping. 0: none.
    double heaveAmplitude = 0.0;
    int64_t heavePeriodMs = 10'000;

    uint32_t noiseSeed = 1;
    double noise = 0.002;  // water-column noise, relative to full scale
    std::vector<SceneTarget> targets;

    // A survey in place of the run: track and floor, and the slant range the side-scan's
    // samples cover (their rate follows from it).
    bool survey = false;
    SurveyTrackSettings track;
    SurveyFloorSettings floor;
    double sideScanRange = 75.0;  // m
};

// One ping: its number and when it was made (ms since 1970, UTC).
struct PingStamp {
    uint32_t ping = 0;
    int64_t unixMs = 0;
};

class SeafloorScene {
public:
    explicit SeafloorScene(SceneSettings settings);

    const SceneSettings& settings() const { return settings_; }
    // The time of a ping asked for by number alone.
    int64_t pingTimeMs(uint32_t ping) const;
    // The true altitude at a ping (asked for by number) or at a time.
    double altitudeAt(uint32_t ping) const { return altitudeAtTime(pingTimeMs(ping)); }
    double altitudeAtTime(int64_t unixMs) const;
    double alongTrackAt(uint32_t ping) const { return ping * settings_.pingIntervalMs / 1000.0 * settings_.speed; }
    // The towfish position at a ping on the geographic track (latitude, longitude in degrees).
    std::pair<double, double> positionAt(uint32_t ping) const;
    // The side-scan's sample rate.
    double sideScanSampleRate() const;
    // Where the towfish is at a time (a survey's track; a run's straight line along its start).
    TowfishState towfishAt(int64_t unixMs) const;

    // One side of a side-scan ping: channel 0 port, 1 starboard. Null when out of memory.
    SonarMessagePtr sideScanPing(uint32_t ping, uint8_t subsystem, uint8_t channel) const {
        return sideScanPing(PingStamp{ping, pingTimeMs(ping)}, subsystem, channel);
    }
    SonarMessagePtr sideScanPing(const PingStamp& stamp, uint8_t subsystem, uint8_t channel) const;
    // One sub-bottom trace. Null when out of memory.
    SonarMessagePtr subBottomPing(uint32_t ping, uint8_t channel) const {
        return subBottomPing(PingStamp{ping, pingTimeMs(ping)}, channel);
    }
    SonarMessagePtr subBottomPing(const PingStamp& stamp, uint8_t channel) const;
    // The element messages of one interferometric ping of subsystem 40..42, one per element.
    std::vector<SonarMessagePtr> elementPing(uint32_t ping, uint8_t subsystem) const {
        return elementPing(PingStamp{ping, pingTimeMs(ping)}, subsystem);
    }
    std::vector<SonarMessagePtr> elementPing(const PingStamp& stamp, uint8_t subsystem) const;
    // A side-scan or sub-bottom ping of this scene made again as ping `stamp`: the message's
    // sequence and data header (number, time, position, altitude) as the scene gives them for
    // that ping; the samples stay.
    void restamp(SonarMessage& m, const PingStamp& stamp) const;

private:
    // What a ping at a time sees below and beside it.
    FloorSlice sliceAt(int64_t unixMs) const;
    // The altitude of a run (no survey floor) with its heave.
    double runAltitude(const TowfishState& fish) const;
    double heaveAt(int64_t unixMs) const;
    SonarMessagePtr newPing(const PingStamp& stamp, uint8_t subsystem, uint8_t channel, uint32_t samples,
                            double sampleRate) const;
    SonarDataHeader pingHeader(const PingStamp& stamp, uint8_t channel, uint32_t samples, double sampleRate) const;
    void fillRunSide(SonarMessage& m, const PingStamp& stamp, uint8_t subsystem, uint8_t channel) const;
    void fillSurveySide(SonarMessage& m, const PingStamp& stamp, uint8_t subsystem, uint8_t channel) const;

    SceneSettings settings_;
    std::optional<SurveyTrack> track_;
    std::optional<SurveyFloor> floor_;
};

}  // namespace qv::standin
