#pragma once
// A test-only reader of XTF files, written from the published XTF layout alone (not from the
// writer): a 1024-byte XTFFILEHEADER (FileFormat 0x7B at 0, RecordingProgramName at 2,
// NumberOfSonarChannels at 166, six 128-byte CHANINFO entries from 256), then records that
// each begin with the 16-bit MagicNumber 0xFACE, the HeaderType at 2, NumChansToFollow at 4
// and NumBytesThisRecord at 10. A sonar ping record (type 0) holds a 256-byte XTFPINGHEADER,
// then per channel a 64-byte XTFPINGCHANHEADER (ChannelNumber at 0, NumSamples at 42) and the
// channel's 16-bit samples; a notes record (type 1) is 256 bytes with the text from 56.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/recording/processor/OkdWalker.h"

namespace qv::test {

struct XtfChannel {
    uint16_t number = 0;
    uint32_t samples = 0;
    std::vector<uint16_t> data;
    std::vector<uint8_t> header;  // the 64 bytes
};

struct XtfRecord {
    uint64_t offset = 0;
    uint8_t type = 0;
    uint16_t channelsToFollow = 0;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;  // the whole record
    std::vector<XtfChannel> channels;
    std::string note;  // notes records
};

struct XtfChanInfo {
    uint8_t type = 0;
    uint16_t bytesPerSample = 0;
    uint32_t samples = 0;
    std::string name;
    float frequency = 0;
    bool allZero = true;
};

struct XtfFile {
    bool headerOk = false;  // 1024 bytes with FileFormat 0x7B
    std::vector<uint8_t> header;
    std::string programName;  // the 8 bytes at 2, as they stand
    std::string noteString;
    std::string fileName;
    uint16_t sonarChannels = 0;
    XtfChanInfo chanInfo[6];
    bool otherChanInfosZero = true;
    std::vector<XtfRecord> records;
    // Every record began with the magic number, its size covered at least its headers and
    // samples, and the records tiled the file exactly.
    bool whole = false;
    std::string problem;

    int count(uint8_t type) const {
        int n = 0;
        for (const XtfRecord& r : records) n += r.type == type ? 1 : 0;
        return n;
    }
};

namespace xtfwalk {

inline uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline float f32(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t v = u32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
inline double f64(const std::vector<uint8_t>& b, size_t at) {
    const uint64_t v = u32(b, at) | (static_cast<uint64_t>(u32(b, at + 4)) << 32);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
inline std::string text(const std::vector<uint8_t>& b, size_t at, size_t width) {
    std::string s;
    for (size_t i = 0; i < width && b[at + i] != 0; ++i) s.push_back(static_cast<char>(b[at + i]));
    return s;
}

}  // namespace xtfwalk

inline XtfFile walkXtf(const std::vector<uint8_t>& b) {
    using namespace xtfwalk;
    XtfFile f;
    if (b.size() < 1024 || b[0] != 0x7B) {
        f.problem = "no file header";
        return f;
    }
    f.headerOk = true;
    f.header.assign(b.begin(), b.begin() + 1024);
    f.programName.assign(b.begin() + 2, b.begin() + 10);
    f.noteString = text(b, 36, 64);
    f.fileName = text(b, 100, 64);
    f.sonarChannels = u16(b, 166);
    for (int i = 0; i < 6; ++i) {
        const size_t at = 256 + 128 * static_cast<size_t>(i);
        XtfChanInfo& c = f.chanInfo[i];
        c.type = b[at];
        c.bytesPerSample = u16(b, at + 6);
        c.samples = u32(b, at + 8);
        c.name = text(b, at + 12, 16);
        c.frequency = f32(b, at + 32);
        for (size_t k = 0; k < 128; ++k) c.allZero = c.allZero && b[at + k] == 0;
        if (i >= f.sonarChannels && !c.allZero) f.otherChanInfosZero = false;
    }
    size_t at = 1024;
    while (at < b.size()) {
        if (b.size() - at < 14 || u16(b, at) != 0xFACE) {
            f.problem = "no magic number at " + std::to_string(at);
            return f;
        }
        XtfRecord r;
        r.offset = at;
        r.type = b[at + 2];
        r.channelsToFollow = u16(b, at + 4);
        r.size = u32(b, at + 10);
        if (r.size < 256 || r.size > b.size() - at) {
            f.problem = "record size " + std::to_string(r.size) + " at " + std::to_string(at);
            return f;
        }
        r.bytes.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + r.size));
        if (r.type == 1) {
            r.note = text(b, at + 56, 200);
        } else if (r.type == 0) {
            size_t c = at + 256;
            for (uint16_t k = 0; k < r.channelsToFollow; ++k) {
                if (c + 64 > at + r.size) {
                    f.problem = "channel header past the record at " + std::to_string(at);
                    return f;
                }
                XtfChannel ch;
                ch.number = u16(b, c);
                ch.samples = u32(b, c + 42);
                ch.header.assign(b.begin() + static_cast<long>(c), b.begin() + static_cast<long>(c + 64));
                if (c + 64 + 2ull * ch.samples > at + r.size) {
                    f.problem = "samples past the record at " + std::to_string(at);
                    return f;
                }
                for (uint32_t s = 0; s < ch.samples; ++s) ch.data.push_back(u16(b, c + 64 + 2 * s));
                c += 64 + 2ull * ch.samples;
                r.channels.push_back(std::move(ch));
            }
        }
        f.records.push_back(std::move(r));
        at += f.records.back().size;
    }
    f.whole = at == b.size();
    return f;
}

inline XtfFile walkXtfFile(const std::string& path) { return walkXtf(readBytes(path)); }

}  // namespace qv::test
