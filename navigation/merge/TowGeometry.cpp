/*
 * Turns pressure, cable and motion values into depth, layback and heave. The functions keep no
 * state, so they may be called in any order and from any thread. Only the depth calculation leans
 * on another function here: it needs the water's density at the pressure being converted.
 */
#include "navigation/merge/TowGeometry.h"

#include <algorithm>
#include <cmath>

namespace qv {

double seawaterDensity(double s, double t, double p) {
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
    const double s15 = s * std::sqrt(s);
    const double rhoWater = 999.842594 + 6.793952e-2 * t - 9.095290e-3 * t2 + 1.001685e-4 * t3 -
                            1.120083e-6 * t4 + 6.536332e-9 * t5;
    const double rho0 = rhoWater +
                        s * (0.824493 - 4.0899e-3 * t + 7.6438e-5 * t2 - 8.2467e-7 * t3 + 5.3875e-9 * t4) +
                        s15 * (-5.72466e-3 + 1.0227e-4 * t - 1.6546e-6 * t2) + 4.8314e-4 * s * s;
    const double kWater = 19652.21 + 148.4206 * t - 2.327105 * t2 + 1.360477e-2 * t3 - 5.155288e-5 * t4;
    const double k0 = kWater + s * (54.6746 - 0.603459 * t + 1.09987e-2 * t2 - 6.1670e-5 * t3) +
                      s15 * (7.944e-2 + 1.6483e-2 * t - 5.3009e-4 * t2);
    const double aWater = 3.239908 + 1.43713e-3 * t + 1.16092e-4 * t2 - 5.77905e-7 * t3;
    const double a = aWater + s * (2.2838e-3 - 1.0981e-5 * t - 1.6078e-6 * t2) + 1.91075e-4 * s15;
    const double bWater = 8.50935e-5 - 6.12293e-6 * t + 5.2787e-8 * t2;
    const double b = bWater + s * (-9.9348e-7 + 2.0816e-8 * t + 9.1697e-10 * t2);
    // K is quadratic in pressure. At p = 0 the quotient below drops out and rho0 is returned
    // unchanged.
    const double k = k0 + a * p + b * p * p;
    return rho0 / (1.0 - p / k);
}

PressureDepth depthFromPressure(int pressureMilliPsi, double temperatureC) {
    const double psi = pressureMilliPsi / 1000.0;
    if (psi <= 0.0) return {};
    constexpr double kAtmospherePsi = 14.7;
    const double gaugeBar = (psi - kAtmospherePsi) / 14.5;
    const double rho = seawaterDensity(35.0, temperatureC, gaugeBar);
    double depth = 0.0;
    // A temperature that makes the density NaN or not positive leaves the depth at 0, still
    // reported as computed.
    if (rho > 0.0 && std::isfinite(rho)) {
        depth = (psi - kAtmospherePsi) * 100000.0 / kAtmospherePsi / 9.8 / rho;
    }
    // The limit also keeps the millimetres within an int: 10000 m becomes 10000000.
    depth = std::clamp(depth, -10000.0, 10000.0);
    return {true, static_cast<int>(depth * 1000.0)};
}

double laybackMetres(const LaybackInputs& in) {
    switch (static_cast<LaybackSource>(in.source)) {
    case LaybackSource::Manual:
        return in.manualLayback;
    // The cable is the hypotenuse and the depth one leg: 100 m of cable at 60 m gives sqrt(10000 -
    // 3600) = 80 m. Cable no longer than the depth gives 0, not the root of a negative number.
    case LaybackSource::Hypotenuse: {
        const double d = in.depthMetres + in.heightOffset;
        const double c = in.cableLength;
        return d * d < c * c ? std::sqrt(c * c - d * d) : 0.0;
    }
    case LaybackSource::Catenary:
        // A factor outside 0..1, NaN included, is ignored and the full cable out is used.
        return in.catenaryFactor >= 0.0 && in.catenaryFactor <= 1.0 ? in.cableOutMetres * in.catenaryFactor
                                                                    : in.cableOutMetres;
    case LaybackSource::Playback:
        return in.recordedLayback;
    }
    return 0.0;
}

// 2 m aft at 0.1 rad pitch and no roll adds about 0.2 m.
double heaveWithLeverArm(double heave, double aft, double starboard, double pitch, double roll) {
    return heave + aft * std::sin(pitch) * std::cos(roll) + starboard * std::cos(pitch) * std::sin(roll);
}

}  // namespace qv
