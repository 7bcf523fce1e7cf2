#include "standins/sonar/scene/SeafloorScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"

namespace qv::standin {

namespace {

constexpr double kFullScale = 32767.0;
constexpr double kKnotsPerMetrePerSecond = 1.0 / 0.514444;
constexpr double kWaveletFrequency = 3500.0;  // Hz, the sub-bottom pulse
constexpr double kTargetHalfWidth = 0.3;      // m of slant range a target echo covers
constexpr double kShadowLength = 2.0;         // m of slant range behind a target

// A small deterministic generator: the same scene and ping always give the same trace.
class Noise {
public:
    Noise(uint32_t seed, uint32_t ping, uint32_t stream)
        : state_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} << 40) ^ (uint64_t{ping} << 8) ^ stream) {
        if (state_ == 0) state_ = 1;
    }
    // Uniform in [0, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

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

}  // namespace

SeafloorScene::SeafloorScene(SceneSettings settings) : settings_(std::move(settings)) {}

std::vector<SonarMessagePtr> SeafloorScene::elementPing(uint32_t ping, uint8_t subsystem) const {
    ElementSceneSettings e = settings_.elements;
    e.altitude = altitudeAt(ping);
    e.soundSpeed = settings_.soundSpeed;
    e.subsystem = subsystem;
    e.startUnixMs = settings_.startUnixMs;
    e.pingIntervalMs = settings_.pingIntervalMs;
    return ElementPingGenerator(e).ping(ping);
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

double SeafloorScene::altitudeAt(uint32_t ping) const {
    return settings_.altitude + settings_.slope * alongTrackAt(ping);
}

SonarMessagePtr SeafloorScene::newPing(uint32_t ping, uint8_t subsystem, uint8_t channel,
                                       uint32_t samples, double sampleRate) const {
    SonarMessagePtr m =
        makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 2, CommandReply);
    if (!m) return m;
    m->header.subsystem = subsystem;
    m->header.channel = channel;
    m->header.sequence = static_cast<uint8_t>(ping);
    SonarDataHeader h{};
    const int64_t ms = settings_.startUnixMs + int64_t{ping} * settings_.pingIntervalMs;
    h.pingTime = static_cast<int32_t>(ms / 1000);
    h.millisecondsToday = static_cast<uint32_t>(ms % 86'400'000);
    h.pingNumber = ping;
    h.traceChannel = channel;
    h.setFullSampleCount(samples);
    h.setSampleIntervalNs(1e9 / sampleRate);
    if (sampleRate <= 32767) h.sampleRate = static_cast<int16_t>(sampleRate);
    h.dataFormat = 0;
    h.weightingFactor = 0;
    // The calendar fields of the ping time (UTC), as the sonar stamps them.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    h.year = static_cast<int16_t>(utc.tm_year + 1900);
    h.dayOfYear = static_cast<int16_t>(utc.tm_yday + 1);
    h.hour = static_cast<int16_t>(utc.tm_hour);
    h.minute = static_cast<int16_t>(utc.tm_min);
    h.second = static_cast<int16_t>(utc.tm_sec);
    h.soundSpeed = static_cast<float>(settings_.soundSpeed);
    h.validityFlags = ValidSoundSpeed | ValidSpeed;
    h.setSpeedKnots(settings_.speed * kKnotsPerMetrePerSecond);
    if (settings_.altitudeInHeader) {
        h.altitude = static_cast<int32_t>(std::lround(altitudeAt(ping) * 1000.0));
        h.validityFlags |= ValidAltitude;
    }
    if (settings_.geographicTrack) {
        const auto [latitude, longitude] = positionAt(ping);
        h.coordinateUnits = CoordinatesGeographic;
        h.latitudeOrY = static_cast<int32_t>(std::lround(latitude * 600000.0));
        h.longitudeOrX = static_cast<int32_t>(std::lround(longitude * 600000.0));
        h.heading = static_cast<uint16_t>(std::lround(settings_.heading * 100.0) % 36000);
        h.setCourseDegrees(settings_.heading);
        h.validityFlags |= ValidPosition | ValidHeading | ValidCourse;
    }
    h.writeTo(m->body());
    return m;
}

SonarMessagePtr SeafloorScene::sideScanPing(uint32_t ping, uint8_t subsystem,
                                            uint8_t channel) const {
    const uint32_t n = settings_.sideScanSamples;
    const double fs = settings_.sideScanSampleRate;
    SonarMessagePtr m = newPing(ping, subsystem, channel, n, fs);
    if (!m) return m;
    const double alt = altitudeAt(ping);
    const double along = alongTrackAt(ping);
    const double metresPerSample = settings_.soundSpeed / (2.0 * fs);
    const double side = channel == 0 ? -1.0 : 1.0;
    Noise noise(settings_.noiseSeed, ping, 2u * subsystem + channel);
    for (uint32_t i = 0; i < n; ++i) {
        const double r = i * metresPerSample;
        double v = settings_.noise * noise.next();
        if (r >= alt && alt > 0) {
            // Seabed backscatter, falling off with grazing angle, with speckle.
            const double speckle = 0.6 + 0.8 * noise.next();
            v += settings_.sideScanStrength * std::pow(alt / r, 1.5) * speckle;
            for (const SceneTarget& t : settings_.targets) {
                if (t.acrossTrack * side <= 0 || std::fabs(t.alongTrack - along) > t.length / 2) continue;
                const double rt = std::hypot(t.acrossTrack, alt);
                if (std::fabs(r - rt) <= kTargetHalfWidth) v = t.strength;
                else if (r > rt && r <= rt + kShadowLength) v *= 0.05;
            }
        }
        putSample(*m, i, toSample(v));
    }
    return m;
}

SonarMessagePtr SeafloorScene::subBottomPing(uint32_t ping, uint8_t channel) const {
    const uint32_t n = settings_.subBottomSamples;
    const double fs = settings_.subBottomSampleRate;
    SonarMessagePtr m = newPing(ping, SubsystemSubBottom, channel, n, fs);
    if (!m) return m;
    const double alt = altitudeAt(ping);
    const double seabed = 2.0 * alt / settings_.soundSpeed * fs;  // samples
    const double layer = seabed + 2.0 * settings_.layerDepth / settings_.sedimentSoundSpeed * fs;
    Noise noise(settings_.noiseSeed, ping, 1000u + channel);
    // A Ricker pulse centred on each reflector.
    auto wavelet = [&](double offset) {
        const double a = std::numbers::pi * kWaveletFrequency * offset / fs;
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
