#pragma once
// What the topside links of a sonar model are, as columns of the system-type table kept
// beside it: which links and outputs are served, which requests a peer may make per
// subsystem, and the system code peers are told. Leaf code asks these instead of comparing
// system-type numbers.

#include <array>
#include <cstdint>
#include <span>

#include "core/app/SystemType.h"

namespace qv {

// Which topside links (and the two send-only outputs) a model serves.
enum class TopsideLinkSet : uint8_t {
    None,                     // no topside link at all
    LinkZero,                 // link 0
    LinkZeroWithOutputs,      // link 0 and the SituationData and NMEAData outputs
    LinksZeroOne,             // links 0 and 1
    LinksZeroOneWithOutputs,  // links 0 and 1 and both outputs
    Embedded,                 // link 0, whose peer is a remote topside program
    ExternalEdition,          // links 1 to 4, no link 0
};

// The request slots of a topside request: subsystem 0, 20, 21, 22, any other.
inline constexpr int kTopsideSlotCount = 5;

struct TopsideTraits {
    TopsideLinkSet links = TopsideLinkSet::LinksZeroOne;
    // The data output builds the bathymetric, situation and NMEA streams by output mode.
    bool bathymetryOutputs = false;
    // What a SystemCodeMessage query answers.
    int systemCode = 0;
    // The message types a topside peer may request, per slot.
    std::array<std::span<const uint16_t>, kTopsideSlotCount> permittedTypes{};
    // Pulse power sets both transducers to the requested value rather than to 0 % or 100 %.
    bool pulsePowerAsRequested = false;
    // Pulse mode changes follow the dual side-scan rule whatever the sonar reports.
    bool dualSideScanPulseMode = false;
};

// The topside profile the type's row picks (TopsideProfiles.h); a row without one and a
// number outside 0..75 take the default columns (links 0 and 1, nothing permitted, system
// code 0).
const TopsideTraits& topsideTraits(SystemType type);

}  // namespace qv
