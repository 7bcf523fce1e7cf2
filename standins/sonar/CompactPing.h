#pragma once
// Compact pings (type 84) as the sonar sends them when asked for compact data: the 16-byte
// compact header, then the samples of one channel packed with the sample codec. The scene
// is a flat bottom: a quiet water column, a strong return at the bottom sample, then an
// echo that decays with range, with a little noise that changes from ping to ping.

#include <cstdint>
#include <vector>

namespace qv::standin {

struct CompactPingOptions {
    std::uint8_t subsystem = 20;  // side-scan, low frequency
    std::uint8_t channel = 0;
    std::uint32_t samples = 1000;  // rounded up to whole packed words
    int packing = 1;               // 0 plain, 1..3: three, four or seven per word
    std::uint32_t bottomSample = 400;
    std::uint32_t sampleIntervalNs = 41667;
    int intervalMs = 50;           // between pings while streaming
};

// The samples the ping of that number carries (the count rounded up to whole words).
std::vector<std::uint16_t> compactPingSamples(const CompactPingOptions& options, std::uint32_t pingNumber);

// The whole message: header and body.
std::vector<std::uint8_t> compactPing(const CompactPingOptions& options, std::uint32_t pingNumber);

}  // namespace qv::standin
