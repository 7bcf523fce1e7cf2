#pragma once
// Who offered a navigation value, and when. Every value offered to a NavValueRecord slot
// comes with one; the slot ranks sources by it.

#include <cstdint>

namespace qv::nav {

struct NavSourceDescriptor {
    int32_t typeId = 0;        // kind of input; a higher id ranks higher
    int32_t sourceClass = 0;   // class of the producer (3 serial readers, 7 bathymetry engine)
    int32_t channel = 0;       // channel byte of the carrying message (COM port for serial readers)
    int32_t seconds = 0;       // time of the value, seconds since 1970
    int32_t milliseconds = 0;  // milliseconds of that time
};

// Value slots of a NavValueRecord. Slot n drives bit n of a ping header's validity flags.
enum class NavSlot : int {
    Position = 0,
    Course = 1,
    Speed = 2,
    Heading = 3,
    Pressure = 4,
    Attitude = 5,
    Altitude = 6,
    Heave = 7,
    WaterTemperature = 8,
    Depth = 9,
    Event = 10,
    CableOut = 11,
    KilometrePoint = 12,
    Unused13 = 13,
    SoundSpeed = 14,
    TimeFix = 15,
};
inline constexpr int kNavSlotCount = 16;

// Input kinds (NavSourceDescriptor::typeId). A higher id ranks higher.
namespace typeid_ {
inline constexpr int32_t Altimeter2070 = 10;
inline constexpr int32_t BathyAttitude = 11;
inline constexpr int32_t BathyEnvironment = 12;
inline constexpr int32_t BathyAltitude = 13;
inline constexpr int32_t BathyPosition = 14;
inline constexpr int32_t CableOut = 15;
inline constexpr int32_t KilometrePoint = 17;
inline constexpr int32_t OSD = 18;
inline constexpr int32_t EVT = 19;
inline constexpr int32_t EMA = 20;
inline constexpr int32_t Pressure2060 = 22;
inline constexpr int32_t RKC = 23;
inline constexpr int32_t Attitude2020 = 24;
inline constexpr int32_t PixsePositi = 26;
inline constexpr int32_t PixseSpeed = 27;
inline constexpr int32_t PixseAtitud = 28;
inline constexpr int32_t PixseDepin = 29;
inline constexpr int32_t PixseLogdvl = 30;
inline constexpr int32_t PixseTime = 31;
inline constexpr int32_t DBT = 32;
inline constexpr int32_t DPT = 33;
inline constexpr int32_t MTW = 34;
inline constexpr int32_t RMA = 35;
inline constexpr int32_t GLL = 36;
inline constexpr int32_t GGA = 37;
inline constexpr int32_t RMC = 38;
inline constexpr int32_t VTG = 39;
inline constexpr int32_t HDG = 40;
inline constexpr int32_t HDT = 41;
inline constexpr int32_t GGK = 42;
inline constexpr int32_t GXY = 43;
inline constexpr int32_t GGU = 44;
inline constexpr int32_t ZDA = 45;
}  // namespace typeid_

}  // namespace qv::nav
