#pragma once
// The headers of a SEG-Y file as this program writes them (revision 1 or 2): the 3200-byte
// textual file header (40 cards of 80 characters, ASCII or EBCDIC), the 400-byte binary file
// header, and per trace the 240-byte trace header with, under revision 2, one 240-byte trace
// header extension. Every numeric field is written in the file's byte order. Byte positions in
// the comments are 1-based within each header, as the standard counts them.

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "common/messages/SonarDataHeader.h"

namespace qv {

inline constexpr size_t kSegyTextHeaderSize = 3200;
inline constexpr size_t kSegyBinaryHeaderSize = 400;
inline constexpr size_t kSegyTraceHeaderSize = 240;
inline constexpr size_t kSegyCardSize = 80;
inline constexpr int kSegyCards = 40;
inline constexpr uint32_t kSegyByteOrderConstant = 0x01020304;
inline constexpr int kSegyIbmFormat = 1;
inline constexpr int kSegyIeeeFormat = 5;

// The SEG-Y options of the control record, as the headers use them.
struct SegyOptions {
    int revision = 1;        // 1 or 2
    bool ebcdic = false;     // the text header in EBCDIC (revision 1 only)
    bool threeTraces = false;  // envelope, real and imaginary traces per ping
    bool latLonDegrees = false;  // ten-thousandths of a degree, else hundredths of a second of arc
    bool littleEndian = false;
    bool heaveCorrected = false;
    int formatCode = kSegyIbmFormat;  // the code of the samples written

    std::endian order() const { return littleEndian ? std::endian::little : std::endian::big; }
};

// The 256-entry ASCII to EBCDIC table: IBM code page 037 with "[" as 0xAD, "]" as 0xBD and
// "^" as 0x5F (and the three characters those codes had in their places); one to one.
const std::array<uint8_t, 256>& asciiToEbcdicTable();
// Converts count bytes through the table; source and destination may be the same.
void asciiToEbcdic(const uint8_t* source, uint8_t* destination, size_t count);

// The 40 cards of the text header for the ping that opens the file, each padded with blanks
// to 80 characters, in ASCII or (revision 1 with ebcdic) EBCDIC.
void buildSegyTextHeader(const SonarDataHeader& ping, const SegyOptions& options,
                         std::span<uint8_t, kSegyTextHeaderSize> out);
void buildSegyBinaryHeader(const SonarDataHeader& ping, const SegyOptions& options, uint32_t totalSamples,
                           uint32_t decimation, std::span<uint8_t, kSegyBinaryHeaderSize> out);
// The trace header (240 bytes), and under revision 2 its extension in the next 240 bytes of out.
void buildSegyTraceHeader(const SonarDataHeader& ping, const SegyOptions& options, uint32_t sequence,
                          uint32_t traceNumber, uint32_t totalSamples, uint32_t decimation, std::span<uint8_t> out);
// Bytes the trace header takes with its extension: 240 or 480.
inline size_t segyTraceHeaderBytes(const SegyOptions& options) {
    return options.revision >= 2 ? 2 * kSegyTraceHeaderSize : kSegyTraceHeaderSize;
}

// The delay recording time of the trace header: the start of the sample window in whole
// milliseconds (at most 32767).
int16_t segyDelayMs(const SonarDataHeader& ping, uint32_t decimation);

}  // namespace qv
