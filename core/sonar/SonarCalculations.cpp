/*
 * Works out the numbers the sonar commands carry, from the values passed in and without stored
 * state. Conversions to integer go through saturatingInt. Conditions are mostly written so that a
 * zero, negative or NaN input falls to a harmless default instead of reaching a division.
 */
#include "core/sonar/SonarCalculations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numeric/SaturatingInt.h"
#include "core/app/SystemTypeTable.h"

namespace qv {

int32_t pingRateCommandValue(const SubsystemConfig& config) {
    return saturatingInt<int32_t>(config.PingRate * 1000.0);
}

int32_t rangeCommandValue(const SubsystemConfig& config) {
    const int32_t m = saturatingInt<int32_t>(config.PingRate * 1000.0);
    // PingRate 50, divisor 2 and factor 1.5 give 50000 x 2 x 1.5 = 150000. A divisor outside 1..4,
    // or NaN, leaves the plain 50000.
    if (config.PingRateDivisor >= 1.0f && config.PingRateDivisor <= 4.0f) {
        const float scaled =
            static_cast<float>(m) * config.PingRateDivisor * config.RetardationFactor;
        return saturatingInt<int32_t>(scaled);
    }
    return m;
}

int32_t pulsePowerCommandValue(float pulsePower, float overallPulsePower) {
    // For example, 50 and 80 give 4000 / 100 x 10 = 400.
    const float product = pulsePower * overallPulsePower;
    return saturatingInt<int32_t>(static_cast<double>(product) / 100.0 * 10.0);
}

SampleCountValues sampleCountValues(SystemType systemType, int slot, const SubsystemConfig& config,
                                    int32_t adcRate, float soundSpeed) {
    // Samples for the two-way travel over a distance. The 500 combines the factor 1000 in adcRate
    // with the doubled path: 20000000 x 75 m / (1500 x 500) = 2000 samples.
    auto samples = [&](float metres) -> uint32_t {
        if (!(soundSpeed > 0.0f)) return 0;
        const float product = static_cast<float>(adcRate) * metres;
        return saturatingInt<uint32_t>(product / (soundSpeed * 500.0));
    };
    SampleCountValues v;
    const SampleWindow rule = systemTypeTraits(systemType).sampleWindow;
    // Under the Range rule each slot takes its window from PingRate. Otherwise slot 0 uses ADC
    // delay and depth, and other slots get a window only under SubBottomAndRange; the rest keep 0
    // and so the default buffer size.
    if (rule == SampleWindow::Range) {
        v.window = samples(config.PingRate);
    } else if (slot == 0) {
        v.start = samples(config.ADCDelay);
        v.window = samples(config.ADCDepth);
        v.adcWindowFirst = rule == SampleWindow::SubBottomOnlyAdcFirst;
    } else if (rule == SampleWindow::SubBottomAndRange) {
        v.window = samples(config.PingRate);
    }
    // An odd window is rounded up, 2001 to 2002, which gives a buffer of 4004. The largest
    // uint32_t is odd too but stays, since adding 1 would wrap it to 0.
    if (v.window % 2 != 0 && v.window < std::numeric_limits<uint32_t>::max()) ++v.window;
    v.bufferSize = v.window == 0 ? kDefaultSampleBufferSize
                                 : (v.window > std::numeric_limits<uint32_t>::max() / 2
                                        ? std::numeric_limits<uint32_t>::max()
                                        : v.window * 2);
    return v;
}

int autoSelectPulse(const PulseList& entries, float range, int32_t multiPulseLimit,
                    int32_t autoPulseLimit) {
    auto either = [&](int code) { return multiPulseLimit == code || autoPulseLimit == code; };
    // d is an exclusive limit on the pulse count: code 1 in either setting admits 1 pulse, code 2
    // up to 2, code 3 up to 3, anything else up to 4. The lowest code wins.
    const int d = either(1) ? 2 : either(2) ? 3 : either(3) ? 4 : 5;

    int best = -1, bestCount = -1;
    float bestV = -1.0f;
    int fallback = -1;
    float fallbackRange = 2000.0f;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PulseEntry& e = entries[i];
        const int t = e.packedPulseCount();
        const float v = e.tableC[0];
        // An entry must beat the best one so far, first by pulse count, then by tableC[0]; on a
        // full tie the earlier entry stays.
        if (!(t < d && (t > bestCount || (t == bestCount && v > bestV)))) continue;
        if (!(e.maxRate > 0.0f)) continue;
        const float quotient = static_cast<float>(t) / e.maxRate;
        // Shortest range the pulse can serve. With t = 2, maxRate = 10 and v = 16 it is (0.2 -
        // 0.02) x 750 = 135 m, so range must exceed 135.
        const float shortest = static_cast<float>(
            (static_cast<double>(quotient) - static_cast<double>(v) * 0.00125) * 750.0);
        if (range > shortest) {
            best = static_cast<int>(i);
            bestCount = t;
            bestV = v;
        } else if (shortest < fallbackRange) {
            fallback = static_cast<int>(i);
            fallbackRange = shortest;
        }
    }
    // The fallback counts only when no entry suits the range: it is the candidate with the
    // smallest shortest range below 2000 m, or -1.
    return best >= 0 ? best : fallback;
}

namespace {

int32_t ceilRatio(double numerator, double denominator) {
    const double r = std::ceil(numerator / denominator);
    if (!std::isfinite(r) || r < 1.0) return 1;
    return saturatingInt<int32_t>(r);
}

// ceil(A / B) when 0 < B < A, else 1.
int32_t ratioWhenAbove(double a, double b) {
    return (b > 0.0 && b < a) ? ceilRatio(a, b) : 1;
}

}  // namespace

int32_t couplingRatio(const CouplingParty& master, const CouplingParty& slave,
                      int masterPulseCount, const PulseEntry* slot0Pulse) {
    const double vm = master.pingRate;
    const double vs = slave.pingRate;
    // A master pulse count of 0 or less counts as 1, so it cannot cancel the range it multiplies.
    const double n = std::max(1, masterPulseCount);
    const bool haveMax0 = slot0Pulse != nullptr;
    const double max0 = haveMax0 ? static_cast<double>(slot0Pulse->maxRate) : 0.0;
    const bool haveR0 = haveMax0 && max0 > 0.0;
    // Shortest range of slot 0's pulse, used below as a floor for slot 0's range: a maxRate of 15
    // gives 50 m.
    const double r0 = haveR0 ? 750.0 / max0 : 0.0;
    auto atLeastR0 = [&](double x) { return haveR0 ? std::max(r0, x) : x; };
    const bool slaveIs0 = slave.slot == 0;
    const bool masterIs0 = master.slot == 0;

    // Both sides are ranges. Slave slot 0 at 30 m with a floor of 50 m and n = 2 needs 100 m;
    // against a master at 40 m that is ceil(2.5) = 3.
    if (master.rangeOrRate == 1 && slave.rangeOrRate == 1) {
        double a = vs, b = vm;
        if (slaveIs0) a = n * atLeastR0(a);
        if (masterIs0) b = atLeastR0(b);
        return ratioWhenAbove(a, b);
    }
    if (master.rangeOrRate == 0 && slave.rangeOrRate != 0) {
        if (!(vm > 0.0)) return 1;
        // The master's rate is turned into a range to compare like with like: rate 5 gives 750 /
        // 6.15, about 122 m, and a slave at 200 m then gets ratio 2.
        double b = 750.0 / (vm * 1.23), a = vs;
        if (slaveIs0) a = n * atLeastR0(a);
        if (masterIs0) b = atLeastR0(b);
        return ratioWhenAbove(a, b);
    }
    // Both sides are rates, so the quotient is turned round: master 10 and slave 4 give ceil(2.5)
    // = 3. Slot 0 is capped at its pulse's maxRate.
    if (master.rangeOrRate == 0 && slave.rangeOrRate == 0) {
        double a = vs, b = vm;
        if (slaveIs0 && haveMax0) a = std::min(max0, a);
        if (masterIs0 && haveMax0) b = std::min(max0, b);
        // A slave that does not ping (rate 0) cannot be divided into: it stays uncoupled.
        if (!(a > 0.0)) return 1;
        return b > a ? ceilRatio(b, a) : 1;
    }
    if (!(vs > 0.0)) return 1;
    const double o = vs * 1.17;
    double a = 750.0 / o, b = vm;
    // Here the slave's rate becomes a range: rate 5 gives 750 / 5.85, about 128 m. A maxRate of 0
    // makes the quotient infinite, which ceilRatio turns into 1.
    if (slaveIs0) a = 750.0 / (haveMax0 ? std::min(max0, o) : o) * n;
    if (masterIs0) b = atLeastR0(b);
    return ratioWhenAbove(a, b);
}

}  // namespace qv
