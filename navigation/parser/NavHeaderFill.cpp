// Writing the merged navigation values into a ping's header.

#include "navigation/parser/NavParserState.h"

#include "common/messages/SonarDataHeader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qv::nav {

namespace {

// The header's rounding: add 0.5 and truncate toward zero.
template <typename T>
T rounded(double v) {
    // 123.456 degrees times 100 is 12345.6, which becomes 12346. The cast has no range check, so
    // the caller must pass a value that fits T.
    return static_cast<T>(v + 0.5);
}

// A grid coordinate in header units, or none when the 32-bit field cannot hold it.
std::optional<int32_t> gridWord(double metres, double scale) {
    const double v = metres * scale + 0.5;
    // Truncation toward zero makes everything strictly between min - 1 and max + 1 fit. The test
    // is written as a negated "inside" so that NaN, which fails each comparison, is refused as
    // well. A northing of 5000000 m fits in decimetres (50000000) but not in millimetres
    // (5000000000).
    if (!(v > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
          v < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0))
        return std::nullopt;
    return static_cast<int32_t>(v);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// In tenths this is 65500, just inside the 65535 that the unsigned 16-bit header field can hold.
constexpr double kMaxHeaderCableOut = 6550.0;
constexpr uint8_t kOldestVersionWithoutOwnHeading = 8;

}  // namespace

int dayOfYear(int day, int month, int year) {
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The month test also guards the table index. The day is not checked and goes into the sum as
    // given.
    if (month < 1 || month > 12 || year <= 0) return 0;
    // 1 March is 1 + 59 = 60 in 2023 and 61 in 2024, as the leap day counts only from March on.
    return day + kDaysBefore[month - 1] + (month >= 3 && isLeapYear(year) ? 1 : 0);
}

// Works on a local copy of the validity flags and stores it once at the end, so each slot is
// decided from the bits the sonar sent. The message version must already have been taken from the
// ping by parseMessage().
void NavParserState::fillPingHeader(SonarDataHeader& h, int headerKind, int channel) {
    // A ping without a time expires nothing, so values from earlier pings stay as they are.
    if (h.pingTime > 0) record_.expire(h.pingTime);

    const NavValues& v = record_.values();
    // Sonars of old message versions send no heading or pressure of their own.
    const bool oldVersion = messageVersion_ <= kOldestVersionWithoutOwnHeading;
    uint16_t flags = h.validityFlags;

    for (int n = 0; n < kNavSlotCount; ++n) {
        const NavSlot slot = static_cast<NavSlot>(n);
        // Slot n owns bit n of the header's flags, so the order of NavSlot is tied to the header
        // layout and the slots must fit in 16 bits.
        const uint16_t mask = static_cast<uint16_t>(1u << n);
        const bool valid = record_.isValid(slot);
        // reset() sets the message version to 0, so pings count as old until a SonarDataMessage
        // has been parsed.
        const bool forced = oldVersion && (slot == NavSlot::Heading || slot == NavSlot::Pressure);
        // A slot is normally filled only when the record has a value and the sonar set no bit. A
        // forced slot is handled even if its bit is set, so the record replaces what the header
        // held.
        if (!forced && !(valid && !(flags & mask))) continue;

        flags &= static_cast<uint16_t>(~mask);
        // Reached only for forced slots: the header's value is zeroed along with its bit, so no
        // unflagged heading or pressure stays behind.
        if (!valid) {
            if (slot == NavSlot::Heading) h.heading = 0;
            if (slot == NavSlot::Pressure) h.pressure = 0;
            continue;
        }
        // Set in advance for the cases below; those that cannot deliver their value must clear the
        // bit again.
        if (slot != NavSlot::TimeFix) flags |= mask;

        switch (slot) {
        case NavSlot::Position:
            if (v.positionKind == PositionKind::Grid) {
                const double scale = v.gridUnits == kGridUnitsMillimetres ? 1000.0 : 10.0;
                const auto x = gridWord(v.easting, scale);
                const auto y = gridWord(v.northing, scale);
                if (!x || !y) {
                    // The header cannot carry this position: leave it out.
                    flags &= static_cast<uint16_t>(~mask);
                    h.coordinateUnits = CoordinatesNone;
                    h.longitudeOrX = 0;
                    h.latitudeOrY = 0;
                    // Leaves the switch, so positionMilliseconds is not written for a dropped
                    // position.
                    break;
                }
                h.coordinateUnits = static_cast<int16_t>(v.gridUnits);
                h.longitudeOrX = *x;
                h.latitudeOrY = *y;
            } else {
                // Geographic values are already in header units and are copied unscaled. Only this
                // branch writes the fix time and date; a grid position leaves those fields alone.
                h.longitudeOrX = v.longitude;
                h.latitudeOrY = v.latitude;
                h.coordinateUnits = CoordinatesGeographic;
                h.fixHour = v.fixHour;
                h.fixMinute = v.fixMinute;
                h.fixSecond = v.fixSecond;
                h.fixDayOfYear = static_cast<int16_t>(dayOfYear(v.fixDay, v.fixMonth, v.fixYear));
                h.fixYear = v.fixYear;
            }
            h.positionMilliseconds = static_cast<uint16_t>(v.positionMilliseconds);
            break;
        case NavSlot::Course:
            h.storeCourse(v.course);
            break;
        case NavSlot::Speed:
            h.storeSpeed(v.speed);
            break;
        case NavSlot::Heading:
            h.heading = rounded<uint16_t>(v.heading * 100.0);
            break;
        case NavSlot::Pressure:
            h.pressure = rounded<int32_t>(v.pressure * 1000.0);
            break;
        case NavSlot::Attitude:
            // A half turn maps to 32767, so 10 degrees gives 1820.39 and is stored as 1820.
            h.pitch = rounded<int16_t>(v.pitch * 32767.0 / 180.0);
            h.roll = rounded<int16_t>(v.roll * 32767.0 / 180.0);
            h.attitudeMilliseconds = static_cast<uint16_t>(v.attitudeMilliseconds);
            break;
        case NavSlot::Altitude:
            h.altitude = rounded<int32_t>(v.altitude * 1000.0);
            h.reserved232 = 0;
            break;
        case NavSlot::Heave:
            h.heave = v.heave;
            break;
        case NavSlot::WaterTemperature:
            h.waterTemperature = rounded<int16_t>(v.waterTemperature * 10.0);
            break;
        case NavSlot::Depth:
            h.depth = rounded<int32_t>(v.depth * 1000.0);
            break;
        case NavSlot::Event:
            // Each header kind and channel receives an annotation once.
            if (!record_.claimAnnotation(headerKind, channel)) {
                flags &= static_cast<uint16_t>(~mask);
                h.setFullMarkNumber(0);
                std::memset(h.annotation, 0, sizeof h.annotation);
                break;
            }
            h.setFullMarkNumber(static_cast<uint32_t>(v.markNumber));
            std::memcpy(h.annotation, v.annotation.data(), sizeof h.annotation);
            // The copy fills the whole field, so the last byte is overwritten to guarantee a
            // terminated string.
            h.annotation[sizeof h.annotation - 1] = '\0';
            break;
        case NavSlot::CableOut:
            // NaN fails both comparisons and takes the else branch with the negative and too large
            // lengths.
            if (v.cableOut >= 0.0f && v.cableOut <= kMaxHeaderCableOut) {
                h.cableOut = rounded<uint16_t>(v.cableOut * 10.0);
            } else {
                flags &= static_cast<uint16_t>(~mask);
                h.cableOut = 0;
            }
            break;
        case NavSlot::KilometrePoint:
            h.kilometrePoint = v.kilometrePoint;
            break;
        case NavSlot::SoundSpeed:
            h.soundSpeed = v.soundSpeed;
            break;
        case NavSlot::Unused13:
        case NavSlot::TimeFix:
            break;
        }
    }
    h.validityFlags = flags;
}

}  // namespace qv::nav
