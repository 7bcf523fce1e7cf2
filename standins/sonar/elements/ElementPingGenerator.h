#pragma once
// Synthetic interferometric pings: the element messages an interferometric sonar sends for one
// ping (one SonarDataMessage per receive element, port elements even, starboard odd), made from
// a seafloor of known geometry, with the truth of every sample beside them, so that the
// engine's altitude detection and angle estimation can be proved against it.
//
// Geometry. Across track x is positive to starboard; depth z is positive down from the
// reference point, which the arrays share but for their horizontal offset. The seafloor lies
// at z = altitude + acrossSlope * x. Each side's array looks outward and down; an echo from
// the direction theta (from the downward vertical, positive outward) arrives at array slot i
// with the phase i * kd * cos(theta - roll_s + installAngle), kd = 2 pi f / c * spacing and
// roll_s = roll on the port side, -roll on starboard: the progression the engine's steering
// removes. Slot i is element i of the array as the engine places it; the mounting direction
// maps slots back to element numbers.
//
// Each sample carries a common random phase per side (speckle), an amplitude falling with
// range and strongest at nadir, and optionally complex noise at a set SNR, a point target with
// its shadow and weak water-column echoes. Everything is deterministic for a given seed and
// ping number.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/messages/SonarMessage.h"

namespace qv::standin {

struct ElementArraySide {
    int elements = 16;                // 1..16
    double spacing = 0.00315;         // m
    double installAngle = 30.0;       // degrees below the horizontal
    int mountingDirection = 0;        // 0 or 1
    double horizontalOffset = 0.08;   // m outward from the reference point
};

struct ElementTarget {
    double acrossTrack = 10.0;  // m, negative on the port side
    double height = 1.0;        // m above the seafloor
    double strength = 3.0;      // echo relative to the seafloor's at the same range
};

struct ElementSceneSettings {
    double altitude = 20.0;        // m, seafloor depth below the reference point at x = 0
    double acrossSlope = 0.0;      // change of seafloor depth per metre across track
    double soundSpeed = 1500.0;    // m/s
    double centreFrequency = 230000.0;  // Hz
    // Off: the start and end frequency fields stay 0, as some sonars send them; the samples
    // are still synthesised at centreFrequency.
    bool frequencyFields = true;
    uint32_t sampleIntervalNs = 40000;
    uint32_t samples = 3334;
    double roll = 0.0;             // degrees
    std::array<ElementArraySide, 2> sides{};  // port, starboard
    uint8_t subsystem = 40;
    int16_t weightingFactor = 2;   // stored sample = value x 2^weightingFactor
    double echoAmplitude = 2000.0; // seafloor echo at nadir per element, sample units
    std::optional<double> snrDb;   // complex noise at this SNR relative to the nadir echo
    std::optional<ElementTarget> target;
    bool waterColumnEchoes = false;
    uint32_t seed = 1;
    int64_t startUnixMs = 1'800'000'000'000;  // time of ping 0
    uint32_t pingIntervalMs = 100;
};

// What a sample of a side shows.
struct ElementTruth {
    bool seafloor = false;  // false before the first return
    double angle = 0.0;     // radians from the downward vertical, positive outward
    double acrossTrack = 0.0;  // m from the reference point, positive outward
    double depth = 0.0;     // m below the reference point
};

class ElementPingGenerator {
public:
    explicit ElementPingGenerator(ElementSceneSettings settings);

    const ElementSceneSettings& settings() const { return settings_; }
    ElementSceneSettings& settings() { return settings_; }

    // The element messages of one ping in element order (0, 1, 2, ...: port k is element 2k,
    // starboard k element 2k + 1). A message that cannot be allocated is left out.
    std::vector<SonarMessagePtr> ping(uint32_t pingNumber) const {
        return ping(pingNumber, settings_.startUnixMs + int64_t{pingNumber} * settings_.pingIntervalMs);
    }
    // The same, made at unixMs (ms since 1970, UTC).
    std::vector<SonarMessagePtr> ping(uint32_t pingNumber, int64_t unixMs) const;

    // The truth of sample j of side s (0 port, 1 starboard).
    ElementTruth truth(int side, uint32_t sample) const;
    // Slant range of a sample, m.
    double rangeOf(uint32_t sample) const;
    // The phase step between adjacent slots for an echo from angle theta on side s.
    double phaseStep(int side, double theta) const;
    double kd(int side) const;
    // The element number of slot i of side s, and back.
    int elementOfSlot(int side, int slot) const;
    int slotOfElement(int element) const;

private:
    ElementSceneSettings settings_;
};

}  // namespace qv::standin
