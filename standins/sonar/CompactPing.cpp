/*
 * Builds synthetic pings whose content depends only on the options and the ping number, so the
 * samples that went into a ping can be recomputed later. compactPing() takes its samples from
 * compactPingSamples(), packs them behind the compact header and wraps the result as a reply
 * message. No state is kept between calls.
 */
#include "standins/sonar/CompactPing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "core/preprocess/SampleCodec.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {
namespace {

// Rounds up to whole packed words: 1000 samples at three per word give 1002. Packing 0 counts as
// one per word and leaves the count alone.
std::uint32_t roundedCount(const CompactPingOptions& o) {
    const std::uint32_t perWord = o.packing == 0 ? 1 : samplesPerWord(o.packing);
    return (o.samples + perWord - 1) / perWord * perWord;
}

}  // namespace

std::vector<std::uint16_t> compactPingSamples(const CompactPingOptions& o, std::uint32_t pingNumber) {
    std::vector<std::uint16_t> v(roundedCount(o));
    std::uint32_t noise = pingNumber * 2654435761u + 12345u;
    for (std::uint32_t i = 0; i < v.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double jitter = static_cast<double>(noise >> 24) - 128.0;  // -128..127
        double level = 150.0;
        // At the bottom sample the level is 150 + 24000 + 400 = 24550 before jitter; 250 samples
        // later the 24000 has fallen to about 8829.
        if (i >= o.bottomSample) level += 24000.0 * std::exp(-static_cast<double>(i - o.bottomSample) / 250.0) + 400.0;
        v[i] = static_cast<std::uint16_t>(std::clamp(level + jitter, 0.0, 65535.0));
    }
    return v;
}

std::vector<std::uint8_t> compactPing(const CompactPingOptions& o, std::uint32_t pingNumber) {
    const std::vector<std::uint16_t> samples = compactPingSamples(o, pingNumber);
    const auto count = static_cast<std::uint32_t>(samples.size());
    std::vector<std::uint8_t> body(kCompactDataHeaderSize + packedSize16(count, o.packing));
    // The code is known only once the samples are packed, so this must come before byte 7 is
    // filled in.
    const std::uint8_t code =
        encodeSamples16(std::span(body).subspan(kCompactDataHeaderSize), samples, o.packing, false);
    // The header holds the low 16 bits of the ping number: ping 65536 is sent as 0.
    const auto pingWord = static_cast<std::uint16_t>(pingNumber);
    const std::uint16_t startDepth = 0;
    const std::uint16_t largest = *std::max_element(samples.begin(), samples.end());
    std::memcpy(body.data() + 0, &pingWord, 2);
    std::memcpy(body.data() + 2, &startDepth, 2);
    std::memcpy(body.data() + 4, &largest, 2);
    body[6] = 0;                                      // weighting factor
    body[7] = static_cast<std::uint8_t>(code << 3);   // data format 0: one 16-bit value per sample
    std::memcpy(body.data() + 8, &o.sampleIntervalNs, 4);
    const std::uint16_t msOfDay = 0;
    std::memcpy(body.data() + 12, &msOfDay, 2);
    body[14] = 64;    // gain word: 2^(64 / 16) = 16
    body[15] = 0x01;  // one ping per cycle, this one the first
    return wireMessage(CompactSonarDataMessage, CommandReply, body, {.subsystem = o.subsystem, .channel = o.channel});
}

}  // namespace qv::standin
