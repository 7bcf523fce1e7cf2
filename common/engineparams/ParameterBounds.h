#pragma once
// What each number of the records Quorvane sends the bathymetry engine may hold, in one place
// for both programs: Quorvane holds a remote topside's record to it before storing it, and the
// engine every parameter block it takes. A field that is also a key of the settings section
// "Bathymetric" takes that key's row of the table of numeric keys (common/settings), so a
// peer's value, a settings file's value and a dialog's value meet the same range; the fields
// that are no setting have their range here. A value outside (NaN and the infinities among
// them) is not taken: the field keeps the value in force, and the caller names it
// (HeldNumbers.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/engineparams/ProcessingParameterBlock.h"
#include "common/settings/HeldNumbers.h"

namespace qv {

// The block's AmplitudeThreshold is the setting's steps of this many counts.
inline constexpr int32_t kAmplitudeCountsPerStep = 32;

using settings::FieldRange;
using settings::OutsideField;
using settings::holdField;
using settings::outsideFieldsText;

// The range of a field that is the key of "Bathymetric" (times scale).
constexpr FieldRange bathymetricKey(std::string_view key, double scale = 1) {
    return FieldRange::ofKey("Bathymetric", key, {}, scale);
}

// Holds every number of a processing parameter block to its range; a field outside keeps its
// value of inForce. Returns the fields outside, in block order.
std::vector<OutsideField> holdProcessingBlock(ProcessingParameterBlock& incoming,
                                              const ProcessingParameterBlock& inForce);

// The settings keys of the auxiliary sensor selection in the order the section loads and
// saves them: the switches (on when not 0) and the sentences' sources (0 off, 1..255 one
// input, 256 any).
struct AuxKey {
    std::string_view key;
    AuxEntry entry;
    bool isSwitch;
};
inline constexpr std::array<AuxKey, 24> kAuxKeys = {{
    {"AuxPitchRoll", AuxPitchRoll, true},   {"AuxPressure", AuxPressure, true},
    {"AuxAltitude", AuxAltitude, true},     {"AuxSV", AuxSV, true},
    {"AuxComprehensive", AuxComprehensive, true}, {"AuxNMEA", AuxNMEA, true},
    {"AuxRMC", AuxRMC, false}, {"AuxRMA", AuxRMA, false}, {"AuxGLL", AuxGLL, false},
    {"AuxGGA", AuxGGA, false}, {"AuxVTG", AuxVTG, false}, {"AuxGXY", AuxGXY, false},
    {"AuxGGU", AuxGGU, false}, {"AuxHDG", AuxHDG, false}, {"AuxDPT", AuxDPT, false},
    {"AuxDBT", AuxDBT, false}, {"AuxOSD", AuxOSD, false}, {"AuxMTW", AuxMTW, false},
    {"AuxHDT", AuxHDT, false}, {"AuxGGK", AuxGGK, false}, {"AuxRKC", AuxRKC, false},
    {"AuxHydro", AuxHydro, false}, {"AuxPashr", AuxPashr, false}, {"AuxHeavea", AuxHeavea, false},
}};

// Holds the 24 entries of a selection to their keys' rows and the eight after them to 0, as a
// settings file gives them; an entry outside keeps its value of inForce.
std::vector<OutsideField> holdAuxSelection(AuxSensorSelection& incoming, const AuxSensorSelection& inForce);

}  // namespace qv
