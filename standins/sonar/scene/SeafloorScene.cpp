#include "standins/sonar/scene/SeafloorScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "standins/track/PingClock.h"

namespace qv::standin {

namespace {

constexpr double kFullScale = 32767.0;
constexpr double kKnotsPerMetrePerSecond = 1.0 / 0.514444;
constexpr double kWaveletFrequency = 3500.0;  // Hz, the sub-bottom pulse
constexpr double kTargetHalfWidth = 0.3;      // m of slant range a target echo covers
constexpr double kShadowLength = 2.0;         // m of slant range behind a target
constexpr double kShadowLevel = 0.04;         // what is left of the seabed echo in a shadow
constexpr double kFaceDepth = 0.6;            // m of slant range an object's face covers
constexpr double kFrameSpacing = 2.4;         // m between a wreck's frames, in slant range

// A small deterministic generator: the same scene and ping always give the same trace.
class Noise {
public:
    Noise(uint32_t seed, uint32_t ping, uint32_t stream)
        : state_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} << 40) ^ (uint64_t{ping} << 8) ^ stream) {
        if (state_ == 0) state_ = 1;
    }
    uint64_t bits() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Uniform in [0, 1).
    double next() { return static_cast<double>(bits() >> 11) / 9007199254740992.0; }

private:
    uint64_t state_;
};

int16_t toSample(double relative) {
    const double v = std::round(relative * kFullScale);
    return static_cast<int16_t>(std::clamp(v, -kFullScale, kFullScale));
}

void putSample(SonarMessage& m, uint32_t i, int16_t v) {
    std::memcpy(m.body().data() + kSonarDataHeaderSize + size_t{i} * 2, &v, sizeof v);
}

// sin(2 pi t) for t in turns, from a table: the survey's ripples need it per sample.
class TurnSine {
public:
    static constexpr int kSize = 4096;
    TurnSine() {
        for (int i = 0; i < kSize; ++i) table_[static_cast<size_t>(i)] = std::sin(2.0 * std::numbers::pi * i / kSize);
    }
    double operator()(double turns) const {
        // Shifted to positive so the conversion truncates downwards.
        const auto k = static_cast<int64_t>((turns + 1048576.0) * kSize);
        return table_[static_cast<size_t>(k & (kSize - 1))];
    }

private:
    std::array<double, kSize> table_{};
};

const TurnSine& turnSine() {
    static const TurnSine table;
    return table;
}

}  // namespace

SeafloorScene::SeafloorScene(SceneSettings settings) : settings_(std::move(settings)) {
    if (settings_.survey) {
        SurveyFloorSettings floor = settings_.floor;
        floor.lineLength = settings_.track.lineLength;
        track_.emplace(settings_.track);
        floor_.emplace(floor);
    }
}

int64_t SeafloorScene::pingTimeMs(uint32_t ping) const {
    return settings_.startUnixMs + int64_t{ping} * settings_.pingIntervalMs;
}

double SeafloorScene::sideScanSampleRate() const {
    if (!settings_.survey) return settings_.sideScanSampleRate;
    return settings_.sideScanSamples * settings_.soundSpeed / (2.0 * settings_.sideScanRange);
}

TowfishState SeafloorScene::towfishAt(int64_t unixMs) const {
    if (track_) return track_->at(unixMs);
    TowfishState st;
    st.unixMs = unixMs;
    st.along = static_cast<double>(unixMs - settings_.startUnixMs) / 1000.0 * settings_.speed;
    st.speed = settings_.speed;
    return st;
}

FloorSlice SeafloorScene::sliceAt(int64_t unixMs) const {
    const TowfishState fish = towfishAt(unixMs);
    if (floor_) return floor_->slice(fish.along, fish.across, fish.direction);
    FloorSlice s;
    s.altitude = runAltitude(fish);
    s.layerDepth = settings_.layerDepth;
    return s;
}

double SeafloorScene::runAltitude(const TowfishState& fish) const {
    return settings_.altitude + settings_.slope * fish.along + heaveAt(fish.unixMs);
}

double SeafloorScene::heaveAt(int64_t unixMs) const {
    if (settings_.heaveAmplitude == 0.0 || settings_.heavePeriodMs <= 0) return 0.0;
    const double t = static_cast<double>(unixMs - settings_.startUnixMs) / static_cast<double>(settings_.heavePeriodMs);
    return settings_.heaveAmplitude * std::sin(2.0 * std::numbers::pi * t);
}

double SeafloorScene::altitudeAtTime(int64_t unixMs) const {
    const TowfishState fish = towfishAt(unixMs);
    if (!floor_) return runAltitude(fish);
    return floor_->slice(fish.along, fish.across, fish.direction).altitude;
}

std::vector<SonarMessagePtr> SeafloorScene::elementPing(const PingStamp& stamp, uint8_t subsystem) const {
    ElementSceneSettings e = settings_.elements;
    e.altitude = altitudeAtTime(stamp.unixMs);
    e.soundSpeed = settings_.soundSpeed;
    e.subsystem = subsystem;
    return ElementPingGenerator(e).ping(stamp.ping, stamp.unixMs);
}

std::pair<double, double> SeafloorScene::positionAt(uint32_t ping) const {
    constexpr double kMetresPerDegree = 1852.0 * 60.0;
    const double along = alongTrackAt(ping);
    const double heading = settings_.heading * std::numbers::pi / 180.0;
    const double latitude = settings_.startLatitude + along * std::cos(heading) / kMetresPerDegree;
    const double longitude = settings_.startLongitude + along * std::sin(heading) / kMetresPerDegree /
                                                           std::cos(settings_.startLatitude * std::numbers::pi / 180.0);
    return {latitude, longitude};
}

SonarMessagePtr SeafloorScene::newPing(const PingStamp& stamp, uint8_t subsystem, uint8_t channel, uint32_t samples,
                                       double sampleRate) const {
    SonarMessagePtr m =
        makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 2, CommandReply);
    if (!m) return m;
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    m->header.sequence = static_cast<uint8_t>(stamp.ping);
    pingHeader(stamp, channel, samples, sampleRate).writeTo(m->body());
    return m;
}

void SeafloorScene::restamp(SonarMessage& m, const PingStamp& stamp) const {
    const bool subBottom = m.header.subsystem == SubsystemSubBottom;
    m.header.sequence = static_cast<uint8_t>(stamp.ping);
    pingHeader(stamp, m.header.channel, subBottom ? settings_.subBottomSamples : settings_.sideScanSamples,
               subBottom ? settings_.subBottomSampleRate : sideScanSampleRate())
        .writeTo(m.body());
}

SonarDataHeader SeafloorScene::pingHeader(const PingStamp& stamp, uint8_t channel, uint32_t samples,
                                          double sampleRate) const {
    SonarDataHeader h{};
    stampPingTime(h, stamp.unixMs);
    h.pingNumber = stamp.ping;
    h.traceChannel = channel;
    h.setFullSampleCount(samples);
    h.setSampleIntervalNs(1e9 / sampleRate);
    if (sampleRate <= 32767) h.sampleRate = static_cast<int16_t>(sampleRate);
    h.dataFormat = 0;
    h.weightingFactor = 0;
    h.soundSpeed = settings_.soundSpeedInHeader ? static_cast<float>(settings_.soundSpeed) : 0.0f;
    h.validityFlags = settings_.soundSpeedInHeader ? ValidSoundSpeed | ValidSpeed : ValidSpeed;
    h.setSpeedKnots((track_ ? settings_.track.speed : settings_.speed) * kKnotsPerMetrePerSecond);
    if (settings_.altitudeInHeader) {
        h.altitude = static_cast<int32_t>(std::lround(altitudeAtTime(stamp.unixMs) * 1000.0));
        h.validityFlags |= ValidAltitude;
    }
    if (settings_.geographicTrack) {
        const auto [latitude, longitude] = positionAt(stamp.ping);
        h.coordinateUnits = CoordinatesGeographic;
        h.latitudeOrY = static_cast<int32_t>(std::lround(latitude * 600000.0));
        h.longitudeOrX = static_cast<int32_t>(std::lround(longitude * 600000.0));
        h.heading = static_cast<uint16_t>(std::lround(settings_.heading * 100.0) % 36000);
        h.setCourseDegrees(settings_.heading);
        h.validityFlags |= ValidPosition | ValidHeading | ValidCourse;
    }
    return h;
}

SonarMessagePtr SeafloorScene::sideScanPing(const PingStamp& stamp, uint8_t subsystem, uint8_t channel) const {
    SonarMessagePtr m = newPing(stamp, subsystem, channel, settings_.sideScanSamples, sideScanSampleRate());
    if (!m) return m;
    if (floor_) fillSurveySide(*m, stamp, subsystem, channel);
    else fillRunSide(*m, stamp, subsystem, channel);
    return m;
}

void SeafloorScene::fillRunSide(SonarMessage& m, const PingStamp& stamp, uint8_t subsystem, uint8_t channel) const {
    const uint32_t n = settings_.sideScanSamples;
    const double fs = settings_.sideScanSampleRate;
    const TowfishState fish = towfishAt(stamp.unixMs);
    const double alt = runAltitude(fish);
    const double metresPerSample = settings_.soundSpeed / (2.0 * fs);
    const double side = channel == 0 ? -1.0 : 1.0;
    Noise noise(settings_.noiseSeed, stamp.ping, 2u * subsystem + channel);
    for (uint32_t i = 0; i < n; ++i) {
        const double r = i * metresPerSample;
        double v = settings_.noise * noise.next();
        if (r >= alt && alt > 0) {
            // Seabed backscatter, falling off with grazing angle, with speckle.
            const double speckle = 0.6 + 0.8 * noise.next();
            v += settings_.sideScanStrength * std::pow(alt / r, 1.5) * speckle;
            for (const SceneTarget& t : settings_.targets) {
                if (t.acrossTrack * side <= 0 || std::fabs(t.alongTrack - fish.along) > t.length / 2) continue;
                const double rt = std::hypot(t.acrossTrack, alt);
                if (std::fabs(r - rt) <= kTargetHalfWidth) v = t.strength;
                else if (r > rt && r <= rt + kShadowLength) v *= 0.05;
            }
        }
        putSample(m, i, toSample(v));
    }
}

void SeafloorScene::fillSurveySide(SonarMessage& m, const PingStamp& stamp, uint8_t subsystem, uint8_t channel) const {
    const uint32_t n = settings_.sideScanSamples;
    const double dr = settings_.soundSpeed / (2.0 * sideScanSampleRate());  // m of slant range a sample
    const FloorSlice slice = sliceAt(stamp.unixMs);
    const double alt = slice.altitude;
    const double side = channel == 0 ? -1.0 : 1.0;
    const TurnSine& sine = turnSine();
    Noise noise(settings_.noiseSeed, stamp.ping, 2u * subsystem + channel);

    // Seabed backscatter: falling with the grazing angle, with speckle, and brighter and darker
    // on the flanks of the ripples where sand lies.
    std::vector<float> level(n);
    const double waterNoise = settings_.noise / 1048576.0;
    const double alt2 = alt * alt;
    const double strength = settings_.sideScanStrength;
    for (uint32_t i = 0; i < n; ++i) {
        const double r = i * dr;
        const uint64_t bits = noise.bits();
        double v = waterNoise * static_cast<double>(bits & 0xFFFFF);
        if (r >= alt) {
            const double x = side * std::sqrt(r * r - alt2);  // m across track, starboard positive
            const double q = alt / r;
            const double speckle = 0.6 + 0.8 / 16777216.0 * static_cast<double>(bits >> 40);
            const double sand = 0.5 + 0.5 * sine(slice.sandAcrossPhase + slice.sandAcrossWavenumber * x);
            const double ripple = 1.0 + slice.rippleAmplitude * sand *
                                            sine(slice.ripplePhase + slice.rippleWavenumber * x);
            v += strength * q * std::sqrt(q) * speckle * ripple;
        }
        level[i] = static_cast<float>(v);
    }

    // Objects on this side: the shadow behind them, out to where the ray over their top meets
    // the seabed again, then the echo of their faces and tops.
    auto sampleAt = [&](double range) {
        return static_cast<int64_t>(std::clamp(range / dr, 0.0, static_cast<double>(n)));
    };
    for (const FloorCrossing& c : slice.crossings) {
        // The far end of the crossing on this side, in metres out from the towfish.
        const double far = std::max(c.from * side, c.to * side);
        if (far <= 0) continue;
        const double top = alt - std::min(c.height, alt - 0.1);  // m from the towfish down to its top
        const int64_t echoTo = sampleAt(std::hypot(far, top));
        const double shadowEnd =
            c.height < alt ? std::hypot(far * alt / (alt - c.height), alt) : static_cast<double>(n) * dr;
        for (int64_t i = echoTo; i < sampleAt(shadowEnd); ++i) level[static_cast<size_t>(i)] *= static_cast<float>(kShadowLevel);
    }
    for (const FloorCrossing& c : slice.crossings) {
        // The part of the crossing on this side, in metres out from the towfish.
        const double far = std::max(c.from * side, c.to * side);
        const double near = std::max(std::min(c.from * side, c.to * side), 0.0);
        if (far <= 0) continue;
        const double top = alt - std::min(c.height, alt - 0.1);
        const double faceEnd = std::hypot(near, top) + kFaceDepth;
        const int64_t echoTo = sampleAt(std::hypot(far, top));
        // The face toward the sonar returns the most; a rock's top speckles, a wreck's deck
        // shows its frames and plating.
        for (int64_t i = sampleAt(std::hypot(near, top)); i < echoTo; ++i) {
            const double r = static_cast<double>(i) * dr;
            double v = r < faceEnd ? 0.85 + 0.15 * noise.next() : 0.35 + 0.45 * noise.next();
            if (c.wreck && r >= faceEnd) v *= 0.55 + 0.45 * std::fabs(sine(r / kFrameSpacing));
            level[static_cast<size_t>(i)] = static_cast<float>(c.strength * v);
        }
    }
    // Every level is positive: rounding is adding a half and truncating.
    uint8_t* out = m.body().data() + kSonarDataHeaderSize;
    for (uint32_t i = 0; i < n; ++i) {
        const auto v = static_cast<int16_t>(std::min(static_cast<double>(level[i]) * kFullScale + 0.5, kFullScale));
        std::memcpy(out + size_t{i} * 2, &v, sizeof v);
    }
}

SonarMessagePtr SeafloorScene::subBottomPing(const PingStamp& stamp, uint8_t channel) const {
    const uint32_t n = settings_.subBottomSamples;
    const double fs = settings_.subBottomSampleRate;
    SonarMessagePtr m = newPing(stamp, SubsystemSubBottom, channel, n, fs);
    if (!m) return m;
    const FloorSlice slice = sliceAt(stamp.unixMs);
    const double alt = slice.altitude;
    const double seabed = 2.0 * alt / settings_.soundSpeed * fs;  // samples
    const double layer = seabed + 2.0 * slice.layerDepth / settings_.sedimentSoundSpeed * fs;
    Noise noise(settings_.noiseSeed, stamp.ping, 1000u + channel);
    // A Ricker pulse centred on each reflector.
    // Far from its centre the pulse is nothing a 16-bit sample can hold; exp would underflow
    // there, which the library takes a slow path for, sample after sample.
    auto wavelet = [&](double offset) {
        const double a = std::numbers::pi * kWaveletFrequency * offset / fs;
        if (a * a > 700.0) return 0.0;
        return (1.0 - 2.0 * a * a) * std::exp(-a * a);
    };
    for (uint32_t i = 0; i < n; ++i) {
        double v = settings_.noise * (2.0 * noise.next() - 1.0);
        v += settings_.seabedReflection * wavelet(i - seabed);
        v += settings_.layerReflection * wavelet(i - layer);
        // Weak scattering from the sediment between the reflectors and below.
        if (i > seabed) v += 0.02 * (2.0 * noise.next() - 1.0);
        putSample(*m, i, toSample(v));
    }
    return m;
}

}  // namespace qv::standin
