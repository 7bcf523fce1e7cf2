/*
 * Reads and writes the 240-byte header in front of sonar samples and converts its packed fields to
 * whole values. Several values are wider or finer than their main word, and the surplus bits live
 * in three shared words: highBits, fractionBits and fractionBits2. Each setter therefore rewrites
 * only its own bits of a shared word and keeps its neighbours', so setters can be called in any
 * order. The header can be copied out of and into raw bytes, or used in place inside a message's
 * body.
 */
#include "common/messages/SonarDataHeader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <limits>
#include <type_traits>

#include "common/messages/SonarMessage.h"

namespace qv {

// The struct is copied to and from message bytes as a whole, so its memory layout is the wire
// format. These checks stop the build if a field is moved, resized or padded differently.
static_assert(sizeof(SonarDataHeader) == 240);
static_assert(std::is_trivially_copyable_v<SonarDataHeader>);
static_assert(offsetof(SonarDataHeader, pingTime) == 0);
static_assert(offsetof(SonarDataHeader, startDepth) == 4);
static_assert(offsetof(SonarDataHeader, pingNumber) == 8);
static_assert(offsetof(SonarDataHeader, traceChannel) == 12);
static_assert(offsetof(SonarDataHeader, highBits) == 16);
static_assert(offsetof(SonarDataHeader, fractionBits) == 18);
static_assert(offsetof(SonarDataHeader, fractionBits2) == 20);
static_assert(offsetof(SonarDataHeader, idCode) == 28);
static_assert(offsetof(SonarDataHeader, validityFlags) == 30);
static_assert(offsetof(SonarDataHeader, dataFormat) == 34);
static_assert(offsetof(SonarDataHeader, aftOffset) == 36);
static_assert(offsetof(SonarDataHeader, attitudeMilliseconds) == 40);
static_assert(offsetof(SonarDataHeader, positionMilliseconds) == 42);
static_assert(offsetof(SonarDataHeader, kilometrePoint) == 44);
static_assert(offsetof(SonarDataHeader, heave) == 48);
static_assert(offsetof(SonarDataHeader, acrossTrackOffset) == 76);
static_assert(offsetof(SonarDataHeader, longitudeOrX) == 80);
static_assert(offsetof(SonarDataHeader, latitudeOrY) == 84);
static_assert(offsetof(SonarDataHeader, coordinateUnits) == 88);
static_assert(offsetof(SonarDataHeader, annotation) == 90);
static_assert(offsetof(SonarDataHeader, sampleCount) == 114);
static_assert(offsetof(SonarDataHeader, sampleInterval) == 116);
static_assert(offsetof(SonarDataHeader, adcGain) == 120);
static_assert(offsetof(SonarDataHeader, hundredthsValue) == 122);
static_assert(offsetof(SonarDataHeader, startFrequency) == 126);
static_assert(offsetof(SonarDataHeader, endFrequency) == 128);
static_assert(offsetof(SonarDataHeader, sweepLength) == 130);
static_assert(offsetof(SonarDataHeader, pressure) == 132);
static_assert(offsetof(SonarDataHeader, depth) == 136);
static_assert(offsetof(SonarDataHeader, sampleRate) == 140);
static_assert(offsetof(SonarDataHeader, groupId) == 142);
static_assert(offsetof(SonarDataHeader, altitude) == 144);
static_assert(offsetof(SonarDataHeader, soundSpeed) == 148);
static_assert(offsetof(SonarDataHeader, centreFrequency) == 152);
static_assert(offsetof(SonarDataHeader, year) == 156);
static_assert(offsetof(SonarDataHeader, dayOfYear) == 158);
static_assert(offsetof(SonarDataHeader, hour) == 160);
static_assert(offsetof(SonarDataHeader, minute) == 162);
static_assert(offsetof(SonarDataHeader, second) == 164);
static_assert(offsetof(SonarDataHeader, reserved166) == 166);
static_assert(offsetof(SonarDataHeader, weightingFactor) == 168);
static_assert(offsetof(SonarDataHeader, pulseInfoLow) == 170);
static_assert(offsetof(SonarDataHeader, pulseInfoHigh) == 171);
static_assert(offsetof(SonarDataHeader, heading) == 172);
static_assert(offsetof(SonarDataHeader, pitch) == 174);
static_assert(offsetof(SonarDataHeader, roll) == 176);
static_assert(offsetof(SonarDataHeader, heaveSamples) == 180);
static_assert(offsetof(SonarDataHeader, markNumber) == 184);
static_assert(offsetof(SonarDataHeader, fixHour) == 186);
static_assert(offsetof(SonarDataHeader, fixMinute) == 188);
static_assert(offsetof(SonarDataHeader, fixSecond) == 190);
static_assert(offsetof(SonarDataHeader, course) == 192);
static_assert(offsetof(SonarDataHeader, speed) == 194);
static_assert(offsetof(SonarDataHeader, fixDayOfYear) == 196);
static_assert(offsetof(SonarDataHeader, fixYear) == 198);
static_assert(offsetof(SonarDataHeader, millisecondsToday) == 200);
static_assert(offsetof(SonarDataHeader, maxSampleValue) == 204);
static_assert(offsetof(SonarDataHeader, reflectionTenths) == 206);
static_assert(offsetof(SonarDataHeader, waterTemperature) == 226);
static_assert(offsetof(SonarDataHeader, layback) == 228);
static_assert(offsetof(SonarDataHeader, reserved232) == 232);
static_assert(offsetof(SonarDataHeader, cableOut) == 236);
// Float fields travel as their raw bits, so the platform's float must be the 32-bit IEEE format.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);

namespace {

// Nibble positions of the extension bits in highBits.
constexpr int kStartFrequencyShift = 0;
// The four shifts split highBits into separate nibbles, so none of the 20-bit values can overwrite
// another's extension.
constexpr int kEndFrequencyShift = 4;
constexpr int kSampleCountShift = 8;
constexpr int kMarkNumberShift = 12;

// Puts the nibble above the low word as bits 16 to 19. A low word of 34464 with a nibble of 1
// gives 34464 + 65536 = 100000.
uint32_t join20(uint16_t low, uint16_t highBits, int shift) {
    return low + 65536u * ((highBits >> shift) & 0xFu);
}

// Replaces (never ORs into) the nibble, so a header that already carried a value is not
// left with a mix of old and new bits.
void split20(uint32_t value, uint16_t& low, uint16_t& highBits, int shift) {
    // The reverse of join20: 100000 is stored as 34464 here and 1 in the nibble. Bits above the
    // twentieth are dropped silently, so callers have to limit the value first.
    low = static_cast<uint16_t>(value & 0xFFFFu);
    const auto mask = static_cast<uint16_t>(0xFu << shift);
    highBits = static_cast<uint16_t>((highBits & ~mask) | (((value >> 16) & 0xFu) << shift));
}

// Bits 4 to 13 of fractionBits2, which hold the microseconds of the pulse length. The speed digit
// sits below them in bits 0 to 3.
constexpr uint16_t kPulseFractionMask = 0x3FFu << 4;

// Geographic positions are stored in 1/600000 degree, so 30000000 decodes to 50 degrees. The
// metric units come out in metres, and an unknown unit returns the raw number unscaled.
double decodePosition(int32_t raw, int16_t units) {
    switch (units) {
        case CoordinatesMillimetres: return raw / 1000.0;
        case CoordinatesGeographic: return raw / 600000.0;
        case CoordinatesDecimetres: return raw / 10.0;
        default: return raw;
    }
}

}  // namespace

// Only the low byte selects the format; the high byte is ignored. An unknown format gives 0, which
// callers must test before dividing by the result.
uint32_t bytesPerSample(uint16_t dataFormat) {
    switch (dataFormat & 0xFFu) {
        case 0: case 2: case 3: case 4: return 2;
        case 1: case 9: return 4;  // in-phase and quadrature 16-bit integers
        case 6: return 4;          // one 32-bit integer
        case 7: return 8;          // in-phase and quadrature 32-bit floats
        case 8: return 4;          // one 32-bit float
        case 10: return 4;         // one 32-bit value
        default: return 0;
    }
}

// Bytes beyond the header are ignored, so a whole message body can be passed. With too few bytes
// the header keeps its former contents.
bool SonarDataHeader::readFrom(std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof(SonarDataHeader)) return false;
    std::memcpy(this, bytes.data(), sizeof(SonarDataHeader));
    return true;
}

bool SonarDataHeader::writeTo(std::span<uint8_t> bytes) const {
    if (bytes.size() < sizeof(SonarDataHeader)) return false;
    std::memcpy(bytes.data(), this, sizeof(SonarDataHeader));
    return true;
}

uint32_t SonarDataHeader::fullSampleCount() const {
    return join20(sampleCount, highBits, kSampleCountShift);
}

// A count that does not fit is refused with the header unchanged, because split20 would otherwise
// store a truncated one. The two frequency setters work the same way.
bool SonarDataHeader::setFullSampleCount(uint32_t count) {
    if (count > kMax20BitValue) return false;
    split20(count, sampleCount, highBits, kSampleCountShift);
    return true;
}

uint32_t SonarDataHeader::fullStartFrequency() const {
    return join20(startFrequency, highBits, kStartFrequencyShift);
}

bool SonarDataHeader::setFullStartFrequency(uint32_t tensOfHz) {
    if (tensOfHz > kMax20BitValue) return false;
    split20(tensOfHz, startFrequency, highBits, kStartFrequencyShift);
    return true;
}

uint32_t SonarDataHeader::fullEndFrequency() const {
    return join20(endFrequency, highBits, kEndFrequencyShift);
}

bool SonarDataHeader::setFullEndFrequency(uint32_t tensOfHz) {
    if (tensOfHz > kMax20BitValue) return false;
    split20(tensOfHz, endFrequency, highBits, kEndFrequencyShift);
    return true;
}

uint32_t SonarDataHeader::fullMarkNumber() const {
    return join20(markNumber, highBits, kMarkNumberShift);
}

void SonarDataHeader::setFullMarkNumber(uint32_t mark) {
    // Unlike the other 20-bit setters, this one never refuses: a mark at or past the limit
    // restarts at 1, not 0.
    if (mark >= kMarkNumberWrapLimit) mark = 1;
    split20(mark, markNumber, highBits, kMarkNumberShift);
}

double SonarDataHeader::sampleIntervalNs() const {
    // The low byte of fractionBits counts 1/256 ns, so 20833 with a fraction of 64 means 20833.25
    // ns.
    return sampleInterval + (fractionBits & 0xFFu) / 256.0;
}

// Zero, negative and non-finite intervals are stored as 0, and those too large are held at the
// highest storable value.
void SonarDataHeader::setSampleIntervalNs(double ns) {
    constexpr double kMaxWhole = 4294967295.0;
    uint32_t whole = 0;
    uint32_t fraction = 0;
    if (std::isfinite(ns) && ns > 0) {
        // Must come before the cast below, since converting a double beyond the range of uint32_t
        // is undefined.
        if (ns >= kMaxWhole + 255.0 / 256.0) {
            whole = UINT32_MAX;
            fraction = 255;
        } else {
            const double floorNs = std::floor(ns);
            whole = static_cast<uint32_t>(floorNs);
            fraction = static_cast<uint32_t>(std::lround((ns - floorNs) * 256.0));
            // Rounding can fill the fraction: 0.999 ns gives 255.7, rounded to 256, which doesn't
            // fit the byte and is carried into the whole nanoseconds.
            if (fraction == 256) {
                if (whole == UINT32_MAX) {
                    fraction = 255;
                } else {
                    ++whole;
                    fraction = 0;
                }
            }
        }
    }
    sampleInterval = whole;
    // The high byte holds the hundredths of the course and is kept.
    fractionBits = static_cast<uint16_t>((fractionBits & 0xFF00u) | fraction);
}

uint32_t SonarDataHeader::pulseLengthUs() const {
    // Whole milliseconds are in sweepLength and the remaining microseconds in fractionBits2, so
    // 12345 us is stored as 12 and 345.
    return sweepLength * 1000u + ((fractionBits2 >> 4) & 1023u);
}

bool SonarDataHeader::setPulseLengthUs(uint32_t us) {
    if (us > kMaxPulseLengthUs) return false;
    sweepLength = static_cast<uint16_t>(us / 1000u);
    fractionBits2 = static_cast<uint16_t>((fractionBits2 & ~kPulseFractionMask) | ((us % 1000u) << 4));
    return true;
}

double SonarDataHeader::courseDegrees() const {
    return course + (fractionBits >> 8) / 100.0;
}

namespace {

// Hundredths of the value, to the nearest, within what the header's words hold.
long hundredthsOf(double value, double largest) {
    // lround has no defined result for NaN or infinity, so these become 0 first.
    if (!std::isfinite(value)) return 0;
    return std::lround(std::clamp(value, -largest, largest) * 100.0);
}

}  // namespace

// Brings any finite heading into 0 up to 360 before storing it. fmod keeps the sign of its input,
// so -10 stays -10 and needs the added turn to become 350. A non-finite course is stored as 0.
void SonarDataHeader::setCourseDegrees(double degrees) {
    double c = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
    if (c < 0) c += 360.0;
    // 359.996 rounds to 360.00, which is north again.
    if (hundredthsOf(c, 360.0) >= 36000) c = 0.0;
    storeCourse(c);
}

// Stores without wrapping to a full circle. Rounding to hundredths happens before the split, so a
// carry reaches the whole degrees: 5.999 becomes 600 and is stored as 6 and 0, not 5 and 100.
void SonarDataHeader::storeCourse(double degrees) {
    const long total = hundredthsOf(degrees, 32767.0);
    course = static_cast<int16_t>(total / 100);
    const auto hundredths = static_cast<uint16_t>(std::labs(total % 100));
    fractionBits = static_cast<uint16_t>((fractionBits & 0x00FFu) | (hundredths << 8));
}

double SonarDataHeader::speedKnots() const {
    return speed / 10.0 + (fractionBits2 & 0xFu) / 100.0;
}

// Negative and non-finite speeds become 0. The upper end, 3276.7, is the largest number of tenths
// a signed 16-bit word holds.
void SonarDataHeader::setSpeedKnots(double knots) {
    storeSpeed(std::isfinite(knots) ? std::clamp(knots, 0.0, 3276.7) : 0.0);
}

// 4.57 knots is 457 hundredths, stored as 45 tenths in speed and the digit 7 in the low nibble.
// The mask keeps the pulse length bits above it.
void SonarDataHeader::storeSpeed(double knots) {
    const long total = hundredthsOf(knots, 3276.7);
    speed = static_cast<int16_t>(total / 10);
    const auto digit = static_cast<uint16_t>(std::labs(total % 10));
    fractionBits2 = static_cast<uint16_t>((fractionBits2 & ~0xFu) | digit);
}

int16_t encodeAttitudeDegrees(double degrees) {
    // A missing angle given as NaN is stored as 0, so it reads back as level and can't be told
    // from a measured zero.
    if (!std::isfinite(degrees)) return 0;
    const double d = std::clamp(degrees, -180.0, 180.0);
    return static_cast<int16_t>(d * kAttitudeUnitsPerDegree + 0.5);
}

double decodeAttitudeDegrees(int16_t units) { return units * kDegreesPerAttitudeUnit; }

double SonarDataHeader::pitchDegrees() const { return decodeAttitudeDegrees(pitch); }
void SonarDataHeader::setPitchDegrees(double degrees) { pitch = encodeAttitudeDegrees(degrees); }
double SonarDataHeader::rollDegrees() const { return decodeAttitudeDegrees(roll); }
void SonarDataHeader::setRollDegrees(double degrees) { roll = encodeAttitudeDegrees(degrees); }

// The unit of the result depends on coordinateUnits, so callers must look at that field before
// treating it as degrees or metres.
double SonarDataHeader::decodedX() const { return decodePosition(longitudeOrX, coordinateUnits); }
double SonarDataHeader::decodedY() const { return decodePosition(latitudeOrY, coordinateUnits); }

// The view points into this header, so it must not outlive it or be kept across a change of the
// annotation. Text that fills the field without a terminator is returned at full length.
std::string_view SonarDataHeader::annotationText() const {
    const auto* end = static_cast<const char*>(std::memchr(annotation, 0, sizeof(annotation)));
    return {annotation, end ? static_cast<std::size_t>(end - annotation) : sizeof(annotation)};
}

// Longer text is cut so that a terminating zero always remains. The field is cleared before the
// copy, so text must not be a view of this same annotation.
void SonarDataHeader::setAnnotationText(std::string_view text) {
    std::memset(annotation, 0, sizeof(annotation));
    std::memcpy(annotation, text.data(), std::min(text.size(), sizeof(annotation) - 1));
}

// The size the header claims, not what the body holds; compare the two before reading samples. An
// unknown format gives 0.
uint64_t SonarDataHeader::sampleDataBytes() const {
    return uint64_t{fullSampleCount()} * bytesPerSample(dataFormat);
}

// Returns a pointer into the message's own body, so changes through it alter the message, and it
// is valid only while that body stays in place. Only the size is checked: the caller must know
// that the type carries this header.
SonarDataHeader* sonarDataHeader(SonarMessage& message) {
    if (message.bodySize() < sizeof(SonarDataHeader)) return nullptr;
    return std::launder(reinterpret_cast<SonarDataHeader*>(message.body().data()));
}

const SonarDataHeader* sonarDataHeader(const SonarMessage& message) {
    if (message.bodySize() < sizeof(SonarDataHeader)) return nullptr;
    return std::launder(reinterpret_cast<const SonarDataHeader*>(message.body().data()));
}

}  // namespace qv
