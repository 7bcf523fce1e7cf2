#pragma once
// The compact sample codec: blocks of 16-bit or 32-bit float samples packed 3, 4 or 7 to a
// 32-bit word, each word carrying a shift shared by its samples. The sonar sends compact
// data this way and the topside data output packs what it sends with the same codec.
//
// A block is stored under an 8-bit code:
//   code  samples          per word  bits  shift field
//   0     16-bit, plain       -       16     -
//   1/2   16-bit  (u/s)       3       10    bits 30-31: shift / 2 (0, 2, 4, 6)
//   3/4   16-bit  (u/s)       4        7    bits 28-31: 0..9
//   5/6   16-bit  (u/s)       7        4    bits 28-31: 0..12
//   7/8   float   (u/s)       3        9    bits 28-31 (bit 27 is 0)
//   9/10  float   (u/s)       4        7    bits 28-31
//   11/12 float   (u/s)       7        4    bits 28-31
// Sample 0 of a group sits in the lowest field. A field holds (sample >> shift) masked to
// its width, two's complement in the signed codes. Words are little-endian. A float block
// starts with a signed 32-bit scale word E (samples were multiplied by 2^E); the words follow.
//
// Packing 0..3 (plain, 3, 4, 7 per word) with the signedness gives the code.
//
// Every function takes byte spans and never touches a byte outside them: decoding bytes
// that came from a link is safe whatever they hold. The codec keeps no state.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv {

// Codec results besides a code.
inline constexpr uint8_t kCodecOk = 0;
inline constexpr uint8_t kCodecUnknown = 255;      // unknown packing or code; nothing written
inline constexpr uint8_t kCodecShortBuffer = 254;  // input or output too small; nothing written

inline constexpr uint8_t kMaxCodecCode = 12;

// Packs samples (16-bit values, read as two's complement when isSigned) into out and returns
// the code: 0 (plain copy), 1/2, 3/4 or 5/6 by packing and signedness; kCodecUnknown for a
// packing outside 0..3; kCodecShortBuffer when out holds fewer than packedSize16 bytes.
// The last group is padded with zero samples.
uint8_t encodeSamples16(std::span<uint8_t> out, std::span<const uint16_t> samples, int packing,
                        bool isSigned);

// Packs floats: 0 (plain copy), or 7/8, 9/10, 11/12 (signed when some sample is negative);
// kCodecUnknown or kCodecShortBuffer as above (out needs packedCodedFloatSize bytes).
// A block of zeros gets the scale word 0; samples that are not finite are taken as 0.
uint8_t encodeSamplesFloat(std::span<uint8_t> out, std::span<const float> samples, int packing);

// Writes count samples to out: 16-bit samples for codes 0..6, floats for 7..12 (as the
// bytes of little-endian values). Returns kCodecOk; kCodecUnknown for an unknown code;
// kCodecShortBuffer when in holds fewer than codedSize(count, code) bytes or out fewer than
// decodedSize(count, code). On any failure out is left untouched.
uint8_t decodeSamples(std::span<uint8_t> out, std::span<const uint8_t> in, uint32_t count, uint8_t code);

// Bytes of count 16-bit samples packed with packing 0..3 (0 for another packing):
// 2 x count, or ceil(count / k) x 4 for k = 3, 4, 7.
uint32_t packedSize16(uint32_t count, int packing);

// The sizing rule the topside output uses for float blocks: 0 when count <= 2; packing 0 ->
// 4 x count; 1..3 -> the packed words plus the 4-byte scale word; another packing -> 0.
uint32_t packedSizeFloat(uint32_t count, int packing);

// Bytes the encoder writes for count floats with packing 1..3 (4 x count for packing 0);
// unlike packedSizeFloat this holds for every count. 0 for an unknown packing.
uint64_t packedCodedFloatSize(uint64_t count, int packing);

// Bytes that count samples stored under code occupy (the input decodeSamples reads), and
// bytes they take once decoded (2 per sample for codes 0..6, 4 for 7..12). 0 for an unknown
// code. 64-bit so that counts taken from untrusted headers cannot wrap.
uint64_t codedSize(uint64_t count, uint8_t code);
uint64_t decodedSize(uint64_t count, uint8_t code);

// Plain size over coded size, as the rebuild of a compact message assumes it:
// 1.5 for codes 1, 2, 7, 8; 2.0 for 3, 4, 9, 10; 3.5 for 5, 6, 11, 12; 1.0 otherwise.
double compressionRatio(uint8_t code);

// Samples per word of a packing: 1 -> 3, 2 -> 4, 3 -> 7, otherwise 1.
uint32_t samplesPerWord(int packing);

// The packing (0..3) of a known code; -1 for an unknown one.
int packingOfCode(uint8_t code);
bool isFloatCode(uint8_t code);
bool isSignedCode(uint8_t code);

}  // namespace qv
