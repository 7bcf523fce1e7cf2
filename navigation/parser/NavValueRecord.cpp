/*
 * Decides which of several competing inputs may set each value slot, and keeps the values that
 * pass. An update method first calls offer, which ranks the source and stamps the slot, then
 * checks the range, stores the value and sets the slot's validity bit. The source and its age are
 * thus settled before the value is judged, and a value out of range leaves the former one and its
 * validity as they were. expire must be called with the current time for quiet slots to lose their
 * validity. The annotation has a table of its own, so that an event's text goes once into each
 * header kind and channel.
 */
#include "navigation/parser/NavValueRecord.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace qv::nav {

namespace {

using namespace typeid_;

// Builds a mask with bit n set for input kind n, so {EVT, EMA} gives bits 19 and 20. Ids must lie
// in 0..63 to fit the 64-bit word, and the table below is indexed by the NavSlot number, so its
// rows must keep the order of that enum.
constexpr uint64_t ids(std::initializer_list<int32_t> list) {
    uint64_t m = 0;
    for (int32_t id : list) m |= uint64_t{1} << id;
    return m;
}

// Which input kinds supply each slot.
constexpr std::array<uint64_t, kNavSlotCount> kSuppliers = {
    ids({GLL, GGA, GGK, GXY, GGU, RMC, RMA, RKC, PixsePositi, BathyPosition}),      // position
    ids({VTG, RMC, RMA, OSD}),                                                      // course
    ids({VTG, RMC, RMA, OSD, RKC, PixseSpeed, BathyAltitude, BathyPosition}),       // speed
    ids({Attitude2020, BathyAttitude, BathyAltitude, BathyPosition, HDG, OSD, HDT, RKC}),
    ids({Pressure2060, BathyEnvironment}),                                          // pressure
    ids({Attitude2020, BathyAttitude, RKC, PixseAtitud}),                           // attitude
    ids({Altimeter2070, BathyAltitude, DBT, RKC, PixsePositi, PixseLogdvl}),        // altitude
    ids({Attitude2020, BathyAttitude}),                                             // heave
    ids({Pressure2060, BathyEnvironment, MTW, RKC}),                                // water temp.
    ids({Pressure2060, BathyEnvironment, DPT, RKC, PixsePositi, PixseDepin}),       // depth
    ids({EVT, EMA}),                                                                // event
    ids({CableOut}),                                                                // cable out
    ids({KilometrePoint}),                                                          // KP
    0,                                                                              // unused
    ids({Pressure2060, BathyEnvironment, RKC, PixseLogdvl}),                        // sound speed
    ids({GLL, GGA, GGK, ZDA, GXY, GGU, RMC, RKC, PixseTime}),                       // time fix
};

// A NaN is never in range.
bool inRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

}  // namespace

// All bits set means that no annotation is waiting, so claimAnnotation refuses every header until
// the first event clears the table.
NavValueRecord::NavValueRecord() { values_.annotationWritten.fill(~uint32_t{0}); }

bool NavValueRecord::supplies(NavSlot slot, int32_t typeId) {
    const int s = static_cast<int>(slot);
    // The bounds come first because shifting a 64-bit value by 64 or more, or by a negative count,
    // is undefined.
    if (s < 0 || s >= kNavSlotCount || typeId < 0 || typeId >= 64) return false;
    return (kSuppliers[static_cast<size_t>(s)] >> typeId) & 1u;
}

bool NavValueRecord::acceptSource(const NavSourceDescriptor& d, NavSlot slot) {
    NavSlotState& st = slotState(slot);
    const NavSourceDescriptor& c = st.source;
    // Type id decides first, then source class, where higher wins in both, and last the channel,
    // where the lower number wins. An equal descriptor does not rank below, so a source can always
    // renew itself.
    const bool ranksBelow =
        d.typeId < c.typeId || (d.typeId == c.typeId && d.sourceClass < c.sourceClass) ||
        (d.typeId == c.typeId && d.sourceClass == c.sourceClass && d.channel > c.channel);
    // 64-bit arithmetic keeps the window from overflowing when the seconds are near the limits of
    // int32_t.
    const int64_t last = st.lastAccepted;
    const bool currentFresh =
        last >= int64_t{d.seconds} - 5 && last <= int64_t{d.seconds} + 2;
    // With GGA (37) accepted at second 1000, a GLL (36) at 1005 is refused, as 1000 >= 1000 still
    // counts as fresh. At 1006 the limit is 1001, GGA counts as quiet and GLL takes the slot. A
    // descriptor more than 2 s older than the last accepted one also finds it not fresh, so a
    // clock set back does not lock the slot.
    if (ranksBelow && currentFresh) return false;
    st.source = d;
    st.lastAccepted = d.seconds;
    ++st.acceptCount;
    return true;
}

bool NavValueRecord::offer(const NavSourceDescriptor& d, NavSlot slot) {
    // acceptSource runs first and has side effects: a descriptor whose kind does not supply the
    // slot still becomes its source and renews its age, and only its value is dropped.
    return acceptSource(d, slot) && supplies(slot, d.typeId);
}

void NavValueRecord::updatePositionGeographic(const NavSourceDescriptor& d, double longitudeUnits,
                                              double latitudeUnits, std::optional<FixTime> time,
                                              FixDate date) {
    if (!offer(d, NavSlot::Position)) return;
    // The limits are 90 and 180 degrees in minutes x 10000: 90 * 60 * 10000 = 54000000. They also
    // ensure that the casts to int32_t below cannot overflow.
    if (!inRange(latitudeUnits, -54000000.0, 54000000.0) ||
        !inRange(longitudeUnits, -108000000.0, 108000000.0))
        return;
    values_.positionKind = PositionKind::Geographic;
    values_.longitude = static_cast<int32_t>(longitudeUnits);
    values_.latitude = static_cast<int32_t>(latitudeUnits);
    // Without a time the previous fix time stays, whereas the date below is overwritten in any
    // case, with zeros when the source has none.
    if (time) {
        values_.fixHour = static_cast<int16_t>(time->hour);
        values_.fixMinute = static_cast<int16_t>(time->minute);
        values_.fixSecond = static_cast<int16_t>(time->second);
    }
    values_.fixMonth = static_cast<int16_t>(date.month);
    values_.fixDay = static_cast<int16_t>(date.day);
    values_.fixYear = static_cast<int16_t>(date.year);
    values_.positionMilliseconds = d.milliseconds;
    setValid(NavSlot::Position);
}

void NavValueRecord::updatePositionGrid(const NavSourceDescriptor& d, double easting,
                                        double northing, int unitsCode) {
    if (!offer(d, NavSlot::Position)) return;
    // No fixed range for grid positions, but a value must at least be a number.
    if (!inRange(easting, -1e300, 1e300) || !inRange(northing, -1e300, 1e300)) return;
    values_.positionKind = PositionKind::Grid;
    values_.easting = easting;
    values_.northing = northing;
    // The coordinates remain in metres; the code only tells the header writer which units to use.
    values_.gridUnits = unitsCode;
    values_.positionMilliseconds = d.milliseconds;
    setValid(NavSlot::Position);
}

void NavValueRecord::updateCourseAndSpeed(const NavSourceDescriptor& d,
                                          std::optional<float> course,
                                          std::optional<float> knots) {
    // An absent course ends the test before offer is called, so a sentence without one neither
    // takes the slot nor renews its age.
    if (course && offer(d, NavSlot::Course) && inRange(*course, 0, 360)) {
        values_.course = *course;
        setValid(NavSlot::Course);
    }
    if (knots) updateSpeed(d, *knots);
}

void NavValueRecord::updateSpeed(const NavSourceDescriptor& d, float knots) {
    if (offer(d, NavSlot::Speed) && inRange(knots, 0, 30)) {
        values_.speed = knots;
        setValid(NavSlot::Speed);
    }
}

void NavValueRecord::updateHeading(const NavSourceDescriptor& d, float degrees) {
    if (offer(d, NavSlot::Heading) && inRange(degrees, 0, 360)) {
        values_.heading = degrees;
        setValid(NavSlot::Heading);
    }
}

void NavValueRecord::updatePressure(const NavSourceDescriptor& d, float psi) {
    if (offer(d, NavSlot::Pressure) && inRange(psi, 0, 15752)) {
        values_.pressure = psi;
        setValid(NavSlot::Pressure);
    }
}

void NavValueRecord::updatePitchRoll(const NavSourceDescriptor& d, float pitch, float roll) {
    if (offer(d, NavSlot::Attitude) && inRange(pitch, -180, 180) && inRange(roll, -180, 180)) {
        values_.pitch = pitch;
        values_.roll = roll;
        values_.attitudeMilliseconds = d.milliseconds;
        setValid(NavSlot::Attitude);
    }
}

void NavValueRecord::updateAltitude(const NavSourceDescriptor& d, float metres) {
    if (offer(d, NavSlot::Altitude) && inRange(metres, 0, 11000)) {
        values_.altitude = metres;
        setValid(NavSlot::Altitude);
    }
}

void NavValueRecord::updateHeave(const NavSourceDescriptor& d, float metres) {
    if (offer(d, NavSlot::Heave) && inRange(metres, -30, 30)) {
        values_.heave = metres;
        setValid(NavSlot::Heave);
    }
}

void NavValueRecord::updateWaterTemperature(const NavSourceDescriptor& d, float celsius) {
    if (offer(d, NavSlot::WaterTemperature) && inRange(celsius, -25, 100)) {
        values_.waterTemperature = celsius;
        setValid(NavSlot::WaterTemperature);
    }
}

void NavValueRecord::updateDepth(const NavSourceDescriptor& d, float metres) {
    if (offer(d, NavSlot::Depth) && inRange(metres, 0, 11000)) {
        values_.depth = metres;
        setValid(NavSlot::Depth);
    }
}

void NavValueRecord::updateEvent(const NavSourceDescriptor& d, int32_t number,
                                 std::string_view annotation) {
    if (!offer(d, NavSlot::Event)) return;
    // The EVT branch ignores `number` and counts on from the stored mark: 1048498 becomes 1048499,
    // and the next event gives 1. The sum is made in 64 bits so that it cannot overflow.
    if (d.typeId == typeid_::EVT) {
        const int64_t next = int64_t{values_.markNumber} + 1;
        values_.markNumber = next >= kMarkNumberLimit ? 1 : static_cast<int32_t>(next);
    } else {
        setMarkNumber(number);
    }
    // Clearing the whole buffer first removes the rest of a longer earlier text and leaves the
    // closing NUL, as at most 39 characters are copied.
    values_.annotation.fill('\0');
    const size_t n = std::min(annotation.size(), values_.annotation.size() - 1);
    std::memcpy(values_.annotation.data(), annotation.data(), n);
    // Makes the new text claimable once more by every header kind and channel.
    values_.annotationWritten.fill(0);
    setValid(NavSlot::Event);
}

void NavValueRecord::updateCableOut(const NavSourceDescriptor& d, float metres) {
    // No range here: a header that cannot carry the value leaves it out.
    if (offer(d, NavSlot::CableOut)) {
        values_.cableOut = metres;
        setValid(NavSlot::CableOut);
    }
}

void NavValueRecord::updateKilometrePoint(const NavSourceDescriptor& d, float kp) {
    if (offer(d, NavSlot::KilometrePoint)) {
        values_.kilometrePoint = kp;
        setValid(NavSlot::KilometrePoint);
    }
}

void NavValueRecord::updateSoundSpeed(const NavSourceDescriptor& d, float metresPerSecond) {
    if (offer(d, NavSlot::SoundSpeed) && inRange(metresPerSecond, 1400, 1700)) {
        values_.soundSpeed = metresPerSecond;
        setValid(NavSlot::SoundSpeed);
    }
}

void NavValueRecord::updateTimeFix(const NavSourceDescriptor& d) {
    if (offer(d, NavSlot::TimeFix)) setValid(NavSlot::TimeFix);
}

bool NavValueRecord::claimAnnotation(int headerKind, int channel) {
    // Outside the table the answer is false, which also keeps the shift below 32.
    if (headerKind < 0 || headerKind >= kAnnotationTableWords || channel < 0 || channel >= 32)
        return false;
    uint32_t& word = values_.annotationWritten[static_cast<size_t>(headerKind)];
    const uint32_t bit = 1u << channel;
    // The first call for a kind and channel sets the bit and returns true, and later ones return
    // false until the next event. A caller that gets true must therefore write the text, or it is
    // lost for that header.
    if (word & bit) return false;
    word |= bit;
    return true;
}

void NavValueRecord::setMarkNumber(int32_t value) {
    // Values from the limit on become 1, as they do when EVT counts up.
    values_.markNumber = value >= kMarkNumberLimit ? 1 : value;
}

void NavValueRecord::expire(int32_t now) {
    for (int s = 0; s < kNavSlotCount; ++s) {
        NavSlotState& st = slots_[static_cast<size_t>(s)];
        // A negative time-out exempts the slot, so its value stays valid however old it is.
        if (st.timeout < 0) continue;
        const int64_t t = st.timeout == 0 ? 10 : st.timeout;
        const int64_t last = st.lastAccepted;
        // The window is open to both sides and includes its ends: with 10 s and now = 1000, times
        // 990 to 1010 are kept and 989 or 1011 expire. The upper side catches values stamped in
        // the future, such as after the clock was set back.
        if (last < int64_t{now} - t || last > int64_t{now} + t) {
            // The source stays recorded, but with its time at 0 it no longer counts as fresh for
            // present-day seconds, so a lower-ranking input can take over.
            st.lastAccepted = 0;
            clearValid(static_cast<NavSlot>(s));
            // An expired event must not reach a header any more, so its text is marked as written
            // everywhere.
            if (s == static_cast<int>(NavSlot::Event)) values_.annotationWritten.fill(~uint32_t{0});
        }
    }
}

// Takes effect at the next expire; validity and age are not touched here.
void NavValueRecord::setTimeout(NavSlot slot, int16_t seconds) { slotState(slot).timeout = seconds; }

void NavValueRecord::setAllTimeouts(int16_t seconds) {
    for (NavSlotState& st : slots_) st.timeout = seconds;
}

}  // namespace qv::nav
