#pragma once
// A test-only reader of the BathymetryMessage (3000), written from the published layout of
// the fields the main program reads: little-endian, body offsets; soundings of 8 bytes from
// body offset 80. Kept apart from the program's own reader so each checks the other.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace qv::engine::test {

struct ReadSounding {
    uint16_t sampleIndex;
    int16_t angleCount;
    uint8_t amplitude;
    uint8_t uncertainty;
    uint8_t flags;
    uint8_t quality;  // bits 5..7 quality class, bits 0..4 eigenvalue ratio
};

struct ReadBathymetry {
    // Header.
    uint16_t marker, type;
    uint8_t version, session, commandType, subsystem, channel, sequence;
    uint32_t bodySize;
    // Body.
    int32_t seconds, nanoseconds, pingNumber;
    uint16_t count;
    float centreFrequency;  // Hz
    uint32_t delayNs;
    float sampleIntervalSeconds;  // per sample index
    float degreesPerCount;
    std::vector<ReadSounding> soundings;

    // Slant range in metres of sounding i at sound speed c.
    double rangeMetres(size_t i, double c) const {
        return (delayNs * 1e-9 + soundings[i].sampleIndex * double(sampleIntervalSeconds)) * c / 2.0;
    }
    double angleDegrees(size_t i) const { return soundings[i].angleCount * double(degreesPerCount); }
};

template <typename T>
T readLe(std::span<const uint8_t> bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// The whole message (16-byte header, then body); nothing when it is shorter than its count
// needs.
inline std::optional<ReadBathymetry> readBathymetry(std::span<const uint8_t> message) {
    if (message.size() < 16 + 80) {
        return std::nullopt;
    }
    ReadBathymetry r{};
    r.marker = readLe<uint16_t>(message, 0);
    r.version = message[2];
    r.session = message[3];
    r.type = readLe<uint16_t>(message, 4);
    r.commandType = message[6];
    r.subsystem = message[7];
    r.channel = message[8];
    r.sequence = message[9];
    r.bodySize = readLe<uint32_t>(message, 12);
    const auto body = message.subspan(16);
    r.seconds = readLe<int32_t>(body, 0);
    r.nanoseconds = readLe<int32_t>(body, 4);
    r.pingNumber = readLe<int32_t>(body, 8);
    r.count = readLe<uint16_t>(body, 12);
    r.centreFrequency = readLe<float>(body, 32);
    r.delayNs = readLe<uint32_t>(body, 40);
    r.sampleIntervalSeconds = readLe<float>(body, 48);
    r.degreesPerCount = readLe<float>(body, 56);
    if (body.size() < 80 + 8 * size_t{r.count}) {
        return std::nullopt;
    }
    for (size_t i = 0; i < r.count; ++i) {
        const size_t o = 80 + 8 * i;
        r.soundings.push_back({readLe<uint16_t>(body, o), readLe<int16_t>(body, o + 2), body[o + 4], body[o + 5],
                               body[o + 6], body[o + 7]});
    }
    return r;
}

}  // namespace qv::engine::test
