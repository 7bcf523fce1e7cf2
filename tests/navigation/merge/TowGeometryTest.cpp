/*
 * Checks the pure formulas behind towfish positioning with tables of inputs and expected results:
 * seawater density, depth from pressure, layback and heave at a lever arm. Density feeds the depth
 * calculation, so its published check values come first and the depth test then reuses the
 * function in its own expected value. The functions keep no state between calls, so the cases can
 * be reordered or extended freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "navigation/merge/TowGeometry.h"

namespace qv {
namespace {

// The check values published with the UNESCO 1980 equation of state.
TEST(TowGeometry, DensityMatchesTheEquationOfStateCheckValues) {
    struct Case { double s, t, pBar, rho; };
    const Case cases[] = {
        {0, 5, 0, 999.96675},     {0, 5, 1000, 1044.12802},  {0, 25, 0, 997.04796},
        {0, 25, 1000, 1037.90204}, {35, 5, 0, 1027.67547},   {35, 5, 1000, 1069.48914},
        {35, 25, 0, 1023.34306},  {35, 25, 1000, 1062.53817},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(seawaterDensity(c.s, c.t, c.pBar), c.rho, 5e-5) << c.s << " " << c.t << " " << c.pBar;
    }
}

// Pressure is in thousandths of a psi and includes the atmosphere, so 14'700 gives depth 0. That
// still counts as computed, unlike a pressure of zero or below.
TEST(TowGeometry, DepthFromPressure) {
    struct Case { int milliPsi; double t; bool computed; int depthMm; int toleranceMm; };
    const Case cases[] = {
        {0, 10, false, 0, 0},            // no pressure: depth 0, not a computed depth
        {-5000, 10, false, 0, 0},
        {14'700, 10, true, 0, 0},        // the surface
        // 100 m of seawater at 10 C: 14.7 psi per 10.13 m or so, by the formula's own units.
        {160'200, 10, true, 98'460, 200},
        {2'000'000'000, 10, true, 10'000'000, 0},  // beyond any sea: limited
    };
    for (const auto& c : cases) {
        PressureDepth d = depthFromPressure(c.milliPsi, c.t);
        EXPECT_EQ(d.computed, c.computed) << c.milliPsi;
        EXPECT_NEAR(d.depthMm, c.depthMm, c.toleranceMm) << c.milliPsi;
    }
    // The formula, worked by hand for 160.2 psi at 10 C.
    const double psi = 160.2, rho = seawaterDensity(35, 10, (psi - 14.7) / 14.5);
    // The density is taken at the gauge pressure in bar, (160.2 - 14.7) / 14.5, about 10.03. The
    // cast drops the fraction of a millimetre, so the match is exact.
    EXPECT_EQ(depthFromPressure(160'200, 10).depthMm,
              static_cast<int>((psi - 14.7) * 100000.0 / 14.7 / 9.8 / rho * 1000.0));
    // A nonsense temperature does not give a nonsense depth.
    PressureDepth hot = depthFromPressure(160'200, 3276.7);
    EXPECT_GE(hot.depthMm, -10'000'000);
    EXPECT_LE(hot.depthMm, 10'000'000);
}

// Source 1 solves the right triangle: cable 100 and depth 50 + 10 give 80, and a depth at or
// beyond the cable length gives 0 instead of the root of a negative number. Source 2 scales cable
// out by the factor: 0.5 gives 50, while 1.5 and -0.1 leave the full 100. Unknown sources give 0.
TEST(TowGeometry, LaybackBySource) {
    struct Case { LaybackInputs in; double layback; };
    const Case cases[] = {
        {{.source = 0, .manualLayback = 42.5}, 42.5},
        {{.source = 1, .cableLength = 100, .depthMetres = 60}, 80},
        {{.source = 1, .cableLength = 100, .depthMetres = 120}, 0},
        {{.source = 1, .cableLength = 100, .depthMetres = 100}, 0},
        {{.source = 1, .cableLength = 100, .depthMetres = 50, .heightOffset = 10}, 80},
        {{.source = 2, .cableOutMetres = 100, .catenaryFactor = 1.5}, 100},
        {{.source = 2, .cableOutMetres = 100, .catenaryFactor = 0.5}, 50},
        {{.source = 2, .cableOutMetres = 100, .catenaryFactor = -0.1}, 100},
        {{.source = 3, .manualLayback = 9, .recordedLayback = 17.25}, 17.25},
        {{.source = 4, .manualLayback = 9}, 0},
        {{.source = -1, .manualLayback = 9}, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(laybackMetres(c.in), c.layback, 1e-9) << c.in.source;
}

TEST(TowGeometry, HeaveLeverArm) {
    const double deg = std::numbers::pi / 180.0;
    EXPECT_DOUBLE_EQ(heaveWithLeverArm(0.5, 2, 3, 0, 0), 0.5);
    EXPECT_NEAR(heaveWithLeverArm(0.5, 2, 0, 30 * deg, 0), 1.5, 1e-12);
    EXPECT_NEAR(heaveWithLeverArm(0, 0, 4, 0, -30 * deg), -2.0, 1e-12);
    // With both angles set, each arm is also scaled by the cosine of the other angle: 2 * 0.75 + 4
    // * 0.25 = 2.5.
    EXPECT_NEAR(heaveWithLeverArm(0, 2, 4, 60 * deg, 30 * deg),
                2 * std::sin(60 * deg) * std::cos(30 * deg) + 4 * std::cos(60 * deg) * std::sin(30 * deg),
                1e-12);
}

}  // namespace
}  // namespace qv
