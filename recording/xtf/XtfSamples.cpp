#include "recording/xtf/XtfSamples.h"

#include <cmath>
#include <cstring>

namespace qv {

namespace {

int16_t sampleAt(std::span<const uint8_t> source, size_t index) {
    int16_t v;
    std::memcpy(&v, source.data() + index * 2, sizeof v);
    return v;
}

uint16_t magnitude(int16_t i, int16_t q) {
    const float m = std::sqrt(static_cast<float>(i) * static_cast<float>(i) + static_cast<float>(q) * static_cast<float>(q));
    return m >= 32767.0f ? uint16_t{32767} : static_cast<uint16_t>(m);
}

}  // namespace

bool xtfSampleFormatKnown(uint16_t dataFormat) { return dataFormat <= 2; }

uint64_t xtfSourceBytes(uint16_t dataFormat, uint32_t count) {
    if (!xtfSampleFormatKnown(dataFormat)) return 0;
    return uint64_t{count} * (dataFormat == 1 ? 4 : 2);
}

bool convertXtfSamples(std::span<const uint8_t> source, uint16_t dataFormat, int16_t weightingFactor, uint32_t count,
                       XtfSampleRule rule, bool reversed, std::span<uint16_t> out) {
    if (!xtfSampleFormatKnown(dataFormat) || source.size() < xtfSourceBytes(dataFormat, count) || out.size() < count) {
        return false;
    }
    const bool copyFormat0 = rule != XtfSampleRule::SideScan;
    const bool scaleFormat2 = rule != XtfSampleRule::SubBottom && weightingFactor == 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t from = reversed ? count - 1 - k : k;
        uint16_t v = 0;
        if (dataFormat == 1) {
            v = magnitude(sampleAt(source, 2 * size_t{from}), sampleAt(source, 2 * size_t{from} + 1));
        } else {
            const int16_t s = sampleAt(source, from);
            if (dataFormat == 0 && copyFormat0) {
                v = static_cast<uint16_t>(s);
            } else if (s < 0) {
                v = 0;
            } else if (dataFormat == 2 && scaleFormat2) {
                v = s >= 32767 / 8 + 1 ? uint16_t{32767} : static_cast<uint16_t>(s * 8);
            } else {
                v = static_cast<uint16_t>(s);
            }
        }
        out[k] = v;
    }
    return true;
}

}  // namespace qv
