#pragma once
// The arithmetic the navigation merge applies to every ping: towfish depth from pressure
// (seawater density by the UNESCO 1980 equation of state, EOS-80), layback from cable out
// and depth, and heave at the sensor moved by its lever arm.

namespace qv {

// Density of seawater in kg/m^3 at salinity s (PSU), temperature t (degrees C) and gauge
// pressure p (bar), by EOS-80: rho(s, t, 0) / (1 - p / K(s, t, p)).
double seawaterDensity(double salinity, double temperatureC, double pressureBar);

struct PressureDepth {
    bool computed = false;  // false: the pressure was 0 or below and the depth is simply 0
    int depthMm = 0;
};

// Towfish depth from the absolute pressure in 1/1000 psi at salinity 35 and the given water
// temperature, limited to -10000..10000 m.
PressureDepth depthFromPressure(int pressureMilliPsi, double temperatureC);

enum class LaybackSource { Manual = 0, Hypotenuse = 1, Catenary = 2, Playback = 3 };

struct LaybackInputs {
    int source = 0;             // LaybackSource; any other value gives 0
    double manualLayback = 0;   // metres
    double cableLength = 0;     // C, metres
    double depthMetres = 0;     // the ping's depth
    double heightOffset = 0;    // added to the depth
    double cableOutMetres = 0;  // the ping's cable out
    double catenaryFactor = 1;
    double recordedLayback = 0;  // the ping's own value, kept for playback
};

double laybackMetres(const LaybackInputs& in);

// Heave at the reference point: the sensor's heave plus its lever arm turned by pitch and roll
// (radians).
double heaveWithLeverArm(double heave, double aftOffset, double starboardOffset, double pitchRad,
                         double rollRad);

}  // namespace qv
