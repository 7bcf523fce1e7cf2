#pragma once
// A test-only reader of SEG-Y files written from the published standard (revisions 1 and 2),
// not from the writer: a 3200-byte textual header, a 400-byte binary header (sample interval
// at bytes 17-18, samples at 21-22, format code at 25-26, byte-order constant at 97-100,
// revision at 301, additional trace headers at 307-310; 1-based), then per trace a 240-byte
// header (samples at 115-116), the extended headers the binary header announces (the
// revision-2 extension ends in "SEG00001" and holds the extended sample count at 137-140) and
// the samples of 4 bytes each. The byte order is the constant's, big-endian without one.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/recording/processor/OkdWalker.h"

namespace qv::test {

struct SegyTrace {
    std::vector<uint8_t> header;     // 240 bytes
    std::vector<uint8_t> extension;  // 240 bytes or none
    uint32_t samples = 0;
    std::vector<uint8_t> data;  // the sample bytes as stored
};

struct SegyWalk {
    std::vector<uint8_t> text, binary;
    bool littleEndian = false;
    int revision = 0;
    int formatCode = 0;
    std::vector<SegyTrace> traces;
    bool whole = false;  // the traces tile the file exactly
    std::string problem;

    uint32_t u32(const std::vector<uint8_t>& b, size_t at) const {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t byte = b[at + static_cast<size_t>(littleEndian ? 3 - i : i)];
            v = v << 8 | byte;
        }
        return v;
    }
    uint16_t u16(const std::vector<uint8_t>& b, size_t at) const {
        return littleEndian ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
    }
    int16_t i16(const std::vector<uint8_t>& b, size_t at) const { return static_cast<int16_t>(u16(b, at)); }
    int32_t i32(const std::vector<uint8_t>& b, size_t at) const { return static_cast<int32_t>(u32(b, at)); }
    double f64(const std::vector<uint8_t>& b, size_t at) const {
        const uint64_t hi = u32(b, littleEndian ? at + 4 : at);
        const uint64_t lo = u32(b, littleEndian ? at : at + 4);
        const uint64_t v = hi << 32 | lo;
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    // Sample k of trace t as an IEEE float (format 5) in the file's order.
    float ieee(const SegyTrace& t, size_t k) const {
        const uint32_t v = u32(t.data, 4 * k);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

inline SegyWalk walkSegy(const std::vector<uint8_t>& b) {
    SegyWalk w;
    if (b.size() < 3600) {
        w.problem = "no file headers";
        return w;
    }
    w.text.assign(b.begin(), b.begin() + 3200);
    w.binary.assign(b.begin() + 3200, b.begin() + 3600);
    w.littleEndian = w.binary[96] == 4 && w.binary[97] == 3 && w.binary[98] == 2 && w.binary[99] == 1;
    w.revision = w.binary[300];
    w.formatCode = w.i16(w.binary, 24);
    const int32_t extra = w.revision >= 2 ? w.i32(w.binary, 306) : 0;
    size_t at = 3600;
    while (at < b.size()) {
        SegyTrace t;
        const size_t headers = 240 * (1 + static_cast<size_t>(extra > 0 ? extra : 0));
        if (b.size() - at < headers) {
            w.problem = "a trace header cut short at " + std::to_string(at);
            return w;
        }
        t.header.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 240));
        t.samples = w.u16(t.header, 114);
        if (extra > 0) {
            t.extension.assign(b.begin() + static_cast<long>(at + 240), b.begin() + static_cast<long>(at + 480));
            if (std::string(t.extension.begin() + 232, t.extension.end()) != "SEG00001") {
                w.problem = "an extension without its name at " + std::to_string(at);
                return w;
            }
            const uint32_t extended = w.u32(t.extension, 136);
            if (extended != 0) t.samples = extended;
        }
        at += headers;
        if (b.size() - at < 4ull * t.samples) {
            w.problem = "samples cut short at " + std::to_string(at);
            return w;
        }
        t.data.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4ull * t.samples));
        at += 4ull * t.samples;
        w.traces.push_back(std::move(t));
    }
    w.whole = true;
    return w;
}

inline SegyWalk walkSegyFile(const std::string& path) { return walkSegy(readBytes(path)); }

}  // namespace qv::test
