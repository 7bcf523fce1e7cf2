// The BathymetryMessage (3000) of one side: the head from the side's values and the ping's
// parameters, then 8 bytes per output sounding.

#include <algorithm>
#include <cmath>

#include "common/messages/MessageTypes.h"
#include "engine/angles/AngleProcessor.h"
#include "engine/angles/Numeric.h"

namespace qv::engine {

namespace {

constexpr double kDegreesPerAngleCount = 0.006;
constexpr int kMaxAngleCount = 18000;

float bandValue(double centreFrequency) {
    if (centreFrequency > 500000.0) {
        return 2.7e-5f;
    }
    return centreFrequency > 180000.0 ? 5.4e-5f : 1.08e-4f;
}

uint8_t amplitudeByte(double amplitude) {
    // 40 log10 is negative (or undefined) up to an amplitude of 1: such echoes read 0.
    if (!(amplitude > 1.0)) {
        return 0;
    }
    // Capping the amplitude at 65535 keeps the result inside a byte: it gives 192.7, rounded to
    // 193. An amplitude of 100 gives 80.
    return static_cast<uint8_t>(truncToInt(40.0 * std::log10(std::min(amplitude, 65535.0)) + 0.5));
}

uint8_t qualityClass(double q) {
    static constexpr double kLimits[] = {0.5, 0.6, 0.7, 0.75, 0.8, 0.85, 0.9};
    uint8_t c = 0;
    // Counts the limits that q reaches: 0.72 gives 3, and a value equal to a limit falls in the
    // class above it. Testing c first keeps the read inside the array, and the top class, 7, still
    // fits in three bits.
    while (c < 7 && !(q < kLimits[c])) {
        ++c;
    }
    return c;
}

}  // namespace

void AngleProcessor::buildBathymetryMessage(int s, const SonarMessage* firstPortElement) {
    if (s < 0 || s > 1) {
        return;
    }
    AngleSide& side = sides_[static_cast<size_t>(s)];
    // Cleared before the null check, so a call without a port element leaves the side with no
    // message instead of the previous ping's.
    side.messageSize = 0;
    if (firstPortElement == nullptr) {
        return;
    }
    // The count field holds 65535 soundings at most.
    const auto n = std::min<size_t>(static_cast<size_t>(side.outputCount), 0xFFFF);
    growTo(side.messageSoundings, n);
    const double interval = side.sampleInterval;
    // Stretches sample positions over the 16-bit index: 10000 samples give a scale of 6.55, while
    // 4000 stop at 10. secondsPerSampleIndex is divided by the same scale, so the two must change
    // together.
    const double rangeScale = std::clamp(65536.0 / std::max(side.sampleCount, 1), 1.0, 10.0);

    BathymetryHead h{};
    h.pingSeconds = side.pingTime;
    h.nanoseconds = static_cast<int32_t>((side.milliseconds % 1000u) * 1'000'000u);
    h.pingNumber = side.pingNumber;
    h.soundingCount = static_cast<uint16_t>(n);
    h.side = static_cast<uint8_t>(s);
    h.headFormat = 2;
    h.pingsPerCycle = static_cast<uint8_t>(side.pingsPerCycle);
    h.pingIndex = static_cast<uint8_t>(side.pingIndex);
    h.sweepLengthUs = static_cast<uint16_t>(side.sweepLengthUs & 0xFFFF);
    h.transmitLevel = static_cast<float>(side.hundredthsValue / 100.0);
    h.startFrequency = side.startFrequency;
    h.endFrequency = side.endFrequency;
    const double centre = (static_cast<double>(side.startFrequency) + side.endFrequency) * 0.5;
    h.centreFrequency = static_cast<float>(centre);
    h.sampleRate = static_cast<float>(1e9 / interval);
    h.timeOffsetNs = static_cast<uint32_t>((static_cast<int64_t>(side.firstBin) + 1) * side.sampleInterval);
    h.bandValue = bandValue(centre);
    h.secondsPerSampleIndex = static_cast<float>(interval * 1e-9 / rangeScale);
    h.value52 = 0.01f;
    h.degreesPerAngleUnit = static_cast<float>(kDegreesPerAngleCount);
    // Two-way travel time: 75 m at 1500 m/s is 0.1 s, or 100000000 ns. The clamp comes before the
    // cast because converting a double outside the field's range is undefined.
    h.altitudeTimeNs = static_cast<uint32_t>(
        std::clamp(side.altitude / (side.soundSpeed / 2.0) * 1e9, 0.0, 4294967295.0));
    h.flagIndicator = 5;
    h.gridKind = 0;
    h.tvgPer100m = params_.tvgPer100m;
    h.maxRangeOrExtent = params_.maxProcessRange;
    h.gridStep = 0;

    // Angle uncertainty: the angle error a quality below 1 stands for, in counts of
    // UncertaintyScaler x 50 per degree.
    const double scaler =
        params_.UncertaintyScaler >= 0.01f && params_.UncertaintyScaler <= 1.0f ? params_.UncertaintyScaler : 0.25;
    const double countsPerRadian = scaler * 50.0 / kRadiansPerDegree;
    // The sine of the angle that 255 counts stand for, compared with x before any arcsine is
    // taken. A scaler of 0.25 means 12.5 counts per degree, so the cap is the sine of 20.4
    // degrees, about 0.349.
    const double cap = std::sin(255.0 / countsPerRadian);
    const double spacing = s == 0 ? params_.PortElementSpacing : params_.StbdElementSpacing;
    const double wavelengthRatio = side.soundSpeed / (2.0 * centre * spacing);

    for (size_t i = 0; i < n; ++i) {
        const Sounding& sounding = side.output[i];
        BathymetrySounding& out = side.messageSoundings[i];
        // A weighted centre before the first bin gives a negative count: it reads 0.
        out.sampleIndex = static_cast<uint16_t>(
            std::clamp(truncToInt((sounding.range - side.firstBin) * rangeScale + 0.5), 0, 65535));
        // 45 degrees is 7500 counts; the limit of 18000 is 108 degrees either way and fits the
        // signed 16-bit field.
        const double counts = std::clamp(sounding.angle / kRadiansPerDegree / kDegreesPerAngleCount,
                                         -double(kMaxAngleCount), double(kMaxAngleCount));
        out.angle = static_cast<int16_t>(truncToInt(counts + 0.5));
        out.amplitude = amplitudeByte(sounding.amplitude);
        const double x = std::fabs((1.0 - std::sqrt(static_cast<double>(sounding.quality))) * wavelengthRatio);
        // The negated test also sends a NaN x, as a negative quality gives, to 255.
        out.uncertainty = !(x <= cap) ? 255 : static_cast<uint8_t>(truncToInt(std::asin(x) * countsPerRadian));
        out.flags = static_cast<uint8_t>(sounding.flags & 0xFFu);
        const int ratio = truncToInt(std::clamp(static_cast<double>(sounding.ratio) + 0.5, 0.0, 31.0));
        // Class in the top three bits, rounded ratio in the low five, hence its limit of 31:
        // quality 0.92 with ratio 12.3 gives 7 * 32 + 12 = 236.
        out.quality = static_cast<uint8_t>(qualityClass(sounding.quality) * 32 + ratio);
    }
    // Session 0 and the sequence byte of the ping's first port element message.
    growTo(side.message, bathymetryMessageSize(n));
    // The buffer may still hold more soundings from an earlier, larger ping, so only the first n
    // are passed on.
    side.messageSize = writeBathymetryMessage(side.message, h, std::span<const BathymetrySounding>(side.messageSoundings).first(n),
                                              static_cast<uint8_t>(side.subsystem), static_cast<uint8_t>(s),
                                              SessionNone, firstPortElement->header.sequence);
}

}  // namespace qv::engine
