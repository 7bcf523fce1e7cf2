#pragma once
// The auxiliary inputs the engine distinguishes: the six source switches, the sixteen
// sentence kinds with their selectable source, and the statistics slots the status message
// reports them in.

#include <array>
#include <cstdint>
#include <string_view>

namespace qv::engine {

enum class SourceSwitch { PitchRoll, Pressure, Altitude, NMEA, SoundSpeed, Comprehensive };
inline constexpr int kSourceSwitchCount = 6;

enum class SentenceKind { RMC, RMA, GLL, GGA, VTG, HDG, DPT, DBT, HDT, GGK, RKC, HYDRO, PASHR, HEAVEA, GXY, GGU };
inline constexpr int kSentenceKindCount = 16;

// A sentence source: 0 off, 1..255 only sentences from that serial port, 256 any port.
inline constexpr int32_t kAnySource = 256;

// Slots of the sensor statistics, as the status message numbers them.
enum StatisticsSlot : int {
    SlotPitchRoll = 0,
    SlotPressure = 1,
    SlotAltitude = 2,
    SlotSoundSpeed = 3,
    SlotNMEA = 4,
    SlotGGA = 5,
    SlotGLL,
    SlotRMA,
    SlotRMC,
    SlotHDG,
    SlotHDT,
    SlotDPT,
    SlotDBT,
    SlotVTG,
    SlotRKC,
    SlotGGK,
    SlotHYDRO,
    SlotPASHR,
    SlotHEAVEA,
    SlotComprehensive = 19,
    SlotGXY = 20,
    SlotGGU = 21,
    kStatisticsSlotCount = 22,
};

// The registry keys of the switches and sentence sources, and each kind's statistics slot.
std::string_view switchKey(SourceSwitch s);
std::string_view sentenceKey(SentenceKind k);
StatisticsSlot slotOf(SentenceKind k);

}  // namespace qv::engine
