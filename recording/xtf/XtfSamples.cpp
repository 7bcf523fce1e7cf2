#include "recording/xtf/XtfSamples.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace qv {

static_assert(std::endian::native == std::endian::little, "XTF words are stored as the host holds them");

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
    if (out.size() < count) return false;
    return convertXtfSamples(source, dataFormat, weightingFactor, count, rule, reversed,
                             std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), 2 * size_t{count}));
}

bool convertXtfSamples(std::span<const uint8_t> source, uint16_t dataFormat, int16_t weightingFactor, uint32_t count,
                       XtfSampleRule rule, bool reversed, std::span<uint8_t> out) {
    if (!xtfSampleFormatKnown(dataFormat) || source.size() < xtfSourceBytes(dataFormat, count) ||
        out.size() / 2 < count) {
        return false;
    }
    // One loop per rule, chosen once: the loop bodies carry no per-sample decision, which keeps
    // a ping of tens of thousands of samples cheap (they run as vector code).
    uint8_t* const to = out.data();
    const auto put = [to](uint32_t k, uint16_t v) { std::memcpy(to + 2 * size_t{k}, &v, 2); };
    const auto each = [&](auto convert) {
        if (reversed) {
            for (uint32_t k = 0; k < count; ++k) put(k, convert(count - 1 - k));
        } else {
            for (uint32_t k = 0; k < count; ++k) put(k, convert(k));
        }
    };
    if (dataFormat == 1) {
        each([&](uint32_t from) { return magnitude(sampleAt(source, 2 * size_t{from}), sampleAt(source, 2 * size_t{from} + 1)); });
    } else if (dataFormat == 0 && rule != XtfSampleRule::SideScan) {
        each([&](uint32_t from) { return static_cast<uint16_t>(sampleAt(source, from)); });
    } else if (dataFormat == 2 && rule != XtfSampleRule::SubBottom && weightingFactor == 0) {
        each([&](uint32_t from) {
            const int16_t s = sampleAt(source, from);
            return s < 0 ? uint16_t{0} : s >= 32767 / 8 + 1 ? uint16_t{32767} : static_cast<uint16_t>(s * 8);
        });
    } else {
        each([&](uint32_t from) {
            const int16_t s = sampleAt(source, from);
            return s < 0 ? uint16_t{0} : static_cast<uint16_t>(s);
        });
    }
    return true;
}

}  // namespace qv
