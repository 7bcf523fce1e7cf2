/*
 * Synthesises the echoes of one ping in two passes. The first sums seafloor, target, noise and
 * water-column echoes into a complex field per side, indexed by array slot and sample; the second
 * scales each slot's row to 16-bit pairs and wraps it in a message for the matching element.
 * truth() solves the geometry for each sample, and ping() uses that same answer to place the
 * seafloor echo, so the truth and the samples agree. The methods are const and keep no random
 * state between calls, so pings can be made in any order with equal results.
 */
#include "standins/sonar/elements/ElementPingGenerator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "standins/track/PingClock.h"

namespace qv::standin {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kTargetHalfLength = 0.15;  // m of slant range a target echo covers
constexpr double kShadowLevel = 0.02;       // what is left of the seafloor echo in a shadow
constexpr int kWaterColumnEchoes = 3;

// Deterministic noise: the same seed, ping, side and stream give the same numbers.
class Random {
public:
    Random(uint32_t seed, uint32_t ping, uint32_t stream)
        : state_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} << 40) ^ (uint64_t{ping} << 12) ^ (uint64_t{stream} * 0x2545F4914F6CDD1Dull)) {
        // The xorshift step turns zero into zero, so a zero state would give nothing but zeros.
        if (state_ == 0) state_ = 1;
        // The first few outputs are thrown away so that nearby seeds and pings, which differ in
        // few bits, have time to diverge.
        for (int i = 0; i < 4; ++i) next();
    }
    double next() {  // uniform in [0, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The top 53 bits fill a double's precision exactly; divided by 2^53 they stay below 1.
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    double gaussian() {
        // Box-Muller transform. The floor on u keeps log() finite and limits the result to about
        // 7.4 in size.
        const double u = std::max(next(), 1e-12), v = next();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * kPi * v);
    }

private:
    uint64_t state_;
};

// Multiplying by this turns x, positive to starboard, into a distance positive outward on either
// side, and back again.
double outward(int side) { return side == 0 ? -1.0 : 1.0; }

}  // namespace

ElementPingGenerator::ElementPingGenerator(ElementSceneSettings settings) : settings_(std::move(settings)) {}

double ElementPingGenerator::rangeOf(uint32_t sample) const {
    // Halved because the sound travels out and back. With the defaults a sample is 40 us x 1500 /
    // 2 = 0.03 m, so sample 1000 lies at 30 m.
    return sample * (settings_.sampleIntervalNs * 1e-9) * settings_.soundSpeed / 2.0;
}

double ElementPingGenerator::kd(int side) const {
    // The defaults give 2 pi x 0.483 wavelengths, about 3.03 radians. Below pi, the step between
    // adjacent slots has no ambiguity.
    return 2.0 * kPi * settings_.centreFrequency / settings_.soundSpeed * settings_.sides[static_cast<size_t>(side)].spacing;
}

double ElementPingGenerator::phaseStep(int side, double theta) const {
    const double roll = (side == 0 ? settings_.roll : -settings_.roll) * kDegree;
    const double install = settings_.sides[static_cast<size_t>(side)].installAngle * kDegree;
    // theta is in radians, while the settings are in degrees. With no roll and an install angle of
    // 30, an echo 60 degrees from the vertical gives cos 90 = 0: all slots are in phase.
    return kd(side) * std::cos(theta - roll + install);
}

int ElementPingGenerator::elementOfSlot(int side, int slot) const {
    const ElementArraySide& a = settings_.sides[static_cast<size_t>(side)];
    // The engine reverses the port order under direction 1 and the starboard order under any
    // other direction; the same mapping read backwards.
    int k = slot;
    if (side == 0 && a.mountingDirection == 1) k = a.elements - 1 - slot;
    if (side == 1 && a.mountingDirection != 1) k = a.elements - 1 - slot;
    // Port slot 0 of 16 under direction 1 has k = 15 and is element 30; starboard slot 0 under
    // direction 0 is element 31.
    return 2 * k + side;
}

// Must stay the inverse of elementOfSlot(), since ping() uses it to pick each element's row.
// Reversing twice restores the order, so the same expression serves both ways.
int ElementPingGenerator::slotOfElement(int element) const {
    const int side = element % 2;
    const int k = element / 2;
    const ElementArraySide& a = settings_.sides[static_cast<size_t>(side)];
    if (side == 0) return a.mountingDirection == 1 ? a.elements - 1 - k : k;
    return a.mountingDirection == 1 ? k : a.elements - 1 - k;
}

ElementTruth ElementPingGenerator::truth(int side, uint32_t sample) const {
    ElementTruth t;
    const double r = rangeOf(sample);
    const double out = outward(side);
    const double xa = out * settings_.sides[static_cast<size_t>(side)].horizontalOffset;
    // r cos(theta) = depth of the seafloor under the point the range reaches at theta.
    auto excess = [&](double theta) {
        return r * std::cos(theta) - (settings_.altitude + settings_.acrossSlope * (xa + out * r * std::sin(theta)));
    };
    if (r <= 0.0 || excess(0.0) < 0.0) return t;
    // The root lies between lo, where excess is not negative, and hi, where it is not positive.
    // Sixty halvings narrow the interval to the limits of a double. At 25 m over a flat floor 20 m
    // down, cos(theta) = 0.8, so the angle is 36.9 degrees.
    double lo = 0.0, hi = kPi / 2.0 - 1e-6;
    if (excess(hi) > 0.0) return t;  // the range never meets the seafloor on this side
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (excess(mid) > 0.0 ? lo : hi) = mid;
    }
    t.seafloor = true;
    t.angle = 0.5 * (lo + hi);
    // out * xa is the array's offset measured outward, so both sides report positive distances:
    // 0.08 + 25 x 0.6 = 15.08 m in the example above.
    t.acrossTrack = out * xa + r * std::sin(t.angle);
    t.depth = r * std::cos(t.angle);
    return t;
}

std::vector<SonarMessagePtr> ElementPingGenerator::ping(uint32_t pingNumber, int64_t unixMs) const {
    const ElementSceneSettings& s = settings_;
    const uint32_t n = s.samples;
    // A weighting factor of 2 stores values times 4, so an echo of 2000 is written as 8000.
    const double gain = std::ldexp(1.0, s.weightingFactor);
    // The root of 2 splits the noise power between the real and imaginary parts: 20 dB under 2000
    // is 200, or 141 for each part. Zero means no noise.
    const double noiseSigma = s.snrDb ? s.echoAmplitude / std::pow(10.0, *s.snrDb / 20.0) / std::sqrt(2.0) : 0.0;

    std::vector<SonarMessagePtr> messages;
    std::array<std::vector<std::complex<double>>, 2> field;  // per side: slot x sample, row-major by slot
    for (int side = 0; side < 2; ++side) {
        const ElementArraySide& a = s.sides[static_cast<size_t>(side)];
        auto& f = field[static_cast<size_t>(side)];
        f.assign(static_cast<size_t>(a.elements) * n, {0.0, 0.0});
        Random speckle(s.seed, pingNumber, static_cast<uint32_t>(side));
        // Noise has its own stream, so switching it on leaves the speckle of the same ping
        // unchanged.
        Random noise(s.seed, pingNumber, 100u + static_cast<uint32_t>(side));
        const double out = outward(side);
        const double xa = out * a.horizontalOffset;

        auto addEcho = [&](uint32_t j, double amplitude, double theta, double phase) {
            const double step = phaseStep(side, theta);
            // Echoes add up as complex numbers, so those sharing a sample interfere. Only i * step
            // differs between slots, and that carries the angle.
            for (int i = 0; i < a.elements; ++i)
                f[static_cast<size_t>(i) * n + j] += std::polar(amplitude, phase + i * step);
        };

        // The target and the stretch of seafloor it hides, when it stands on this side.
        double targetRange = -1.0, targetAngle = 0.0, shadowFrom = 0.0, shadowTo = 0.0;
        if (s.target && s.target->acrossTrack * out > 0.0) {
            const double xt = s.target->acrossTrack;
            const double zt = s.altitude + s.acrossSlope * xt - s.target->height;
            targetRange = std::hypot(xt - xa, zt);
            targetAngle = std::atan2(out * (xt - xa), zt);
            // The ray over the target's top meets the seafloor at x = xa + u (xt - xa).
            const double floorAtT = s.altitude + s.acrossSlope * xt;
            // u stretches the line from the array to the target's top until it meets the floor. A
            // target 1 m high at 10 m, over a flat floor at 20 m, gives u = 20 / 19 and a shadow
            // from 10 to about 10.52 m.
            const double u = (s.altitude + s.acrossSlope * xa) / (zt - s.acrossSlope * (xt - xa));
            shadowFrom = out * xt;
            shadowTo = out * (xa + std::max(u, 1.0) * (xt - xa));
            if (floorAtT <= zt) shadowTo = shadowFrom;
        }

        for (uint32_t j = 0; j < n; ++j) {
            const double r = rangeOf(j);
            // Drawn even where no seafloor answers, so altitude and slope do not change how many
            // numbers a sample uses.
            const double phase = 2.0 * kPi * speckle.next();
            const ElementTruth t = truth(side, j);
            if (t.seafloor) {
                // max() keeps the ratio at 1 or less, so nearer ranges are not boosted. At four
                // times the altitude the factor is 0.25^1.5 = 0.125.
                double amplitude = s.echoAmplitude * std::pow(s.altitude / std::max(r, s.altitude), 1.5);
                const double x = t.acrossTrack;
                // Both the truth and the shadow limits are measured outward, so one test serves
                // port and starboard.
                if (x > shadowFrom && x < shadowTo) amplitude *= kShadowLevel;
                addEcho(j, amplitude, t.angle, phase);
            }
            // At 0.03 m per sample the target covers about ten samples, added on top of any
            // seafloor echo there.
            if (targetRange > 0.0 && std::fabs(r - targetRange) < kTargetHalfLength) {
                const double amplitude =
                    s.target->strength * s.echoAmplitude * std::pow(s.altitude / std::max(r, s.altitude), 1.5);
                addEcho(j, amplitude, targetAngle, 2.0 * kPi * speckle.next());
            }
            if (noiseSigma > 0.0) {
                for (int i = 0; i < a.elements; ++i)
                    f[static_cast<size_t>(i) * n + j] += std::complex<double>(noise.gaussian(), noise.gaussian()) * noiseSigma;
            }
        }
        if (s.waterColumnEchoes) {
            Random where(s.seed, pingNumber, 200u + static_cast<uint32_t>(side));
            for (int e = 0; e < kWaterColumnEchoes; ++e) {
                // Between 0.2 and 0.8 of the altitude, so these echoes come before the return of a
                // flat seafloor.
                const double r = (0.2 + 0.6 * where.next()) * s.altitude;
                // rangeOf(1) is the length of one sample, so the division gives an index; the
                // check below drops those beyond the ping.
                const auto j = static_cast<uint32_t>(r / rangeOf(1));
                if (j < n) addEcho(j, 0.1 * s.echoAmplitude, where.next() * kPi / 3.0, 2.0 * kPi * where.next());
            }
        }
    }

    for (int element = 0; element < 2 * std::max(s.sides[0].elements, s.sides[1].elements); ++element) {
        const int side = element % 2;
        // The sides may differ in size. With 16 port and 8 starboard elements, odd numbers from 17
        // on are skipped while even ones continue to 30.
        if (element / 2 >= s.sides[static_cast<size_t>(side)].elements) continue;
        SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 4 * n, CommandReply);
        if (!m) continue;
        m->header.subsystem = s.subsystem;
        m->header.channel = static_cast<uint8_t>(element);
        // Only the low 8 bits fit here, so it wraps every 256 pings; the data header holds the
        // full number.
        m->header.sequence = static_cast<uint8_t>(pingNumber & 0xFF);
        SonarDataHeader& h = *sonarDataHeader(*m);
        stampPingTime(h, unixMs);
        h.pingNumber = pingNumber;
        h.traceChannel = static_cast<uint32_t>(element);
        h.dataFormat = 1;  // complex: in-phase and quadrature int16 pairs
        h.setFullSampleCount(n);
        h.sampleInterval = s.sampleIntervalNs;
        // These fields count in tens of hertz: 230000 Hz becomes 23000.
        const auto tens = s.frequencyFields ? static_cast<uint32_t>(std::lround(s.centreFrequency / 10.0)) : 0u;
        h.setFullStartFrequency(tens);
        h.setFullEndFrequency(tens);
        h.centreFrequency = static_cast<float>(s.centreFrequency);
        h.weightingFactor = s.weightingFactor;
        h.pulseInfoLow = 1;
        // All elements of one side in a ping share a group: ping 5 gives 10 for port and 11 for
        // starboard. It wraps at 16 bits.
        h.groupId = static_cast<uint16_t>(pingNumber * 2 + static_cast<uint32_t>(side));
        // 180 degrees corresponds to 32768, so a roll of 45 is stored as 8192.
        h.roll = static_cast<int16_t>(std::trunc(s.roll / 180.0 * 32768.0));
        h.soundSpeed = static_cast<float>(s.soundSpeed);
        h.validityFlags = ValidAttitude | ValidSoundSpeed;
        const auto& f = field[static_cast<size_t>(side)];
        // The field is ordered by slot but messages go out by element, so the mounting direction
        // is undone here.
        const size_t row = static_cast<size_t>(slotOfElement(element)) * n;
        uint8_t* samples = m->body().data() + kSonarDataHeaderSize;
        for (uint32_t j = 0; j < n; ++j) {
            const std::complex<double> v = f[row + j] * gain;
            // Clamped before the cast, because converting a double outside the int16 range is
            // undefined; strong echoes saturate instead.
            const int16_t iq[2] = {static_cast<int16_t>(std::clamp(std::round(v.real()), -32767.0, 32767.0)),
                                   static_cast<int16_t>(std::clamp(std::round(v.imag()), -32767.0, 32767.0))};
            std::memcpy(samples + 4 * size_t{j}, iq, sizeof iq);
        }
        messages.push_back(std::move(m));
    }
    return messages;
}

}  // namespace qv::standin
