#pragma once
// Whether an element ping's band can be that of the array it is processed for. The engine
// takes the wavelength from the band the ping's header reports and the element spacing from
// its parameters; every angle it estimates, and the beam it steers to find the altitude,
// follow from their ratio. An interferometric array's elements stand about half a wavelength
// of its band apart. A band that would put them closer than a third of a wavelength apart, or
// further than three quarters, is not the array's: a band stamped for another subsystem, an
// empty band, or the spacing of another array. Estimated with it, a flat seabed comes back
// bent (a quarter wavelength off gives a U-shaped seabed tens of percent off its depth), so
// such a side is refused rather than drawn.

namespace qv::engine {

inline constexpr double kLeastSpacingInWavelengths = 1.0 / 3.0;
inline constexpr double kMostSpacingInWavelengths = 0.75;

// centreHz: the ping's centre frequency; soundSpeed: m/s; spacing: the side's element
// spacing, m. False for values that are not finite or not above 0.
inline bool bandFitsArray(double centreHz, double soundSpeed, double spacing) {
    if (!(centreHz > 0.0) || !(soundSpeed > 0.0) || !(spacing > 0.0)) return false;
    const double inWavelengths = spacing * centreHz / soundSpeed;
    return inWavelengths >= kLeastSpacingInWavelengths && inWavelengths <= kMostSpacingInWavelengths;
}

}  // namespace qv::engine
