#include "standins/sonar/scene/SurveyFloor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::standin {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRippleWavelength = 1.1;  // m
constexpr double kRippleAzimuth = 0.61;    // radians of the ripple crests' normal from the lines
constexpr double kMinimumAltitude = 3.0;

// A small deterministic generator for the layout.
class Layout {
public:
    explicit Layout(uint32_t seed) : state_(0x853C49E6748FEA9Bull ^ seed) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    double between(double a, double b) { return a + (b - a) * next(); }

private:
    uint64_t state_;
};

// Half the extent of an object along the lines.
double reachAlong(const FloorObject& o) {
    return 0.5 * (std::fabs(o.length * std::cos(o.angle)) + std::fabs(o.beam * std::sin(o.angle)));
}

// The interval of t where lo <= a + b t <= hi, intersected with [from, to].
bool clip(double a, double b, double lo, double hi, double& from, double& to) {
    if (std::fabs(b) < 1e-12) return a >= lo && a <= hi;
    double t0 = (lo - a) / b, t1 = (hi - a) / b;
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
    return from < to;
}

}  // namespace

SurveyFloor::SurveyFloor(SurveyFloorSettings settings) : settings_(settings) {
    Layout layout(settings_.seed);
    for (int i = 0; i < settings_.rocks; ++i) {
        FloorObject rock;
        rock.along = layout.between(0.0, settings_.lineLength);
        rock.across = settings_.areaStartAcross + layout.next() * settings_.areaWidth;
        const double size = layout.between(0.5, 2.6);
        rock.length = size;
        rock.beam = size * layout.between(0.5, 1.0);
        rock.angle = layout.between(0.0, std::numbers::pi);
        rock.height = size * layout.between(0.3, 0.7);
        rock.strength = layout.between(0.65, 0.95);
        // A few rocks keep together, as boulders on a moraine do.
        if (i % 40 == 0) {
            for (int k = 0; k < 6; ++k) {
                FloorObject near = rock;
                near.along += layout.between(-8.0, 8.0);
                near.across += layout.between(-8.0, 8.0);
                near.length = near.beam = layout.between(0.4, 1.4);
                near.height = near.length * 0.5;
                objects_.push_back(near);
            }
        }
        objects_.push_back(rock);
    }
    FloorObject wreck;
    wreck.along = settings_.wreckAlong;
    wreck.across = settings_.wreckAcross;
    wreck.length = settings_.wreckLength;
    wreck.beam = settings_.wreckBeam;
    wreck.angle = settings_.wreckAngle * std::numbers::pi / 180.0;
    wreck.height = settings_.wreckHeight;
    wreck.strength = 1.0;
    wreck.wreck = true;
    objects_.push_back(wreck);
    std::sort(objects_.begin(), objects_.end(),
              [](const FloorObject& a, const FloorObject& b) { return a.along - reachAlong(a) < b.along - reachAlong(b); });
    for (const FloorObject& o : objects_) longestReach_ = std::max(longestReach_, 2.0 * reachAlong(o));
}

double SurveyFloor::depthAt(double along, double across) const {
    // Long swells of the bottom along the lines, a gentle rise across them and a shorter
    // undulation over both.
    return settings_.meanDepth + 5.0 * std::sin(kTwoPi * along / 900.0) +
           3.0 * std::sin(kTwoPi * across / 500.0 + 0.7) + 1.6 * std::sin(kTwoPi * (along + across) / 260.0);
}

FloorSlice SurveyFloor::slice(double along, double across, int direction) const {
    FloorSlice s;
    s.altitude = std::max(depthAt(along, across) - settings_.towfishDepth, kMinimumAltitude);
    s.layerDepth = 3.0 + 1.2 * std::sin(kTwoPi * along / 350.0) + 0.5 * std::sin(kTwoPi * across / 200.0);
    const double d = direction >= 0 ? 1.0 : -1.0;

    // Sand ripples: crests oblique to the lines; where the sand lies comes and goes along and
    // across the area.
    const double sandAlong = std::sin(kTwoPi * along / 420.0);
    s.rippleAmplitude = std::clamp((sandAlong + 0.2) * 0.45, 0.0, 0.35);
    const double ka = std::cos(kRippleAzimuth) / kRippleWavelength;  // turns per metre along
    const double kc = std::sin(kRippleAzimuth) / kRippleWavelength;  // turns per metre across
    s.ripplePhase = ka * along + kc * across;
    s.rippleWavenumber = kc * d;  // starboard is +across when running with the lines
    s.sandAcrossPhase = across / 310.0;
    s.sandAcrossWavenumber = d / 310.0;

    // Objects whose extent along the lines covers this ping.
    const auto first = std::lower_bound(objects_.begin(), objects_.end(), along - longestReach_,
                                        [](const FloorObject& o, double v) { return o.along - reachAlong(o) < v; });
    for (auto it = first; it != objects_.end() && it->along - reachAlong(*it) <= along; ++it) {
        const FloorObject& o = *it;
        if (std::fabs(o.along - along) > reachAlong(o)) continue;
        // Points (along, across + d x) of the ping line in the object's own axes.
        const double c = std::cos(o.angle), sn = std::sin(o.angle);
        const double du = along - o.along, dv = across - o.across;
        double from = -1e9, to = 1e9;
        if (!clip(du * c + dv * sn, d * sn, -o.length / 2, o.length / 2, from, to)) continue;
        if (!clip(-du * sn + dv * c, d * c, -o.beam / 2, o.beam / 2, from, to)) continue;
        s.crossings.push_back(FloorCrossing{from, to, o.height, o.strength, o.wreck});
        if (o.wreck) {
            // The superstructure stands over the middle fifth of the hull and half its beam.
            double sFrom = from, sTo = to;
            if (clip(du * c + dv * sn, d * sn, -o.length / 10, o.length / 10, sFrom, sTo) &&
                clip(-du * sn + dv * c, d * c, -o.beam / 4, o.beam / 4, sFrom, sTo)) {
                s.crossings.push_back(FloorCrossing{sFrom, sTo, settings_.superstructureHeight, o.strength, true});
            }
        }
    }
    return s;
}

}  // namespace qv::standin
