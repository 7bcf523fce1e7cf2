#pragma once
// The 32-bit float encodings of SEG-Y samples: IBM System/360 single-precision hexadecimal
// floating point (format code 1, always stored big-endian) and IEEE 754 single precision
// (format code 5), and the byte reversal of 32-bit words.

#include <cstddef>
#include <cstdint>

namespace qv {

// IEEE single floats to big-endian IBM words; source and destination may be the same memory.
// The fraction is cut (not rounded) to the IBM one's 24 bits: IBM precision is 21 to 24 bits.
// Denormals too are IBM numbers: those below 2^-128 exactly, the others cut to 24 bits as well.
void ieeeToIbmFloats(const float* source, void* destination, size_t count);
// Big-endian IBM words to IEEE single floats; may work in place. An unnormalised IBM number
// (top four fraction bits 0) gives 0.0; one below the normal floats the nearest denormal (or
// zero), one beyond the largest float infinity, each with its sign.
void ibmToIeeeFloats(const void* source, float* destination, size_t count);
// How 32-bit float samples stand in a file.
enum class SegySampleForm { IbmBigEndian, IeeeBigEndian, IeeeHost };
// 16-bit samples (as the host holds them) times a factor, as floats in the form given: one pass,
// the same words as the conversion to floats followed by ieeeToIbmFloats or swapWords32.
void scaledInt16ToFloats(const void* source, float factor, void* destination, size_t count, SegySampleForm form);
// Reverses the bytes of each 32-bit word in place.
void swapWords32(void* buffer, size_t count);

// One word each way (the IBM word as a number, not as stored bytes).
uint32_t ieeeToIbm(float value);
float ibmToIeee(uint32_t word);

}  // namespace qv
