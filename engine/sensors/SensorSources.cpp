/*
 * Translates source switches and sentence kinds into their key strings, and kinds into statistics
 * slots, by using the enum value as an index into constant tables. The tables must therefore keep
 * the order of the enums.
 */
#include "engine/sensors/SensorSources.h"

namespace qv::engine {

namespace {

constexpr std::array<std::string_view, kSourceSwitchCount> kSwitchKeys = {"PitchRoll", "Pressure", "Altitude",
                                                                           "NMEA",      "SV",       "Comprehensive"};

struct KindRow {
    std::string_view key;
    StatisticsSlot slot;
};
// Rows follow SentenceKind, not the slot numbers: GGA is row 3 but slot 5.
constexpr std::array<KindRow, kSentenceKindCount> kKinds = {{
    {"RMC", SlotRMC},
    {"RMA", SlotRMA},
    {"GLL", SlotGLL},
    {"GGA", SlotGGA},
    {"VTG", SlotVTG},
    {"HDG", SlotHDG},
    {"DPT", SlotDPT},
    {"DBT", SlotDBT},
    {"HDT", SlotHDT},
    {"GGK", SlotGGK},
    {"RKC", SlotRKC},
    {"HYDRO", SlotHYDRO},
    {"PASHR", SlotPASHR},
    {"HEAVEA", SlotHEAVEA},
    {"GXY", SlotGXY},
    {"GGU", SlotGGU},
}};

}  // namespace

std::string_view switchKey(SourceSwitch s) { return kSwitchKeys[static_cast<size_t>(s)]; }
std::string_view sentenceKey(SentenceKind k) { return kKinds[static_cast<size_t>(k)].key; }
StatisticsSlot slotOf(SentenceKind k) { return kKinds[static_cast<size_t>(k)].slot; }

}  // namespace qv::engine
