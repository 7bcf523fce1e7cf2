#pragma once
// The 240-byte header at the start of every SonarDataMessage body (one channel of one
// ping); the samples follow it directly. It is a wire and file format: the struct is laid
// out exactly as the bytes (natural alignment puts every field at its offset; the static
// asserts in the .cpp pin them), little-endian, so it can be copied in and out of a body or
// used in place through sonarDataHeader().
//
// Several values do not fit their 16-bit fields and keep extra bits elsewhere (highBits,
// fractionBits, fractionBits2). Read and write those only through the accessors below.
// Bytes no one interprets are kept in unusedNN arrays and carried unchanged.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

class SonarMessage;

// Bits of SonarDataHeader::validityFlags: bit n set = navigation slot n is present.
enum DataHeaderValidity : uint16_t {
    ValidPosition = 1u << 0,  // position words, units, fix time
    ValidCourse = 1u << 1,
    ValidSpeed = 1u << 2,
    ValidHeading = 1u << 3,
    ValidPressure = 1u << 4,
    ValidAttitude = 1u << 5,  // pitch, roll, attitudeMilliseconds
    ValidAltitude = 1u << 6,
    ValidHeave = 1u << 7,
    ValidWaterTemperature = 1u << 8,
    ValidDepth = 1u << 9,
    ValidAnnotation = 1u << 10,  // annotation text and mark number
    ValidCableOut = 1u << 11,
    ValidKilometrePoint = 1u << 12,
    ValidSlot13 = 1u << 13,     // no field; mirrors a slot that no input sets
    ValidSoundSpeed = 1u << 14,
    ValidHeaveSamples = 1u << 15,  // set by the sonar only
};

// SonarDataHeader::coordinateUnits.
enum CoordinateUnits : int16_t {
    CoordinatesNone = 0,
    CoordinatesMillimetres = 1,  // easting and northing in mm
    CoordinatesGeographic = 2,   // longitude, latitude in minutes of arc x 10000 (600000 per degree)
    CoordinatesDecimetres = 3,   // easting and northing in dm
};

inline constexpr uint32_t kMax20BitValue = 0xFFFFF;
// Mark numbers from here up are written as 1.
inline constexpr uint32_t kMarkNumberWrapLimit = 1'048'500;
inline constexpr uint32_t kMaxPulseLengthUs = 65535u * 1000u + 999u;
inline constexpr double kAttitudeUnitsPerDegree = 32767.0 / 180.0;  // writers
inline constexpr double kDegreesPerAttitudeUnit = 180.0 / 32768.0;  // readers

// Bytes per sample for a sample format code (the low byte of dataFormat), or 0 for a code
// whose layout is not known (5 among them: its layout is not settled).
uint32_t bytesPerSample(uint16_t dataFormat);

struct SonarDataHeader {
    int32_t pingTime;             // 0   whole seconds since 1970 UTC
    uint32_t startDepth;          // 4   start of the sample window, in samples
    uint32_t pingNumber;          // 8
    uint32_t traceChannel;        // 12  channel of the trace in its subsystem (0 port, 1 starboard)
    uint16_t highBits;            // 16  bits 16-19 of start/end frequency, sample count, mark number
    uint16_t fractionBits;        // 18  low byte: 1/256 ns of sampleInterval; high byte: course hundredths
    uint16_t fractionBits2;       // 20  bits 0-3 speed hundredths digit; 4-13 pulse length microseconds
    uint8_t unused22[6];          // 22
    int16_t idCode;               // 28  data identifier
    uint16_t validityFlags;       // 30  DataHeaderValidity bits
    uint8_t unused32[2];          // 32
    uint16_t dataFormat;          // 34  low byte sample format; high byte compression code (0 = plain)
    int16_t aftOffset;            // 36  towfish aft of the tow point, cm
    uint8_t unused38[2];          // 38
    uint16_t attitudeMilliseconds;  // 40
    uint16_t positionMilliseconds;  // 42
    float kilometrePoint;         // 44
    float heave;                  // 48  metres
    uint8_t unused52[24];         // 52
    float acrossTrackOffset;      // 76  across-track offset of the sensor, metres
    int32_t longitudeOrX;         // 80  unit by coordinateUnits
    int32_t latitudeOrY;          // 84
    int16_t coordinateUnits;      // 88  CoordinateUnits
    char annotation[24];          // 90  NUL-terminated text
    uint16_t sampleCount;         // 114 low 16 bits of the sample count
    uint32_t sampleInterval;      // 116 ns (fraction in fractionBits)
    uint16_t adcGain;             // 120
    int16_t hundredthsValue;      // 122 a setting in hundredths (transmit level)
    uint8_t unused124[2];         // 124
    uint16_t startFrequency;      // 126 low 16 bits, units of 10 Hz
    uint16_t endFrequency;        // 128 low 16 bits, units of 10 Hz
    uint16_t sweepLength;         // 130 pulse length, whole ms
    int32_t pressure;             // 132 1/1000 psi
    int32_t depth;                // 136 mm
    int16_t sampleRate;           // 140 Hz, truncated
    uint16_t groupId;             // 142 shared by the element messages of one side of a ping
    int32_t altitude;             // 144 mm
    float soundSpeed;             // 148 m/s
    float centreFrequency;        // 152 Hz
    int16_t year;                 // 156
    int16_t dayOfYear;            // 158 1..366
    int16_t hour;                 // 160
    int16_t minute;               // 162
    int16_t second;               // 164
    int16_t reserved166;          // 166
    int16_t weightingFactor;      // 168 sample value = stored value x 2^-N
    uint8_t pulseInfoLow;         // 170 pings in a multi-ping cycle, 1..4
    uint8_t pulseInfoHigh;        // 171 index of this ping in the cycle
    uint16_t heading;             // 172 1/100 degree
    int16_t pitch;                // 174 180/32768 degree per unit
    int16_t roll;                 // 176 180/32768 degree per unit
    uint8_t unused178[2];         // 178
    int16_t heaveSamples;         // 180
    uint8_t unused182[2];         // 182
    uint16_t markNumber;          // 184 low 16 bits of the mark number
    int16_t fixHour;              // 186
    int16_t fixMinute;            // 188
    int16_t fixSecond;            // 190
    int16_t course;               // 192 whole degrees (hundredths in fractionBits)
    int16_t speed;                // 194 1/10 knot (hundredths digit in fractionBits2)
    int16_t fixDayOfYear;         // 196
    int16_t fixYear;              // 198
    uint32_t millisecondsToday;   // 200
    int16_t maxSampleValue;       // 204
    int16_t reflectionTenths;     // 206 a value in tenths that the reflection message reports
    uint8_t unused208[18];        // 208
    int16_t waterTemperature;     // 226 1/10 degree Celsius
    float layback;                // 228 metres
    int32_t reserved232;          // 232 bottom sample index; the navigation merge zeroes it with altitude
    uint16_t cableOut;            // 236 dm
    uint8_t unused238[2];         // 238

    // Copy in from / out to raw bytes; false (nothing done) when fewer than 240 bytes.
    bool readFrom(std::span<const uint8_t> bytes);
    bool writeTo(std::span<uint8_t> bytes) const;

    // 20-bit values split between a 16-bit field and four bits of highBits. The setters
    // refuse (return false, change nothing) a value above kMax20BitValue.
    uint32_t fullSampleCount() const;
    bool setFullSampleCount(uint32_t count);
    uint32_t fullStartFrequency() const;  // units of 10 Hz
    bool setFullStartFrequency(uint32_t tensOfHz);
    uint32_t fullEndFrequency() const;    // units of 10 Hz
    bool setFullEndFrequency(uint32_t tensOfHz);
    uint32_t fullMarkNumber() const;
    // Mark numbers of kMarkNumberWrapLimit or more are written as 1.
    void setFullMarkNumber(uint32_t mark);

    // Sample interval with its 1/256 ns fraction. The setter clamps to what fits.
    double sampleIntervalNs() const;
    void setSampleIntervalNs(double ns);

    // Transmit pulse length: whole ms in sweepLength, the rest in bits 4-13 of fractionBits2.
    uint32_t pulseLengthUs() const;
    bool setPulseLengthUs(uint32_t us);  // false above kMaxPulseLengthUs

    // Course over ground with its hundredths; the setter takes the course into 0..360.
    // Course and speed are kept to the nearest unit of their last digit: a float course of
    // 122.7 holds 122.6999..., which must not be recorded as 122.69.
    double courseDegrees() const;
    void setCourseDegrees(double degrees);
    // The course as given (0..360 from the navigation input), to the nearest hundredth.
    void storeCourse(double degrees);
    // Speed over ground with its hundredths digit; the setter clamps to 0..3276.7 knots.
    double speedKnots() const;
    void setSpeedKnots(double knots);
    // The speed as given, to the nearest hundredth of a knot; a negative one keeps its sign
    // in the tenths and the size of its hundredths digit. Not a finite number: 0.
    void storeSpeed(double knots);

    // Pitch and roll; setters clamp to -180..180 degrees.
    double pitchDegrees() const;
    void setPitchDegrees(double degrees);
    double rollDegrees() const;
    void setRollDegrees(double degrees);

    // Position words converted by coordinateUnits: metres for 1 and 3, degrees for 2, the
    // raw number for any other value.
    double decodedX() const;
    double decodedY() const;

    // Annotation text up to its NUL, never past the 24-byte field.
    std::string_view annotationText() const;
    // Stores at most 23 characters and always a terminating NUL.
    void setAnnotationText(std::string_view text);

    uint32_t sampleFormat() const { return dataFormat & 0xFFu; }
    // Bytes of samples this header announces, or 0 when the format is unknown.
    uint64_t sampleDataBytes() const;
};

int16_t encodeAttitudeDegrees(double degrees);
double decodeAttitudeDegrees(int16_t units);

// The header at the start of a data message's body, used in place; null when the body is
// shorter than 240 bytes.
SonarDataHeader* sonarDataHeader(SonarMessage& message);
const SonarDataHeader* sonarDataHeader(const SonarMessage& message);

}  // namespace qv
