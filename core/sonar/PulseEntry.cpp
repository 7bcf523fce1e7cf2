/*
 * Turns the two kinds of pulse reply into lists of one entry layout, so that pulse selection and
 * name lookup need not know which reply a list came from. Both parsers stop at the first empty
 * name, which marks the end of the used records.
 */
#include "core/sonar/PulseEntry.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Copying the bytes lets p have any alignment; sizeof(T) bytes must be readable there.
template <typename T>
T readLe(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));  // the build admits little-endian targets only
    return value;
}

}  // namespace

PulseEntry pulseEntryFromDescriptor(std::span<const uint8_t, kPulseDescriptorSize> d) {
    PulseEntry e;
    // Fields that a descriptor does not supply, such as pulseLength and rest, stay zero.
    std::memset(&e, 0, sizeof(e));
    std::memcpy(e.name, d.data(), kPulseNameChars);
    e.packedCount = readLe<uint16_t>(d.data() + 80);
    e.pulseCount = 1;
    e.maxRate = static_cast<float>(d[82]);
    e.secondLimit = static_cast<float>(d[83]);
    const float a = static_cast<float>(readLe<uint32_t>(d.data() + 84));
    const float b = static_cast<float>(readLe<uint32_t>(d.data() + 88));
    const float c = static_cast<float>(readLe<uint32_t>(d.data() + 92));
    // A descriptor has one value per table, so it is repeated over the 16 places and readers of
    // tableC[0] work with either source.
    std::fill(std::begin(e.tableA), std::end(e.tableA), a);
    std::fill(std::begin(e.tableB), std::end(e.tableB), b);
    std::fill(std::begin(e.tableC), std::end(e.tableC), c);
    e.code = readLe<uint16_t>(d.data() + 96);
    std::memcpy(e.description, d.data() + 100, sizeof(e.description));
    e.flags = readLe<uint32_t>(d.data() + 356);
    e.reserved = 0;
    return e;
}

PulseList parsePulseList(std::span<const uint8_t> body) {
    PulseList list;
    // A trailing partial descriptor is dropped: 800 bytes give 2 entries and the last 80 bytes are
    // ignored.
    const size_t count = body.size() / kPulseDescriptorSize;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto d = body.subspan(i * kPulseDescriptorSize).first<kPulseDescriptorSize>();
        PulseEntry e = pulseEntryFromDescriptor(d);
        if (e.nameText().empty()) break;
        list.push_back(e);
    }
    return list;
}

PulseList parsePulseTable(std::span<const uint8_t> body) {
    PulseList list;
    list.reserve(body.size() / kPulseEntrySize + 1);
    for (size_t at = 0; at < body.size(); at += kPulseEntrySize) {
        PulseEntry e;
        std::memset(&e, 0, sizeof(e));
        // The min keeps the copy inside the body: of 1300 bytes, the third record gets the last 68
        // and zeros for the rest.
        std::memcpy(&e, body.data() + at, std::min(kPulseEntrySize, body.size() - at));
        if (e.nameText().empty()) break;
        list.push_back(e);
    }
    return list;
}

// The result points into list and lasts only as long as the list does. With duplicate names the
// first entry wins.
const PulseEntry* findPulse(const PulseList& list, std::string_view name) {
    for (const PulseEntry& e : list)
        if (e.nameText() == name) return &e;
    return nullptr;
}

}  // namespace qv
