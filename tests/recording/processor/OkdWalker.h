#pragma once
// A test-only reader of own-format record files, written from the file format alone: a file
// is 16-byte message headers (little-endian marker 0x1601 at offset 0, type at 4, subsystem
// at 7, channel at 8, body size at 12), each followed by exactly its body, back to back.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

struct WalkedRecord {
    uint64_t offset = 0;
    uint16_t type = 0;
    uint8_t subsystem = 0;
    uint8_t channel = 0;
    uint32_t bodySize = 0;
};

struct Walk {
    std::vector<WalkedRecord> records;
    bool whole = false;  // every marker found and the sizes add up to the file size exactly
    uint64_t fileSize = 0;
};

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline Walk walkOkd(const std::vector<uint8_t>& bytes) {
    Walk w;
    w.fileSize = bytes.size();
    auto u16 = [&](uint64_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](uint64_t at) {
        return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
               (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    uint64_t at = 0;
    while (at + 16 <= bytes.size()) {
        if (u16(at) != 0x1601) return w;
        WalkedRecord r{at, u16(at + 4), bytes[at + 7], bytes[at + 8], u32(at + 12)};
        if (at + 16 + r.bodySize > bytes.size()) return w;
        w.records.push_back(r);
        at += 16 + r.bodySize;
    }
    w.whole = at == bytes.size();
    return w;
}

inline Walk walkOkdFile(const std::string& path) { return walkOkd(readBytes(path)); }

// How many records of a message type the walk found.
inline int recordsOfType(const Walk& walk, uint16_t type) {
    return static_cast<int>(std::count_if(walk.records.begin(), walk.records.end(),
                                          [type](const WalkedRecord& r) { return r.type == type; }));
}

// The own-format files (".okd") in a folder.
inline std::vector<std::filesystem::path> okdFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".okd") out.push_back(entry.path());
    return out;
}

}  // namespace qv::test
