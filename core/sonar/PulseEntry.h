#pragma once
// One transmit pulse as the controller keeps it per slot (616 bytes, the element of a
// PulseTableMessage reply), the 360-byte descriptor of a PulseListMessage reply, and the
// immutable list type handed to readers on other threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/sonar/SubsystemConfig.h"

namespace qv {

struct PulseEntry {
    char name[kPulseNameChars];
    uint16_t packedCount;   // pulse count in the upper 12 bits; 0 means a single pulse
    uint16_t pulseCount;    // values below 2 count as one pulse
    float maxRate;          // highest ping rate; 750 / maxRate is the shortest range
    float secondLimit;
    float tableA[16];
    float tableB[16];
    float tableC[16];       // tableC[0] weighs the automatic pulse selection
    uint16_t code;
    uint16_t spare;
    char description[256];
    uint32_t flags;
    uint32_t reserved;
    float pulseLength;      // seconds; 0 in entries built from a pulse list
    uint8_t rest[60];

    std::string_view nameText() const { return fixedText(name); }
    // packedCount >> 4, or 1 when packedCount is 0.
    int packedPulseCount() const { return packedCount == 0 ? 1 : packedCount >> 4; }
};
static_assert(sizeof(PulseEntry) == 616);
static_assert(offsetof(PulseEntry, maxRate) == 84);
static_assert(offsetof(PulseEntry, tableA) == 92);
static_assert(offsetof(PulseEntry, tableC) == 220);
static_assert(offsetof(PulseEntry, code) == 284);
static_assert(offsetof(PulseEntry, description) == 288);
static_assert(offsetof(PulseEntry, flags) == 544);
static_assert(offsetof(PulseEntry, pulseLength) == 552);

inline constexpr size_t kPulseEntrySize = sizeof(PulseEntry);
inline constexpr size_t kPulseDescriptorSize = 360;

// The entries of a list up to (not including) the first one whose name is empty.
using PulseList = std::vector<PulseEntry>;
// Readers on any thread hold the list they were given for as long as they like; the
// controller replaces lists, never changes one that was handed out.
using PulseListSnapshot = std::shared_ptr<const PulseList>;

// One descriptor of a PulseListMessage reply mapped into an entry.
PulseEntry pulseEntryFromDescriptor(std::span<const uint8_t, kPulseDescriptorSize> descriptor);

// The entries of a PulseListMessage reply body: one per whole descriptor, ending at the
// first empty name.
PulseList parsePulseList(std::span<const uint8_t> body);

// The entries of a PulseTableMessage reply body, kept as they came: whole 616-byte
// records, a short last record completed with zeros, ending at the first empty name.
PulseList parsePulseTable(std::span<const uint8_t> body);

// The entry whose name equals name (compared over the 80-character field), or null.
const PulseEntry* findPulse(const PulseList& list, std::string_view name);

}  // namespace qv
