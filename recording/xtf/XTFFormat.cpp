/*
 * Fills the byte images of an XTF file: the header at its start, the headers of each ping record
 * and its channels, and the notes record. Values from the ping header and the survey records are
 * scaled to the stored units and put at fixed byte offsets, in areas cleared first, so a field
 * without a value reads as 0. Only the file header lives in the object, in image_; the other
 * fillers keep no state. One record needs the same n in xtfPingRecordSize, fillPingHeader and
 * fillChannelHeader, or its stored sizes disagree.
 */
#include "recording/xtf/XTFFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "common/messages/ByteFields.h"
#include "core/app/COkarn2App.h"
#include "core/clock/TimeStamp.h"

namespace qv {

namespace {

using bytes::putLe;

// The program version without its points ("43.0.1.103" -> "4301103").
std::string versionDigits() {
    std::string digits;
    for (char ch : COkarn2App::kVersionText) {
        if (ch >= '0' && ch <= '9') digits.push_back(ch);
    }
    return digits;
}

// A text into a zero-filled field of `width` bytes, cut so that a terminating zero stays.
void putText(std::span<uint8_t> to, size_t at, size_t width, std::string_view text) {
    // The width must be at least 1, because width - 1 is unsigned and would wrap at 0. Nothing
    // here checks that the field lies inside the buffer; the caller's offsets have to ensure it.
    const size_t n = std::min(text.size(), width - 1);
    std::memcpy(to.data() + at, text.data(), n);
}

// A double truncated towards zero into a 32-bit integer; out of range and not-a-number
// values give the nearest limit or 0, never undefined behaviour.
int32_t truncated(double v) {
    // Infinities leave here too and give 0, not a limit. The range tests must come before the
    // cast, since casting a double that does not fit an int32_t is undefined.
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Keeps the low 16 bits of the truncated value, so results outside 0 to 65535 wrap: 70000 gives
// 4464 and -1.5 gives 65535.
uint16_t low16(double v) { return static_cast<uint16_t>(static_cast<uint32_t>(truncated(v)) & 0xFFFFu); }

// The position words without a survey record, by coordinate units.
double scaledPosition(int32_t raw, int16_t units) {
    // Geographic words count 1/10000 of a minute, so 600000 make a degree: 31500000 gives 52.5.
    // Unlisted units pass through unscaled.
    switch (units) {
        case CoordinatesMillimetres: return raw / 1000.0;
        case CoordinatesGeographic: return raw / 600000.0;
        case CoordinatesDecimetres: return raw / 10.0;
        default: return raw;
    }
}

// The format must hold exactly one floating-point conversion. A float argument picks this overload
// by promotion; longer results are cut to 63 characters.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The format needs a single %lld, which is why callers widen serial numbers and pulse identifiers
// to long long first.
std::string formatted(const char* format, long long value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The UTC calendar time of survey seconds. A time before 1970 counts as one that does not
// convert: the survey system only sends times of its own clock, and the fields of the format
// hold UTC dates from 1970 on.
bool surveyCalendar(int32_t seconds, std::tm& t) { return seconds >= 0 && gmtimeFromSeconds(t, seconds) == 0; }

// One channel of the file header before it is written as a CHANINFO entry; the frequency is in
// kHz.
struct ChannelEntry {
    uint8_t type;
    std::string name;
    float frequency;
};

}  // namespace

uint32_t xtfSampleCount(const SonarDataHeader& ping) { return ping.fullSampleCount(); }

// The frequency words count 10 Hz, so dividing by 100 gives kHz: 4000 and 4200 give 41. A result
// of 0 tells buildFileHeader that the ping carries no frequency.
float xtfCentreFrequencyKHz(const SonarDataHeader& ping) {
    const float start = static_cast<float>(ping.fullStartFrequency());
    const float end = static_cast<float>(ping.fullEndFrequency());
    return (start / 100.0f + end / 100.0f) * 0.5f;
}

// The fixed part is the 256-byte ping header plus 64 bytes per channel, followed by two bytes per
// sample; every count other than 2 is sized as one channel. Two channels of 1000 samples need 4384
// bytes, rounded down to 4352 and raised by 64 to 4416. A size that is already a multiple of 64
// still gains a full 64.
uint32_t xtfPingRecordSize(int channels, uint32_t n) {
    const uint64_t x = channels == 2 ? 384 + 4ull * n : 320 + 2ull * n;
    return static_cast<uint32_t>(x / 64 * 64 + 64);
}

// The returned span views image_, so the next call on the same object overwrites it and it must
// not outlive the object. The variant decides the channels and the note; the ping supplies the
// sample count, units and frequency.
std::span<const uint8_t> XTFFormat::buildFileHeader(const SonarDataHeader& ping, int headerVariant,
                                                    std::string_view fileName, const XtfSystemFacts& facts) {
    const std::span<uint8_t> h(image_);
    const uint32_t samples = xtfSampleCount(ping);
    const float centre = xtfCentreFrequencyKHz(ping);
    std::string portText;
    std::string starboardText;
    if (facts.subBottomPulseId) {
        portText = starboardText = formatted("PulseID: %lld", static_cast<long long>(*facts.subBottomPulseId));
    } else {
        portText = formatted("Port  %4.0f", centre);
        starboardText = formatted("Starboard %4.0f", centre);
    }

    // Clears what an earlier header left behind, such as a second channel entry or the tail of a
    // longer file name; putText also relies on these zeros to end its texts.
    image_.fill(0);
    h[0] = kXtfFileFormat;
    h[1] = 1;  // SystemType
    std::memcpy(h.data() + 2, "Quorvane", 8);  // no terminating zero: the name fills its field
    putText(h, 10, 8, versionDigits());
    putText(h, 100, 64, fileName);
    putLe<uint16_t>(h, 164, ping.coordinateUnits == CoordinatesGeographic ? 3 : 0);  // NavUnits
    h[182] = 0xB1;  // ProjectionType
    h[183] = 0xC8;

    const long long serial = facts.serialNumber;
    const bool measured = centre != 0.0f;
    std::string note;
    std::vector<ChannelEntry> channels;
    // Sets the note and the port and starboard entries for the variants that share this pattern. A
    // ping with a frequency gives both the names and the value; otherwise the variant's fixed
    // names and nominal frequency are used. The note text is copied into a string because a
    // string_view need not end in a zero.
    auto sideScan = [&](std::string_view noteText, const char* port, const char* starboard, float frequency) {
        note = formatted(std::string(noteText).c_str(), serial);
        if (measured) {
            channels = {{XtfPortChannel, portText, centre}, {XtfStarboardChannel, starboardText, centre}};
        } else {
            channels = {{XtfPortChannel, port, frequency}, {XtfStarboardChannel, starboard, frequency}};
        }
    };
    switch (headerVariant) {
        case XtfVariantCombined: sideScan("SN: %lld  Ombrel-MPX data", "port 270", "starboard 270", 270.0f); break;
        case XtfVariantLow: sideScan("SN: %lld  Sidescan data", "port low", "starboard low", 75.0f); break;
        case XtfVariantHigh: sideScan("SN: %lld  Sidescan data", "port high", "starboard high", 410.0f); break;
        case XtfVariantVeryHigh:
            sideScan("SN: %lld  Sidescan data", "port very high", "starboard very high", 850.0f);
            break;
        case XtfVariantSubBottom:
            note = formatted("SN: %lld  SB data", serial);
            channels = {{XtfSubBottomChannel, "subbottom", measured ? centre : 0.0f}};
            break;
        // The names stay plain here and only the frequency follows the ping, with 120 kHz when it
        // gives none.
        case XtfVariantSingle: {
            note = formatted("SN: %lld  SS data", serial);
            const float frequency = measured ? centre : 120.0f;
            channels = {{XtfPortChannel, "port", frequency}, {XtfStarboardChannel, "starboard", frequency}};
            break;
        }
        default:
            break;
    }
    // An unknown variant has no channels, so the sonar name, sonar type and note stay zero as
    // well.
    if (!channels.empty()) {
        putText(h, 18, 16, "sonar.exe");  // SonarName
        putLe<uint16_t>(h, 34, 24);        // SonarType
        putText(h, 36, 64, note);
    }
    putLe<uint16_t>(h, 166, static_cast<uint16_t>(channels.size()));
    // Entries follow each other from byte 256, so the second begins at 384. Room for six ends
    // exactly at byte 1024; the variants above use at most two.
    for (size_t i = 0; i < channels.size(); ++i) {
        fillChannelInfo(channels[i].type, channels[i].name, channels[i].frequency,
                        h.subspan(kXtfChanInfoOffset + i * kXtfChanInfoSize, kXtfChanInfoSize), samples);
    }
    return image_;
}

int XTFFormat::fillChannelInfo(uint8_t channelType, std::string_view name, float frequencyKHz,
                               std::span<uint8_t> c, uint32_t sampleCount) {
    if (c.size() < kXtfChanInfoSize) return 0;
    // The first 12 bytes are left out because the lines below write every one of them.
    std::memset(c.data() + 12, 0, kXtfChanInfoSize - 12);
    const bool side = channelType != XtfSubBottomChannel;
    c[0] = channelType;
    c[1] = 0;                           // SubChannelNumber
    putLe<uint16_t>(c, 2, 1);           // CorrectionFlags: slant range
    putLe<uint16_t>(c, 4, 0);           // UniPolar
    putLe<uint16_t>(c, 6, 2);           // BytesPerSample
    putLe<uint32_t>(c, 8, sampleCount);  // formerly SamplesPerChannel
    // Fifteen characters and a zero fill the field, so "starboard very high" is stored as
    // "starboard very ".
    putText(c, 12, 16, name.substr(0, 15));
    putLe<float>(c, 28, 5.0f);  // VoltScale
    putLe<float>(c, 32, frequencyKHz);
    putLe<float>(c, 36, 0.3f);  // HorizBeamAngle
    putLe<float>(c, 40, side ? 30.0f : 0.0f);  // TiltAngle
    putLe<float>(c, 44, side ? 50.0f : 0.0f);  // BeamWidth
    return 1;
}

// Without a survey record (s null) the position, speed, course and cable fields come from the ping
// itself. With one, the survey's ship and sensor values take their place, and some auxiliary
// fields are filled that otherwise stay 0.
void XTFFormat::fillPingHeader(const SonarDataHeader& p, std::span<uint8_t, kXtfPingHeaderSize> out, int channels,
                               uint32_t n, const TarvikKQSSS* s, const XtfGeneralFacts& general) {
    const std::span<uint8_t> h(out);
    std::memset(h.data(), 0, h.size());
    putLe<uint16_t>(h, 0, kXtfMagic);
    h[2] = kXtfHeaderSonar;
    putLe<uint16_t>(h, 4, static_cast<uint16_t>(channels));
    putLe<uint32_t>(h, 10, xtfPingRecordSize(channels, n));

    int dayOfMonth = 0;
    // The call also sets dayOfMonth, so it must run before the day is stored.
    const int64_t month = monthFromDayOfYear(p.dayOfYear, p.year, dayOfMonth) & 0xFFFFFFFF;
    putLe<int16_t>(h, 14, p.year);
    h[16] = static_cast<uint8_t>(month);
    h[17] = static_cast<uint8_t>(dayOfMonth);
    h[18] = static_cast<uint8_t>(p.hour);
    h[19] = static_cast<uint8_t>(p.minute);
    h[20] = static_cast<uint8_t>(p.second);
    // Hundredths within the current second: 45296789 ms gives 4529678, and its last two digits are
    // 78.
    const auto hundredths = static_cast<uint8_t>(p.millisecondsToday / 10 % 100);
    h[21] = hundredths;
    putLe<int16_t>(h, 22, p.dayOfYear);  // JulianDay
    putLe<uint32_t>(h, 24, s ? s->eventNumber : general.markNumber);
    putLe<uint32_t>(h, 28, p.pingNumber);
    // The ping's own sound speed counts only when its validity flag is set; otherwise the setting
    // is used. Half of it is stored, 750 for 1500 m/s, as suits two-way travel times.
    const float soundSpeed = (p.validityFlags & ValidSoundSpeed) != 0 ? p.soundSpeed : general.waterSoundSpeed;
    putLe<float>(h, 32, soundSpeed * 0.5f);
    putLe<float>(h, 64, static_cast<float>(p.waterTemperature / 10.0));
    putLe<float>(h, 68, static_cast<float>(p.pressure / 1000.0));

    // The speed word holds tenths, and the low four bits of fractionBits2 add hundredths: 45 and 7
    // give 4.57.
    const double shipSpeed = p.speed / 10.0 + (p.fractionBits2 & 0xFu) / 100.0;
    const double y = scaledPosition(p.latitudeOrY, p.coordinateUnits);
    const double x = scaledPosition(p.longitudeOrX, p.coordinateUnits);
    if (s != nullptr) {
        putLe<float>(h, 88, static_cast<float>(s->shipDepth));  // AuxVal1
        // The ping time holds whole seconds, so the milliseconds come from the time of day,
        // reduced to the part within the second.
        const TimeStamp pingTime{p.pingTime, static_cast<int32_t>(p.millisecondsToday % 1000)};
        const TimeStamp fixTime{s->time, s->milliseconds};
        putLe<float>(h, 96, static_cast<float>(timeStampDiffMs(pingTime, fixTime) / 1000.0));  // AuxVal3
        putLe<float>(h, 104, static_cast<float>(p.depth / 1000.0));                               // AuxVal5
        putLe<float>(h, 108, p.soundSpeed);                                                       // AuxVal6
        putLe<float>(h, 120, static_cast<float>(s->shipSpeed));
        putLe<float>(h, 124, static_cast<float>(s->shipGyro));
        putLe<double>(h, 128, s->shipY);
        putLe<double>(h, 136, s->shipX);
        putLe<uint16_t>(h, 146, low16(s->shipDepth * 10.0));
        std::tm t{};
        // When the survey time does not convert, the fix time of the ping stands in and the
        // hundredths byte stays 0.
        if (surveyCalendar(s->time, t)) {
            h[148] = static_cast<uint8_t>(t.tm_hour);
            h[149] = static_cast<uint8_t>(t.tm_min);
            h[150] = static_cast<uint8_t>(t.tm_sec);
            h[151] = static_cast<uint8_t>(s->milliseconds / 10);
        } else {
            h[148] = static_cast<uint8_t>(p.fixHour);
            h[149] = static_cast<uint8_t>(p.fixMinute);
            h[150] = static_cast<uint8_t>(p.fixSecond);
        }
        putLe<float>(h, 152, static_cast<float>(s->sensorSpeed));
        putLe<double>(h, 160, s->sensorY);
        putLe<double>(h, 168, s->sensorX);
        putLe<uint16_t>(h, 178, low16(s->rangeToSensor * 10.0));    // RangeToFish
        putLe<uint16_t>(h, 180, low16(s->bearingToSensor * 100.0));  // BearingToFish
        putLe<uint16_t>(h, 182, low16(s->cableOut));
        putLe<float>(h, 228, static_cast<float>(s->number12));  // DOT
        // The whole part of the cable length went to offset 182 and its hundredths go here: 25.75
        // is stored as 25 and 75.
        h[249] = static_cast<uint8_t>(truncated((s->cableOut - std::floor(s->cableOut)) * 100.0));
    } else {
        putLe<float>(h, 120, static_cast<float>(shipSpeed));
        putLe<float>(h, 124, static_cast<float>(p.courseDegrees()));
        putLe<double>(h, 128, y);
        putLe<double>(h, 136, x);
        h[148] = static_cast<uint8_t>(p.fixHour);
        h[149] = static_cast<uint8_t>(p.fixMinute);
        h[150] = static_cast<uint8_t>(p.fixSecond);
        putLe<float>(h, 152, static_cast<float>(shipSpeed));
        putLe<double>(h, 160, y);
        putLe<double>(h, 168, x);
        // The ping counts cable in tenths, split the same way: 257 is stored as 25 here and 70 at
        // offset 249.
        putLe<uint16_t>(h, 182, static_cast<uint16_t>(p.cableOut / 10));
        h[249] = static_cast<uint8_t>(p.cableOut % 10 * 10);
    }
    std::memcpy(h.data() + 156, &p.kilometrePoint, sizeof p.kilometrePoint);  // KP, bit for bit
    putLe<uint16_t>(h, 176, 100);                                           // SonarStatus
    putLe<float>(h, 184, static_cast<float>(p.aftOffset / 100 + static_cast<double>(p.layback)));
    putLe<float>(h, 192, static_cast<float>(p.depth / 1000.0));
    // The altitude word is in thousandths, so 12500 gives 12.5; a negative one is written as 0 in
    // both altitude fields.
    const float altitude = p.altitude >= 0 ? static_cast<float>(p.altitude / 1000.0) : 0.0f;
    putLe<float>(h, 196, altitude);
    putLe<float>(h, 200, altitude);
    // Pitch and roll are fractions of a half turn, 32768 for 180 degrees, so 8192 gives 45. The
    // heading is in hundredths of a degree.
    putLe<float>(h, 204, static_cast<float>(p.pitch * 180.0 / 32768.0));
    putLe<float>(h, 208, static_cast<float>(p.roll * 180.0 / 32768.0));
    putLe<float>(h, 212, static_cast<float>(p.heading / 100.0));
    putLe<float>(h, 216, -p.heave);
    h[236] = static_cast<uint8_t>(p.hour);
    h[237] = static_cast<uint8_t>(p.minute);
    h[238] = static_cast<uint8_t>(p.second);
    h[239] = hundredths;
}

void XTFFormat::fillChannelHeader(const SonarDataHeader& c, std::span<uint8_t, kXtfChannelHeaderSize> out,
                                  uint16_t channelNumber, uint32_t n, float waterSoundSpeed) {
    const std::span<uint8_t> h(out);
    std::memset(h.data(), 0, h.size());
    // 64-bit products: a deep delay or a long window passes 2^32 ns (4.29 s).
    const uint64_t interval = c.sampleInterval;
    // The window uses the channel's own sample count, whereas NumSamples below stores the record's
    // n. With 20000 samples of 10000 ns it lasts 0.2 s, and at 1500 m/s the slant range is 200 ms
    // times 0.75 m, or 150 m. The start delay is not part of that range.
    const uint64_t windowNs = uint64_t{xtfSampleCount(c)} * interval;
    const uint64_t delayNs = uint64_t{c.startDepth} * interval;
    putLe<uint16_t>(h, 0, channelNumber);
    putLe<float>(h, 4, static_cast<float>(windowNs / 1e6 * (waterSoundSpeed / 2.0 / 1000.0)));  // SlantRange
    putLe<float>(h, 12, static_cast<float>(delayNs / 1e9));                                    // TimeDelay
    putLe<float>(h, 16, static_cast<float>(windowNs / 1e9));                                   // TimeDuration
    const double start = c.fullStartFrequency();
    const double end = c.fullEndFrequency();
    // Adding 0.5 before the truncation rounds to whole kHz: 4000 and 4150 give a centre of 41 and
    // a bandwidth of 2.
    putLe<uint16_t>(h, 26, low16((start + end) / 200.0 + 0.5));  // Frequency, kHz
    putLe<uint16_t>(h, 32, low16((end - start) / 100.0 + 0.5));  // BandWidth
    putLe<uint32_t>(h, 42, n);                                   // NumSamples
    putLe<int16_t>(h, 58, c.weightingFactor);                    // Weight
}

std::shared_ptr<const XtfNotesRecord> makeXtfNotesRecord(const TarvikKQNTE& note) {
    std::tm t{};
    // Checked before anything is allocated, so a note with an unusable time costs nothing and
    // callers must expect null.
    if (!surveyCalendar(note.time, t)) return nullptr;
    auto record = std::make_shared<XtfNotesRecord>();
    record->fill(0);
    const std::span<uint8_t> r(*record);
    putLe<uint16_t>(r, 0, kXtfMagic);
    r[2] = kXtfHeaderNotes;
    putLe<uint32_t>(r, 10, static_cast<uint32_t>(kXtfNotesSize));
    // The calendar structure counts years from 1900 and months from 0, while the record holds the
    // full year and months 1 to 12.
    putLe<uint16_t>(r, 14, static_cast<uint16_t>(t.tm_year + 1900));
    r[16] = static_cast<uint8_t>(t.tm_mon + 1);
    r[17] = static_cast<uint8_t>(t.tm_mday);
    r[18] = static_cast<uint8_t>(t.tm_hour);
    r[19] = static_cast<uint8_t>(t.tm_min);
    r[20] = static_cast<uint8_t>(t.tm_sec);
    // The text byte for byte, at most 199 characters: the field always ends in a zero.
    const size_t n = std::min(note.note.size(), kXtfNotesTextMax);
    // The longest text ends at byte 254 (56 + 199 = 255), so the record's last byte keeps the zero
    // from the fill.
    std::memcpy(r.data() + kXtfNotesTextOffset, note.note.data(), n);
    return record;
}

}  // namespace qv
