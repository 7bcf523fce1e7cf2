/*
 * Computes the position of a target's marked point and the distances and heights measured on it.
 * computeTargetGeometry depends on its order: the slant range feeds the ground range, which
 * acrossTrack reads back from the record, and the coordinates come last. measureDistance and
 * shadowHeight only read the target, and use the main ping's sample spacing for both ends.
 */
#include "targets/geometry/TargetGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "targets/geometry/PingFields.h"

namespace qv::glimmark {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMetresPerMinute = 1852.0;
constexpr double kMinutesUnitsPerDegree = 600000.0;  // minutes of arc x 10000
constexpr double kAttitudeDegreesPerUnit = 0.0054931640625;  // 180/32768
constexpr double kKnotMetresPerMs = 0.0005144;

// 36000000 units are 60 degrees, so they give pi / 3.
double radiansOfMinutesUnits(double v) {
    return v * kPi / (180.0 * kMinutesUnitsPerDegree);
}

// sqrt(r^2 - a^2), 0 where the altitude is not below the range.
double overAltitude(double r, double a) {
    return std::sqrt(std::max(0.0, r * r - a * a));
}

double viewAltitudeOf(const target& t, const PingRecord& main) {
    // A confirmed altitude is already in metres and wins over the ping's own, which is divided by
    // 1000.
    if (t.record.bottomConfirmed) return t.record.confirmedAltitude;
    return main.data.altitude / 1000.0;
}

double headingRadians(const PingRecord& main, const GeometrySettings& s, float headingOffset) {
    // Source 1 takes the course as it is; otherwise the heading is divided by 100 and loses its
    // fraction, so 12345 becomes 123 before the offset is added.
    const int h = s.headingSource == 1 ? main.data.course : main.data.heading / 100;
    return (h + static_cast<double>(headingOffset)) * kPi / 180.0;
}

struct Displacement {
    double dE = 0;
    double dN = 0;
};

// Displacement of the target from the sonar across track.
Displacement acrossTrack(const target& t, const PingRecord& main, const GeometrySettings& s,
                         double H, double viewAltitude) {
    if (isSubBottom(t)) return {};
    const auto& o = t.record.navOffsets;
    const double g = t.record.groundRange;
    const bool port = portByChannel(main);
    // A towed sonar looks square to the heading: heading 0 and a ground range of 40 m put a port
    // target at dE -40, dN 0.
    if (s.hullMount != 1) {
        const double B = port ? H - kPi / 2 : H + kPi / 2;
        return {std::sin(B) * g, std::cos(B) * g};
    }
    const double d = o[DepthOffset];
    const double P = (main.data.pitch * kAttitudeDegreesPerUnit + o[PitchOffset]) * kPi / 180.0;
    const double R = (main.data.roll * kAttitudeDegreesPerUnit + o[RollOffset]) * kPi / 180.0;
    const double b = std::sin(P) * (d + viewAltitude);
    if (port) {
        const double a = std::sin(R) * d + g;
        return {-(std::cos(H) * a + std::sin(H) * b), std::sin(H) * a + std::cos(H) * b};
    }
    const double a = g - std::sin(R) * d;
    return {std::cos(H) * a + std::sin(H) * b, -(std::sin(H) * a + std::cos(H) * b)};
}

}  // namespace

std::optional<double> computeTargetGeometry(target& t, const GeometrySettings& settings) {
    const PingRecord* main = t.mainPing();
    if (!main) return std::nullopt;
    TargetRecord& r = t.record;
    const auto& o = r.navOffsets;
    const double m = metresPerSample(*main, r.soundSpeed);

    if (!isSubBottom(t)) {
        // The centre sample counts from the ping's start sample, so both are added: start 100 and
        // centre 900 at 0.05 m give 50 m.
        r.slantRange = (static_cast<double>(startSample(*main)) + r.centreSample) * m;
    }
    const double viewAltitude = viewAltitudeOf(t, *main);
    const double H = headingRadians(*main, settings, o[HeadingOffset]);

    // The sonar's place relative to the navigation reference.
    const float dist = static_cast<float>(
        std::sqrt(double(o[AftOffset]) * o[AftOffset] + double(o[StarboardOffset]) * o[StarboardOffset]));
    // Angle of the offset measured from straight aft: at heading 0 an aft offset of 10 m alone
    // puts the sonar 10 m south.
    const float ang = static_cast<float>(std::atan2(double(o[StarboardOffset]), double(o[AftOffset])));
    const double dE0 = -std::sin(H - ang) * dist;
    const double dN0 = -std::cos(H - ang) * dist;

    if (!isSubBottom(t)) {
        const double a = viewAltitude;
        const double s = r.slantRange;
        // Without an altitude, or with a range under a thousandth of it, the slant range stands as
        // ground range. Otherwise 50 m over 30 m gives 40 m, and a range no longer than the
        // altitude gives 0.
        if (a <= 0 || s <= a / 1000) {
            r.groundRange = s;
        } else {
            r.groundRange = s > a ? std::sqrt(s * s - a * a) : 0.0;
        }
    }
    const Displacement d = acrossTrack(t, *main, settings, H, viewAltitude);

    const int units = static_cast<uint16_t>(main->data.coordinateUnits);
    if (units == CoordinatesGeographic) {
        // 10000 units are one minute, or 1852 m of latitude, so 18.52 m north adds 100 units.
        const double sonarLat = o[LatOffset] * kMinutesUnitsPerDegree + main->data.latitudeOrY +
                                (dN0 / kMetresPerMinute) * 10000;
        const double c = std::cos(radiansOfMinutesUnits(sonarLat));
        double sonarLon = o[LonOffset] * kMinutesUnitsPerDegree + main->data.longitudeOrX;
        // Meridians converge, so an easting is divided by the cosine of the latitude: at 60
        // degrees it counts double.
        if (c != 0) sonarLon += ((dE0 / c) / kMetresPerMinute) * 10000;
        r.targetY = (d.dN / kMetresPerMinute) * 10000 + sonarLat;
        // At a pole no easting converts to longitude: the sonar's longitude stands.
        const double ct = std::cos(radiansOfMinutesUnits(r.targetY));
        r.targetX = sonarLon + (ct != 0 ? ((d.dE / ct) / kMetresPerMinute) * 10000 : 0.0);
    } else {
        double navE = 0;
        double navN = 0;
        if (units == CoordinatesMillimetres || units == CoordinatesDecimetres) {
            const double per = units == CoordinatesMillimetres ? 1000.0 : 10.0;
            navE = main->data.longitudeOrX / per;
            navN = main->data.latitudeOrY / per;
        }
        r.targetX = navE + o[XOffset] + dE0 + d.dE;
        r.targetY = navN + o[YOffset] + dN0 + d.dN;
    }
    return viewAltitude;
}

double measureDistance(const target& t, int32_t ping1, int32_t ping2, int32_t sample1,
                       int32_t sample2, double* across, double* along) {
    double x = -1;
    double y = -1;
    if (ping1 > 0 && ping2 > 0 && sample1 >= 0 && sample2 >= 0) {
        const PingRecord* main = t.mainPing();
        const double m = main ? metresPerSample(*main, t.record.soundSpeed) : 0.0;
        double r1 = sample1 * m;
        double r2 = sample2 * m;
        const double a = t.record.confirmedAltitude;
        // Ground ranges are used only when both ends lie beyond the altitude; otherwise the slant
        // ranges are subtracted as they are. Ranges 50 and 34 over 30 become 40 and 16, so x is
        // 24.
        if (a < r1 && a < r2) {
            r1 = overAltitude(r1, a);
            r2 = overAltitude(r2, a);
        }
        x = std::fabs(r1 - r2);
        y = 0;
        const int s1 = lastSlotOf(t, ping1);
        const int s2 = lastSlotOf(t, ping2);
        // When either ping is not found, the along-track part stays 0, not -1.
        if (ping1 != ping2 && s1 >= 0 && s2 >= 0 && main) {
            const PingRecord& later = *pingAt(t, ping1 > ping2 ? s1 : s2);
            const PingRecord& earlier = *pingAt(t, ping1 > ping2 ? s2 : s1);
            const uint32_t ms = pingTime(later) - pingTime(earlier);
            // Speed is in tenths of a knot: 40 over 1000 ms gives about 2.06 m.
            y = static_cast<float>((main->data.speed / 10.0) * ms * kKnotMetresPerMs);
        }
    }
    if (across) *across = x;
    if (along) *along = y;
    return std::sqrt(x * x + y * y);
}

ShadowHeight shadowHeight(const target& t, int32_t sample1, int32_t sample2, double altitude) {
    const double m = t.mainPing() ? metresPerSample(*t.mainPing(), t.record.soundSpeed) : 0.0;
    const double r1 = sample1 * m;
    const double r2 = sample2 * m;
    ShadowHeight out;
    if (r1 <= altitude || r2 <= altitude) return out;
    const double g1 = overAltitude(r1, altitude);
    const double g2 = overAltitude(r2, altitude);
    const double nearEnd = std::min(g1, g2);
    const double farEnd = std::max(g1, g2);
    out.shadowRange = nearEnd;
    out.shadowLength = farEnd - nearEnd;
    // Similar triangles: the ray over the object's top meets the bottom at the far end. Ground
    // ranges 16 and 40 under an altitude of 30 give a shadow of 24 and a height of 30 x 24 / 40 =
    // 18.
    out.height = farEnd > 0 ? altitude * out.shadowLength / farEnd : 0.0;
    return out;
}

}  // namespace qv::glimmark
