#pragma once
// One ping of the synthetic interferometric generator placed into the angle estimation's
// slots, with the altitude stamped into every element header as worker 0 does, and the
// comparison of soundings with the generator's truth.
//
// The engine's time convention: sample b of a trace lies at the two-way time (b + 1) x the
// sample interval (the bins' slant range, the delay of the bathymetry message), while the
// generator puts sample j at j x the interval. A sounding of range b (samples) therefore
// stands for the generator's sample b + 1.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "engine/angles/Sounding.h"
#include "standins/sonar/elements/ElementPingGenerator.h"

namespace qv::engine::test {

struct ScenePing {
    std::vector<SonarMessagePtr> messages;
    std::array<std::vector<const SonarMessage*>, 2> slots;  // port, starboard

    ScenePing(const standin::ElementPingGenerator& generator, uint32_t pingNumber) {
        messages = generator.ping(pingNumber);
        const auto& s = generator.settings();
        for (int side = 0; side < 2; ++side) {
            slots[size_t(side)].assign(size_t(s.sides[size_t(side)].elements), nullptr);
        }
        for (auto& m : messages) {
            SonarDataHeader& h = *sonarDataHeader(*m);
            h.altitude = static_cast<int32_t>(s.altitude * 1000.0);
            h.validityFlags |= ValidAltitude;
            const int element = m->header.channel;
            slots[size_t(element % 2)][size_t(generator.slotOfElement(element))] = m.get();
        }
    }
};

// A sounding's position error against the truth, metres.
struct SoundingError {
    double slant = 0;       // slant range from the reference point as the message gives it
    double fromArray = 0;   // the same point's distance from the array
    double worldAngle = 0;  // degrees from the downward vertical, positive outward
    double across = 0;
    double height = 0;
    bool valid = false;     // the truth has a seafloor there
};

// The error of the point at `slant` metres from the reference point in the direction
// `angle` (radians from the sonar's vertical, positive outward) on side s (0 port, 1
// starboard), against the seafloor at the same distance from the array, which sits `offset`
// metres outward (the side's horizontal offset in both the scene and the parameters).
inline SoundingError pointError(const standin::ElementPingGenerator& generator, int side, double slant, double angle,
                                double offset) {
    const double pi = 3.14159265358979323846;
    const auto& s = generator.settings();
    const double roll = (side == 0 ? s.roll : -s.roll) * pi / 180.0;
    const double world = angle + roll;
    SoundingError e;
    e.slant = slant;
    e.worldAngle = world * 180.0 / pi;
    const double across = slant * std::sin(world);
    const double depth = slant * std::cos(world);
    e.fromArray = std::hypot(across - offset, depth);
    const double j = e.fromArray / generator.rangeOf(1);
    const auto j0 = static_cast<uint32_t>(std::max(0.0, std::floor(j)));
    const standin::ElementTruth a = generator.truth(side, j0);
    const standin::ElementTruth b = generator.truth(side, j0 + 1);
    if (!a.seafloor || !b.seafloor) {
        return e;
    }
    const double w = j - j0;
    e.across = across - ((1 - w) * a.acrossTrack + w * b.acrossTrack);
    e.height = -depth + ((1 - w) * a.depth + w * b.depth);
    e.valid = true;
    return e;
}

// A sounding of the angle estimation (range in samples of the side's trace).
inline SoundingError soundingError(const standin::ElementPingGenerator& generator, int side, const Sounding& sounding,
                                   double samplesPerMetre, double offset) {
    return pointError(generator, side, (sounding.range + 1.0) / samplesPerMetre, sounding.angle, offset);
}

inline double tolerance(double slant) { return 0.05 + 0.005 * slant; }

}  // namespace qv::engine::test
