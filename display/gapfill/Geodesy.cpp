/*
 * Moves positions along rhumb lines and measures range and bearing on a sphere, and converts
 * between latitude/longitude and UTM on the WGS84 ellipsoid. The rhumb functions both rest on
 * mercatorDifference, whose infinite or undefined results at the south pole they handle as special
 * cases. For UTM, the grid word from UTMGridFromLatitudeLongitude selects the central meridian by
 * its zone and the false northing by its band. Project and Unproject must therefore be given the
 * same word for a round trip. Nothing is kept between calls.
 */
#include "display/gapfill/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "common/numeric/SaturatingInt.h"

namespace qv::echo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadiansToDegrees = 57.29577951308232;

// WGS84 with Krueger's series to the third order.
constexpr double kEccentricity = 0.08181919084262149;
constexpr double kScaledRectifyingRadiusKm = 6364.902166165087;  // k0 x rectifying radius
// kA corrects the forward projection and kB undoes it; kC turns conformal latitude back into
// geodetic latitude. Entry j - 1 belongs to the term with 2j times the angle.
constexpr double kA[3] = {0.0008377318188192541, 7.608496958699166e-7, 1.2034877875966646e-9};
constexpr double kB[3] = {0.000837732164082144, 5.906110863719917e-8, 1.6769911794379752e-10};
constexpr double kC[3] = {0.003356551448628875, 6.571913193172696e-6, 1.7677459962075596e-8};
constexpr double kFalseEastingKm = 500.0;
constexpr double kSouthFalseNorthingKm = 10000.0;

// A NaN coordinate fails these comparisons and so counts as invalid.
bool validPosition(const Position& p) {
    return p.latitude >= -90.0 && p.latitude <= 90.0 && p.longitude >= -180.0 && p.longitude <= 180.0;
}

// Grows from 0 at the south pole without bound towards the north pole. Rounding at a pole can push
// the tangent across to a negative value: a large one is taken as infinity, a small one as 0, so
// the logarithm of a ratio never sees a negative number.
double mercatorTangent(double latitude) {
    const double t = std::tan(latitude / 2.0 + kPi / 4.0);
    if (t < -1.0) return std::numeric_limits<double>::infinity();
    if (t < 0.0) return 0.0;
    return t;
}

double falseNorthingKm(uint32_t grid) {
    // Bands 1 to 12 lie south of the equator; a grid word without a band (0) is treated as
    // northern.
    const uint32_t band = gridBand(grid);
    return band != 0 && band < 13 ? kSouthFalseNorthingKm : 0.0;
}

}  // namespace

double wrapAngle(double a, double period) {
    double r = a - std::floor(a / period) * period;
    // A tiny negative angle such as -1e-20 with period 360 has floor -1, and adding 360 rounds to
    // 360 itself; the cap keeps the result one step below the period.
    const double below = std::nextafter(period, 0.0);
    if (r < 0.0) r = 0.0;
    if (r > below) r = below;
    return r;
}

MercatorDifference mercatorDifference(double latitude1, double latitude2) {
    MercatorDifference d;
    d.dphi = latitude2 - latitude1;
    d.dpsi = std::log(mercatorTangent(latitude2) / mercatorTangent(latitude1));
    // Along a parallel both differences vanish and their quotient is meaningless, so its limit,
    // the cosine of the latitude, is used.
    d.q = std::fabs(d.dpsi) > 1e-11 ? d.dphi / d.dpsi : std::cos(latitude1);
    return d;
}

void RhumbMove(const RhumbParameters& move, std::span<Position> positions) {
    if (positions.empty()) throw std::invalid_argument("echo::RhumbMove - no latlon points");
    // Written as a negated range so that NaN is refused too.
    if (!(move.bearing >= 0.0 && move.bearing <= 360.0))
        throw std::invalid_argument("echo::RhumbMove - invalid bearing");
    if (!(move.range >= 0.0)) throw std::invalid_argument("echo::RhumbMove - invalid range");
    // Brings the bearing into -pi..pi: 270 degrees becomes -pi/2, whose negative sine moves the
    // position west.
    const double theta = wrapAngle(move.bearing * kDegreesToRadians + kPi, 2.0 * kPi) - kPi;
    const double delta = move.range / kEarthRadius;
    const double dphi = std::cos(theta) * delta;
    for (Position& p : positions) {
        if (!validPosition(p)) throw std::invalid_argument("echo::RhumbMove - invalid from latlon");
        const double latitude2 = p.latitude + dphi * kRadiansToDegrees;
        // A move that reaches a pole ends there with longitude 0, and the remaining distance is
        // dropped.
        if (latitude2 >= 90.0) {
            p = {90.0, 0.0};
            continue;
        }
        if (latitude2 <= -90.0) {
            p = {-90.0, 0.0};
            continue;
        }
        const MercatorDifference m =
            mercatorDifference(p.latitude * kDegreesToRadians, latitude2 * kDegreesToRadians);
        if (std::isnan(m.dpsi)) continue;
        // Leaving the south pole makes dpsi infinite and q zero; the longitude then stays as it is
        // instead of being divided by zero.
        const double dlambda = m.q == 0.0 ? 0.0 : delta * std::sin(theta) / m.q;
        p.latitude = latitude2;
        // The shift by 180 lets the wrap work on 0..360: 179 plus 2 degrees gives 361, wraps to 1
        // and comes out as -179.
        p.longitude = wrapAngle(p.longitude + dlambda * kRadiansToDegrees + 180.0, 360.0) - 180.0;
    }
}

RhumbParameters RhumbRangeAndBearing(const Position& from, const Position& to) {
    if (!validPosition(from)) throw std::invalid_argument("echo::RhumbRangeAndBearing - invalid from latlon");
    if (!validPosition(to)) throw std::invalid_argument("echo::RhumbRangeAndBearing - invalid to latlon");
    double dlambda = to.longitude - from.longitude;
    // Takes the shorter way round: from 170 to -170 the raw difference is -340, which becomes 20
    // degrees east.
    if (dlambda > 180.0) dlambda = -(360.0 - dlambda);
    else if (dlambda < -180.0) dlambda += 360.0;
    dlambda *= kDegreesToRadians;
    const MercatorDifference m =
        mercatorDifference(from.latitude * kDegreesToRadians, to.latitude * kDegreesToRadians);
    RhumbParameters result;
    // Both ends at the south pole give 0/0; range and bearing stay 0.
    if (std::isnan(m.dpsi)) return result;
    // With one end at the south pole the path is a meridian: south when the pole is the
    // destination, north when it is the start.
    if (std::isinf(m.dpsi)) {
        result.range = std::fabs(m.dphi) * kEarthRadius;
        result.bearing = m.dpsi < 0.0 ? 180.0 : 0.0;
        return result;
    }
    result.bearing = wrapAngle(std::atan2(dlambda, m.dpsi) * kRadiansToDegrees, 360.0);
    // q shrinks the longitude difference to true distance. One degree along the equator has q = 1
    // and gives about 111195 m.
    result.range = std::sqrt(m.q * m.q * dlambda * dlambda + m.dphi * m.dphi) * kEarthRadius;
    return result;
}

uint32_t UTMGridFromLatitudeLongitude(const Position& position) {
    if (!validPosition(position))
        throw std::invalid_argument("echo::UTMGridFromLatitudeLongitude - invalid latlon");
    const double lat = position.latitude;
    const double lon = position.longitude;
    uint32_t band;
    if (lat < -80.0) {
        band = lon < 0.0 ? 1 : 2;  // A, B
    } else if (lat <= 84.0) {
        // Bands are 8 degrees high from -80: latitude 56 gives index 17 and band 20, V. Latitudes
        // 80 to 84 give index 20 and are folded into X, which is 12 degrees high.
        const auto index = saturatingInt<uint32_t>((lat + 80.0) * 0.125);
        band = index < 20 ? index + 3 : kBandX;
    } else {
        band = lon < 0.0 ? 23 : 24;  // Y, Z
    }
    // A longitude no ping should carry (no number, beyond -180..180) gives the nearest zone.
    auto zone = std::clamp(saturatingInt<uint32_t>((lon + 180.0) / 6.0 + 1.0), 1u, 61u);
    // 180 is the meridian of -180: the first zone, not a 61st.
    if (zone > 60) zone = 1;
    if (band == kBandV) {
        // Zone 32 is widened westwards to start at 3 degrees, at the expense of zone 31.
        if (lon >= 0.0 && lon < 3.0) zone = 31;
        else if (lon >= 3.0 && lon < 12.0) zone = 32;
    } else if (band == kBandX) {
        // Band X has no zones 32, 34 and 36; their neighbours widen to cover 0 to 42 degrees, so
        // longitude 8 gives 31. CentralMeridian refuses the three missing zones.
        if (lon >= 0.0 && lon < 9.0) zone = 31;
        else if (lon >= 9.0 && lon < 21.0) zone = 33;
        else if (lon >= 21.0 && lon < 33.0) zone = 35;
        else if (lon >= 33.0 && lon < 42.0) zone = 37;
    }
    return gridWord(zone, band);
}

double CentralMeridian(uint32_t grid) {
    const uint32_t zone = gridZone(grid);
    // Zone 0 wraps to 255 in the cast, so one comparison refuses both 0 and anything above 60.
    if (static_cast<uint8_t>(zone - 1) >= 60) throw std::invalid_argument("echo::CentralMeridian - invalid zone");
    if (gridBand(grid) == kBandX && (zone == 32 || zone == 34 || zone == 36))
        throw std::invalid_argument("echo::CentralMeridian - invalid band");
    return static_cast<double>(zone - 1) * 6.0 - 177.0;
}

void Project(uint32_t grid, std::span<const Position> from, std::span<UtmPoint> to) {
    if (from.empty() || to.size() != from.size()) throw std::invalid_argument("echo::Project - no latlon points");
    const double meridian = CentralMeridian(grid);
    const double northingKm = falseNorthingKm(grid);
    for (size_t i = 0; i < from.size(); ++i) {
        const double phi = from[i].latitude * kDegreesToRadians;
        const double l = (from[i].longitude - meridian) * kDegreesToRadians;
        const double sinPhi = std::sin(phi);
        // Tangent of the conformal latitude, which lets the next two lines use spherical
        // transverse Mercator formulas.
        const double t = std::sinh(std::atanh(sinPhi) - kEccentricity * std::atanh(kEccentricity * sinPhi));
        const double xiP = std::atan(t / std::cos(l));
        const double etaP = std::atanh(std::sin(l) / std::sqrt(1.0 + t * t));
        double xi = xiP, eta = etaP;
        for (int j = 1; j <= 3; ++j) {
            // The terms use the uncorrected xiP and etaP, not the sums being built up.
            xi += kA[j - 1] * std::sin(2.0 * j * xiP) * std::cosh(2.0 * j * etaP);
            eta += kA[j - 1] * std::cos(2.0 * j * xiP) * std::sinh(2.0 * j * etaP);
        }
        // On the central meridian at the equator this gives easting 500000, with northing 0 in a
        // northern band and 10000000 in a southern one.
        to[i].northing = (xi * kScaledRectifyingRadiusKm + northingKm) * 1000.0;
        to[i].easting = (eta * kScaledRectifyingRadiusKm + kFalseEastingKm) * 1000.0;
    }
}

void Unproject(uint32_t grid, std::span<const UtmPoint> from, std::span<Position> to) {
    if (from.empty() || to.size() != from.size()) throw std::invalid_argument("echo::Unproject - no UTM points");
    const double meridian = CentralMeridian(grid);
    const double northingKm = falseNorthingKm(grid);
    for (size_t i = 0; i < from.size(); ++i) {
        const double xi = (from[i].northing / 1000.0 - northingKm) / kScaledRectifyingRadiusKm;
        const double eta = (from[i].easting / 1000.0 - kFalseEastingKm) / kScaledRectifyingRadiusKm;
        double xiP = xi, etaP = eta;
        for (int j = 1; j <= 3; ++j) {
            // As in Project, the corrections are evaluated at the starting xi and eta while xiP
            // and etaP change.
            xiP -= kB[j - 1] * std::sin(2.0 * j * xi) * std::cosh(2.0 * j * eta);
            etaP -= kB[j - 1] * std::cos(2.0 * j * xi) * std::sinh(2.0 * j * eta);
        }
        // Conformal latitude; the kC series below converts it to geodetic latitude.
        const double chi = std::asin(std::sin(xiP) / std::cosh(etaP));
        const double latitude = chi + kC[0] * std::sin(2.0 * chi) + kC[1] * std::sin(4.0 * chi) + kC[2] * std::sin(6.0 * chi);
        to[i].latitude = latitude * kRadiansToDegrees;
        to[i].longitude = meridian + std::atan(std::sinh(etaP) / std::cos(xiP)) * kRadiansToDegrees;
    }
}

}  // namespace qv::echo
