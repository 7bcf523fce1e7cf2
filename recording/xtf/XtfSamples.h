#pragma once
// The samples of a ping as XTF stores them: 16-bit magnitudes, converted from the sample
// format the sonar sent (the whole dataFormat word; a compressed ping is no format here).
//
//   0  one signed 16-bit sample: negative to 0 (the combined and sub-bottom writers copy the
//      16 bits unchanged)
//   1  a pair of signed 16-bit values (I, Q): sqrt(I*I + Q*Q) in single precision, truncated,
//      at most 32767
//   2  one signed 16-bit sample: for side-scan with a weighting factor of 0, times 8 and at
//      most 32767; negative to 0 in every case
//
// The counts come from the ping's header, the bytes from its body: a body that holds fewer
// samples than its header states is not converted at all.

#include <cstdint>
#include <span>

namespace qv {

enum class XtfSampleRule {
    SideScan,   // the band and single-frequency writers
    Combined,   // the combined side-scan writer: format 0 copied unchanged
    SubBottom,  // format 0 copied unchanged, format 2 never scaled
};

// Whether the writers take this dataFormat word.
bool xtfSampleFormatKnown(uint16_t dataFormat);

// Bytes of `count` samples of the format in a body, or 0 for a format not taken.
uint64_t xtfSourceBytes(uint16_t dataFormat, uint32_t count);

// Converts `count` samples from `source` (the bytes after the SonarDataHeader) into the first
// `count` entries of out (out.size() >= count), the last sample first when reversed. False,
// with nothing written, when the format is not taken or the source is too short.
bool convertXtfSamples(std::span<const uint8_t> source, uint16_t dataFormat, int16_t weightingFactor, uint32_t count,
                       XtfSampleRule rule, bool reversed, std::span<uint16_t> out);
// The same into bytes as the file holds them (little-endian words; out.size() >= 2 * count).
bool convertXtfSamples(std::span<const uint8_t> source, uint16_t dataFormat, int16_t weightingFactor, uint32_t count,
                       XtfSampleRule rule, bool reversed, std::span<uint8_t> out);

}  // namespace qv
