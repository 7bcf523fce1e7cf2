#pragma once
// A small geodesy library: rhumb-line (loxodrome) movement and range/bearing on a spherical
// earth of radius 6371000 m, UTM projection on the WGS84 ellipsoid by Krueger's series, and
// UTM zone and latitude-band lookup with the Norway and Svalbard exceptions.
//
// Everything is pure, in degrees and metres; bad input throws std::invalid_argument whose
// text names the function ("echo::RhumbMove - invalid bearing").

#include <cstdint>
#include <span>

namespace qv::echo {

inline constexpr double kEarthRadius = 6371000.0;                // m, the rhumb functions' sphere
inline constexpr double kDegreesToRadians = 0.017453292519943295;

// Latitude and longitude in degrees; valid -90..90 and -180..180, both inclusive.
struct Position {
    double latitude = 0;
    double longitude = 0;
};

// Range in metres and bearing in degrees (0..360 inclusive, clockwise from north).
struct RhumbParameters {
    double range = 0;
    double bearing = 0;
};

// Northing and easting in metres.
struct UtmPoint {
    double northing = 0;
    double easting = 0;
};

// Grid word: zone number 1..60 in bits 0-7, latitude band code in bits 8-15 (1 A, 2 B,
// 3 C .. 12 M south of the equator, 13 N .. 22 X, 23 Y, 24 Z; the letters I and O skipped).
inline constexpr uint32_t gridWord(uint32_t zone, uint32_t band) { return (zone & 0xFF) | ((band & 0xFF) << 8); }
inline constexpr uint32_t gridZone(uint32_t grid) { return grid & 0xFF; }
inline constexpr uint32_t gridBand(uint32_t grid) { return (grid >> 8) & 0xFF; }
inline constexpr uint32_t kBandV = 20, kBandX = 22;

// Moves every position along the rhumb line; throws on the first bad position, after moving
// the ones before it.
void RhumbMove(const RhumbParameters& move, std::span<Position> positions);
RhumbParameters RhumbRangeAndBearing(const Position& from, const Position& to);

// Longitude 180 (the same meridian as -180) lies in zone 1.
uint32_t UTMGridFromLatitudeLongitude(const Position& position);
double CentralMeridian(uint32_t grid);

// Positions in the zone of `grid` to UTM points and back; `from` and `to` have one size.
void Project(uint32_t grid, std::span<const Position> from, std::span<UtmPoint> to);
void Unproject(uint32_t grid, std::span<const UtmPoint> from, std::span<Position> to);

// a - floor(a / period) x period, kept in [0, period): rounding never gives the period.
double wrapAngle(double a, double period);

struct MercatorDifference {
    double dphi = 0;  // latitude 2 - latitude 1, radians
    double dpsi = 0;  // Mercator latitude difference
    double q = 0;     // dphi / dpsi, or cos(latitude 1) on (nearly) one parallel
};
// Latitudes in radians.
MercatorDifference mercatorDifference(double latitude1, double latitude2);

}  // namespace qv::echo
