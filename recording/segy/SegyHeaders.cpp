/*
 * Fills caller-supplied buffers with the text, binary and trace headers of a SEG-Y file, taking
 * the values from one ping and the chosen options. Each builder first blanks or zeroes its area,
 * then writes fields at zero-based offsets, so whatever it does not write has a defined value even
 * in a reused buffer. SegyTraceWriter::encode calls the text and binary builders when a file
 * header is owed, and the trace builder for each trace it adds. No state is kept between calls:
 * sequence numbers, sample totals and decimation come from the caller and must agree with the
 * samples written.
 */
#include "recording/segy/SegyHeaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/messages/ByteFields.h"

namespace qv {

namespace {

// clang-format off
constexpr std::array<uint8_t, 256> kEbcdic = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xAD, 0xE0, 0xBD, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xFF,
    0x41, 0xAA, 0x4A, 0xB1, 0x9F, 0xB2, 0x6A, 0xB5, 0xBB, 0xB4, 0x9A, 0x8A, 0xB0, 0xCA, 0xAF, 0xBC,
    0x90, 0x8F, 0xEA, 0xFA, 0xBE, 0xA0, 0xB6, 0xB3, 0x9D, 0xDA, 0x9B, 0x8B, 0xB7, 0xB8, 0xB9, 0xAB,
    0x64, 0x65, 0x62, 0x66, 0x63, 0x67, 0x9E, 0x68, 0x74, 0x71, 0x72, 0x73, 0x78, 0x75, 0x76, 0x77,
    0xAC, 0x69, 0xED, 0xEE, 0xEB, 0xEF, 0xEC, 0xBF, 0x80, 0xFD, 0xFE, 0xFB, 0xFC, 0xBA, 0xAE, 0x59,
    0x44, 0x45, 0x42, 0x46, 0x43, 0x47, 0x9C, 0x48, 0x54, 0x51, 0x52, 0x53, 0x58, 0x55, 0x56, 0x57,
    0x8C, 0x49, 0xCD, 0xCE, 0xCB, 0xCF, 0xCC, 0xE1, 0x70, 0xDD, 0xDE, 0xDB, 0xDC, 0x8D, 0x8E, 0xDF,
};

// Index is the card number minus one. Only the entry at index 2 is a printf format; the others are
// copied as they stand. Text beyond 80 characters would be cut, and shorter text leaves the blanks
// already in the buffer.
constexpr const char* kCards[kSegyCards] = {
    "C 1 CLIENT:                       COMPANY:                      CREW NO:",
    "C 2 LINE:           AREA:                       MAP ID:",
    "C 3 FILE NO:          DAY: %3d              YEAR: %4d OBSERVER:",
    "C 4 INSTRUMENT: MFG: Pelworth  MODEL: SB        SERIAL NO:",
    "C 5 DATA TRACES/RECORD        AUXILIARY TRACES/RECORD         CDF FOLD:",
    "C 6 SAMPLE INTERVAL:        SAMPLES/TRACE:      BITS/IN:    BYTES SAMPLE: 4",
    "C 7 RECORDING FORMAT:       FORMAT THIS FILE:       MEASUREMENT SYSTEM:",
    "C 8 SAMPLE CODE: FLOATING POINT                                 CORRELATED:",
    "C 9 GAIN  TYPE: FIXED",
    "C10 FILTERS:",
    "C11 SOURCE: TYPE:           NUMBER/POINT:       POINT/INTERVAL:",
    "C12     PATTERN:                           LENGTH:       WIDTH:",
    "C13 SWEEP: START:    HZ END:     HZ  LENGTH:     MS  CHANNEL NO:    TYPE:",
    "C14 TAPER: START LENGTH:     MS  END LENGTH:       MS  TYPE:",
    "C15 SPREAD: OFFSET:       MAX DISTANCE:       GROUP INTERVAL:",
    "C16 GEOPHONES: PER GROUP:    SPACING:    FREQUENCY:    MFG:         MODEL:",
    "C17     PATTERN:                           LENGTH:       WIDTH:",
    "C18 TRACES SORTED BY: TIME",
    "C19 AMPLITUDE RECOVERY: NONE",
    "C20 MAP PROJECTION:                     ZONE ID:      COORDINATE UNITS:",
    "C21 PROCESSING:", "C22 PROCESSING:",
    "C23", "C24", "C25", "C26", "C27", "C28", "C29", "C30", "C31", "C32", "C33", "C34", "C35", "C36", "C37",
    "C38 QUORVANE SUB-BOTTOM DATA",
    "C39 SEG Y REV1",
    "C40 END TEXTUAL HEADER",
};
// clang-format on

// A double truncated towards zero, kept within 32 bits.
int32_t truncated(double v) {
    // Casting NaN, infinity or an out-of-range double to int32_t is undefined in C++, so
    // non-finite values become 0 and the rest are clamped before the cast.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A position in both forms: integers with the SEG-Y scalar, where a negative scalar is a divisor,
// and doubles already in the final unit for the revision 2 extension. positionOf fills it by
// position in brace lists, so the field order matters.
struct Position {
    int32_t x = 0, y = 0;
    int16_t scalar = 0;
    int16_t units = 0;
    double extX = 0, extY = 0;
};

Position positionOf(const SonarDataHeader& p, bool latLonDegrees) {
    Position r;
    const double x = p.longitudeOrX;
    const double y = p.latitudeOrY;
    switch (p.coordinateUnits) {
        case CoordinatesMillimetres:
            // Units code 1 is length. 1234567 mm is stored unchanged with scalar -1000, and as
            // 1234.567 m in the double.
            r = {p.longitudeOrX, p.latitudeOrY, -1000, 1, x / 1000.0, y / 1000.0};
            break;
        case CoordinatesDecimetres:
            r = {p.longitudeOrX, p.latitudeOrY, -10, 1, x / 10.0, y / 10.0};
            break;
        case CoordinatesGeographic:
            if (latLonDegrees) {
                // The raw value is in ten-thousandths of a minute of arc: 600000 is 60 minutes,
                // stored as 10000 with scalar -10000, which is 1.0 degree. The double keeps the
                // fraction that truncation drops from the integer.
                r = {truncated(x / 60.0), truncated(y / 60.0), -10000, 3, x / 60.0 / 10000.0, y / 60.0 / 10000.0};
            } else {
                // The same 600000 becomes 360000 hundredths of a second, which scalar -100 turns
                // into 3600 seconds of arc.
                r = {truncated(x * 0.6), truncated(y * 0.6), -100, 2, x * 0.6 / 100.0, y * 0.6 / 100.0};
            }
            break;
        // For other units all fields stay zero, the units code included, so no position is
        // claimed.
        default:
            break;
    }
    return r;
}

// Sample interval in microseconds, with the low byte of fractionBits as 256ths of a nanosecond:
// 20000 ns and a fraction of 128 give 20.0005.
double intervalUs(const SonarDataHeader& p) { return (p.sampleInterval + (p.fractionBits & 0xFF) / 256.0) / 1000.0; }

// Drops the upper bits rather than saturating: 70000 becomes 4464. Revision 2 headers also carry
// the sample total in a 32-bit field.
uint16_t low16(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFFu); }

}  // namespace

const std::array<uint8_t, 256>& asciiToEbcdicTable() { return kEbcdic; }

void asciiToEbcdic(const uint8_t* source, uint8_t* destination, size_t count) {
    // A byte index cannot leave the 256-entry table, and each byte is read before it is
    // overwritten, which is what permits conversion in place.
    for (size_t i = 0; i < count; ++i) destination[i] = kEbcdic[source[i]];
}

int16_t segyDelayMs(const SonarDataHeader& p, uint32_t decimation) {
    // 64-bit: a delay beyond 4.29 s overflows 32 bits.
    const uint64_t start = decimation > 1 ? p.startDepth - p.startDepth % decimation : p.startDepth;
    // Rounds to the nearest millisecond. With startDepth 1003, decimation 4 and 25700 ns, the
    // start drops to 1000, and 25.7 ms gives 26. SegyTraceWriter::geometry pads or drops samples
    // from the same product and rounding, so change both together.
    const uint64_t ms = (start * p.sampleInterval + 500'000) / 1'000'000;
    return static_cast<int16_t>(std::min<uint64_t>(ms, std::numeric_limits<int16_t>::max()));
}

void buildSegyTextHeader(const SonarDataHeader& ping, const SegyOptions& options,
                         std::span<uint8_t, kSegyTextHeaderSize> out) {
    // These blanks are the padding of every card, since the copy below leaves out the string
    // terminator.
    std::memset(out.data(), ' ', out.size());
    for (int card = 0; card < kSegyCards; ++card) {
        char text[kSegyCardSize + 1];
        const char* line = kCards[card];
        if (card == 2) {
            std::snprintf(text, sizeof text, line, ping.dayOfYear, ping.year);
            line = text;
        } else if (card == 37 && options.heaveCorrected) {
            line = "C38 QUORVANE SUB-BOTTOM DATA: HEAVE CORRECTED";
        } else if (card == 38 && options.revision == 2) {
            line = "C39 SEG Y REV2";
        }
        std::memcpy(out.data() + card * kSegyCardSize, line, std::min(std::strlen(line), kSegyCardSize));
    }
    // Conversion comes last so that it covers the padding too. Under revision 2 the text stays
    // ASCII even if ebcdic is set.
    if (options.revision == 1 && options.ebcdic) asciiToEbcdic(out.data(), out.data(), out.size());
}

void buildSegyBinaryHeader(const SonarDataHeader& p, const SegyOptions& o, uint32_t total, uint32_t decimation,
                           std::span<uint8_t, kSegyBinaryHeaderSize> out) {
    using bytes::put;
    const std::span<uint8_t> b(out);
    const std::endian e = o.order();
    std::memset(b.data(), 0, b.size());
    // The product is formed in 64 bits because a long interval times the decimation could overflow
    // 32, then cut to whole microseconds: 25600 ns times 2 gives 51.
    const uint32_t interval = static_cast<uint32_t>(uint64_t{p.sampleInterval} * decimation / 1000);
    put<int32_t>(b, 4, 1, e);  // line
    put<int32_t>(b, 8, 1, e);  // reel
    put<int16_t>(b, 12, o.threeTraces ? 3 : 1, e);
    put<uint16_t>(b, 16, low16(interval), e);
    put<uint16_t>(b, 18, low16(interval), e);
    put<uint16_t>(b, 20, low16(total), e);
    put<uint16_t>(b, 22, low16(total), e);
    put<int16_t>(b, 24, static_cast<int16_t>(o.formatCode), e);
    put<int16_t>(b, 26, 1, e);  // ensemble fold
    put<int16_t>(b, 28, 1, e);  // sorting
    put<int16_t>(b, 30, 1, e);  // vertical sum
    put<uint16_t>(b, 32, low16(p.fullStartFrequency() * 10), e);
    put<uint16_t>(b, 34, low16(p.fullEndFrequency() * 10), e);
    put<uint16_t>(b, 36, p.sweepLength, e);
    put<int16_t>(b, 38, 1, e);  // sweep type
    put<int16_t>(b, 54, 1, e);  // metres
    // Revision 2 repeats the sample count and interval in wider fields, where the count is not cut
    // to 16 bits and the interval keeps its fraction.
    if (o.revision >= 2) {
        put<uint32_t>(b, 68, total, e);
        put<double>(b, 72, intervalUs(p) * decimation, e);
        put<double>(b, 80, intervalUs(p) * decimation, e);
        put<uint32_t>(b, 88, total, e);
        put<int32_t>(b, 306, 1, e);  // one extended trace header
        put<int16_t>(b, 310, 4, e);  // UTC
    }
    // The byte-order constant tells a reader the order; a big-endian revision-1 file is the
    // standard's default and leaves the field unassigned.
    if (o.revision >= 2 || o.littleEndian) put<uint32_t>(b, 96, kSegyByteOrderConstant, e);
    // The revision is stored as two single bytes, major then minor, so the file's byte order does
    // not affect it.
    b[300] = static_cast<uint8_t>(o.revision >= 2 ? 2 : 1);
    b[301] = 0;
}

void buildSegyTraceHeader(const SonarDataHeader& p, const SegyOptions& o, uint32_t sequence, uint32_t traceNumber,
                          uint32_t total, uint32_t decimation, std::span<uint8_t> out) {
    using bytes::put;
    const size_t size = segyTraceHeaderBytes(o);
    // A buffer that is too small is left untouched and nothing is reported. A larger one is
    // accepted, and only its first 240 or 480 bytes are written.
    if (out.size() < size) return;
    const std::span<uint8_t> t = out.first(size);
    const std::endian e = o.order();
    std::memset(t.data(), 0, t.size());
    const Position pos = positionOf(p, o.latLonDegrees);
    // One number serves as the sequence within the line and within the file; encode restarts it at
    // 1 with each new file header.
    put<uint32_t>(t, 0, sequence, e);
    put<uint32_t>(t, 4, sequence, e);
    put<uint32_t>(t, 8, p.pingNumber, e);
    put<uint32_t>(t, 12, traceNumber, e);
    put<int16_t>(t, 28, 1, e);  // seismic data
    put<int16_t>(t, 30, 1, e);
    put<int16_t>(t, 32, 1, e);
    put<int16_t>(t, 34, 1, e);  // production
    put<int32_t>(t, 44, p.altitude, e);
    put<int32_t>(t, 48, p.depth, e);
    // Scalar for the altitude and depth above: 2500 mm divided by 1000 reads as 2.5 m.
    put<int16_t>(t, 68, -1000, e);
    put<int16_t>(t, 70, pos.scalar, e);
    // Source and receiver group get the same coordinates, here and in the extension.
    put<int32_t>(t, 72, pos.x, e);
    put<int32_t>(t, 76, pos.y, e);
    put<int32_t>(t, 80, pos.x, e);
    put<int32_t>(t, 84, pos.y, e);
    put<int16_t>(t, 88, pos.units, e);
    put<int16_t>(t, 108, segyDelayMs(p, decimation), e);
    put<uint16_t>(t, 114, low16(total), e);
    // Rounded to the nearest microsecond, as geometry rounds the interval it uses to align the
    // first sample with the delay.
    put<uint16_t>(t, 116, low16(static_cast<uint32_t>((uint64_t{p.sampleInterval} * decimation + 500) / 1000)), e);
    put<int16_t>(t, 118, 1, e);  // gain type
    put<int16_t>(t, 120, 1, e);  // gain constant
    put<int16_t>(t, 124, 1, e);  // correlated
    put<uint16_t>(t, 126, low16(p.fullStartFrequency() * 10), e);
    put<uint16_t>(t, 128, low16(p.fullEndFrequency() * 10), e);
    put<uint16_t>(t, 130, p.sweepLength, e);
    put<int16_t>(t, 132, 1, e);
    put<int16_t>(t, 156, p.year, e);
    put<int16_t>(t, 158, p.dayOfYear, e);
    put<int16_t>(t, 160, p.hour, e);
    put<int16_t>(t, 162, p.minute, e);
    put<int16_t>(t, 164, p.second, e);
    put<int16_t>(t, 166, 4, e);  // UTC
    // Revision 1 puts the mark number, bits 12 to 15 of highBits and the kilometre point in the
    // header's last eight bytes, then ends, as it has no extension.
    if (o.revision < 2) {
        put<uint16_t>(t, 232, p.markNumber, e);
        t[234] = static_cast<uint8_t>((p.highBits >> 12) & 0xF);
        put<float>(t, 236, p.kilometrePoint, e);
        return;
    }
    // Offsets now count from the start of the extension, so 48 here is byte 288 of the buffer. Its
    // doubles are in final units and need no scalar.
    const std::span<uint8_t> x = t.subspan(kSegyTraceHeaderSize);
    put<double>(x, 48, p.altitude / 1000.0, e);
    put<double>(x, 56, p.depth / 1000.0, e);
    put<double>(x, 96, pos.extX, e);
    put<double>(x, 104, pos.extY, e);
    put<double>(x, 112, pos.extX, e);
    put<double>(x, 120, pos.extY, e);
    put<uint32_t>(x, 136, total, e);
    // Nanoseconds within the second, completing the whole seconds written above: 45296789 ms
    // leaves 789, stored as 789000000. The largest result, 999000000, fits in 32 bits.
    put<uint32_t>(x, 140, p.millisecondsToday % 1000 * 1'000'000, e);
    put<double>(x, 144, intervalUs(p), e);
    put<int16_t>(x, 156, 1, e);
    // The extension's name is exactly eight characters without a terminator, the same in either
    // byte order.
    std::memcpy(x.data() + 232, "SEG00001", 8);
}

}  // namespace qv
