/*
 * Copies the values of a target file out of its bytes at fixed offsets. decodeTargetFile loads the
 * bytes and decodeTargetBytes walks one Cursor over the blocks in file order; the magic decides
 * which optional blocks are read, and readPing moves the same cursor over each ping. A block that
 * runs past the end, or bytes left over after the last ping, give nullopt and not a half-filled
 * target.
 */
#pragma once
// A test-only reader of target files, written from the file table (magic, target record,
// tag block, measurement, serial block, main ping, pings) and independent of target::load.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// A stored ping is a 16-byte message header, a 240-byte data header and 16-bit samples. The raw
// data header is kept so that a test can also check bytes that have no field here.
struct DecodedPing {
    uint16_t type = 0;
    uint8_t channel = 0;
    uint32_t bodySize = 0;
    uint32_t pingNumber = 0;
    uint32_t side = 0;
    uint16_t sampleCount = 0;
    uint32_t sampleInterval = 0;
    int32_t bottomIndex = 0;
    std::vector<uint16_t> samples;
    std::vector<uint8_t> dataHeader;  // the 240 bytes
};

// Fields of a block the magic leaves out keep their defaults, so a tagIndex of 0 can mean either a
// stored 0 or no tag block.
struct DecodedTarget {
    uint32_t magic = 0;
    uint32_t state = 0;
    int32_t announcedPings = 0, pingCount = 0, targetNumber = 0, resaveCount = 0;
    int32_t markedSample = 0, markedPing = 0, centreSample = 0, centrePing = 0, soundSpeed = 0;
    uint8_t bottomConfirmed = 0;
    double confirmedAltitude = 0;
    int32_t bottomSample = 0;
    double targetX = 0, targetY = 0, groundRange = 0, slantRange = 0, pixelSize = 0;
    std::string remarks;
    std::vector<uint8_t> palette;  // 768
    std::string sourceText;
    int32_t systemType = 0;
    float navOffsets[10] = {};
    uint8_t tagIndex = 0;
    double measurements[9] = {};
    int32_t lengthPoints[4] = {};
    uint32_t serialValid = 0;
    float peeValues[3] = {};
    std::string tidName;
    DecodedPing mainPing;
    std::vector<DecodedPing> pings;
    size_t fileSize = 0;
};

namespace decoder_detail {

// Holds a reference, so the byte vector must outlive the cursor.
struct Cursor {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    // The offset counts from the start of the file, not from at, and at does not move. A value
    // that would pass the end reads as zero. The bytes are copied because an offset need not be
    // aligned for T.
    template <typename T>
    T get(size_t offset) const {
        T v{};
        if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
        return v;
    }
    // Only checks; the caller advances at itself. Once ok is false it stays false, so every later
    // check fails too.
    bool need(size_t n) {
        if (at + n > bytes.size()) ok = false;
        return ok;
    }
};

// Stops at the first zero byte or at the field's full size, so a text that fills its field needs
// no terminator.
inline std::string text(const std::vector<uint8_t>& b, size_t offset, size_t size) {
    std::string s;
    for (size_t i = 0; i < size && offset + i < b.size() && b[offset + i] != 0; ++i) s.push_back(static_cast<char>(b[offset + i]));
    return s;
}

// On success the cursor stands just behind the samples, where the next ping begins. A ping of 400
// samples takes 256 + 800 = 1056 bytes.
inline bool readPing(Cursor& c, DecodedPing& p) {
    if (!c.need(256)) return false;
    const size_t h = c.at;
    p.type = c.get<uint16_t>(h + 4);
    p.channel = c.get<uint8_t>(h + 8);
    p.bodySize = c.get<uint32_t>(h + 12);
    const size_t d = h + 16;
    p.dataHeader.assign(c.bytes.begin() + static_cast<long>(d), c.bytes.begin() + static_cast<long>(d + 240));
    p.pingNumber = c.get<uint32_t>(d + 8);
    p.side = c.get<uint32_t>(d + 12);
    p.sampleCount = c.get<uint16_t>(d + 114);
    p.sampleInterval = c.get<uint32_t>(d + 116);
    p.bottomIndex = c.get<int32_t>(d + 232);
    c.at += 256;
    // The sample count comes from the file, so the length is checked before the samples are read.
    if (!c.need(2u * p.sampleCount)) return false;
    p.samples.resize(p.sampleCount);
    for (size_t i = 0; i < p.sampleCount; ++i) p.samples[i] = c.get<uint16_t>(c.at + 2 * i);
    c.at += 2u * p.sampleCount;
    return true;
}

}  // namespace decoder_detail

inline std::optional<DecodedTarget> decodeTargetBytes(const std::vector<uint8_t>& bytes) {
    using namespace decoder_detail;
    Cursor c{bytes};
    DecodedTarget t;
    t.fileSize = bytes.size();
    if (!c.need(4 + 1560)) return std::nullopt;
    t.magic = c.get<uint32_t>(0);
    // Record offsets count from behind the 4-byte magic. The gaps after offsets 40 and 56 put the
    // next double on a multiple of 8.
    const size_t r = 4;
    t.state = c.get<uint32_t>(r + 0);
    t.announcedPings = c.get<int32_t>(r + 4);
    t.pingCount = c.get<int32_t>(r + 8);
    t.targetNumber = c.get<int32_t>(r + 12);
    t.resaveCount = c.get<int32_t>(r + 16);
    t.markedSample = c.get<int32_t>(r + 20);
    t.markedPing = c.get<int32_t>(r + 24);
    t.centreSample = c.get<int32_t>(r + 28);
    t.centrePing = c.get<int32_t>(r + 32);
    t.soundSpeed = c.get<int32_t>(r + 36);
    t.bottomConfirmed = c.get<uint8_t>(r + 40);
    t.confirmedAltitude = c.get<double>(r + 48);
    t.bottomSample = c.get<int32_t>(r + 56);
    t.targetX = c.get<double>(r + 64);
    t.targetY = c.get<double>(r + 72);
    t.groundRange = c.get<double>(r + 80);
    t.slantRange = c.get<double>(r + 88);
    t.pixelSize = c.get<double>(r + 96);
    t.remarks = text(bytes, r + 104, 128);
    t.palette.assign(bytes.begin() + static_cast<long>(r + 232), bytes.begin() + static_cast<long>(r + 1000));
    t.sourceText = text(bytes, r + 1000, 512);
    t.systemType = c.get<int32_t>(r + 1512);
    for (int i = 0; i < 10; ++i) t.navOffsets[i] = c.get<float>(r + 1516 + 4 * static_cast<size_t>(i));
    c.at = 4 + 1560;
    // Only this magic brings a tag block, and 0xBEEF411A alone has no serial block; any other
    // value is read with a serial block and no tag block.
    if (t.magic == 0xBEEF411C) {
        if (!c.need(64)) return std::nullopt;
        t.tagIndex = c.get<uint8_t>(c.at + 2);
        c.at += 64;
    }
    if (!c.need(160)) return std::nullopt;
    // The nine doubles fill bytes 0 to 71 and the points start at 88; the rest of the 160 bytes is
    // skipped.
    for (int i = 0; i < 9; ++i) t.measurements[i] = c.get<double>(c.at + 8 * static_cast<size_t>(i));
    for (int i = 0; i < 4; ++i) t.lengthPoints[i] = c.get<int32_t>(c.at + 88 + 4 * static_cast<size_t>(i));
    c.at += 160;
    if (t.magic != 0xBEEF411A) {
        if (!c.need(40)) return std::nullopt;
        t.serialValid = c.get<uint32_t>(c.at);
        for (int i = 0; i < 3; ++i) t.peeValues[i] = c.get<float>(c.at + 4 + 4 * static_cast<size_t>(i));
        t.tidName = text(bytes, c.at + 16, 24);
        c.at += 40;
    }
    // The main ping is stored apart and is not counted in pingCount.
    if (!readPing(c, t.mainPing)) return std::nullopt;
    for (int i = 0; i < t.pingCount; ++i) {
        DecodedPing p;
        if (!readPing(c, p)) return std::nullopt;
        t.pings.push_back(std::move(p));
    }
    if (c.at != bytes.size()) return std::nullopt;  // nothing may follow the last ping
    return t;
}

inline std::optional<DecodedTarget> decodeTargetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeTargetBytes(bytes);
}

}  // namespace qv::test
