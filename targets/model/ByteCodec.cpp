/*
 * Moves integers and floating-point values to and from a span of bytes, low byte first whatever
 * the byte order of the machine. The wider writes are built from the narrower ones and end in the
 * bounds check of put, and the reads end in the one in bytes. Neither check reports a refusal, so
 * a caller must know that its offsets fit.
 */
#include "targets/model/ByteCodec.h"

#include <bit>

namespace qv::glimmark {

// Out-of-range offsets are programming errors of the block tables; they write and read
// nothing rather than run past the block.
void ByteWriter::put(size_t offset, const void* data, size_t n) {
    // The length is compared with the room left because offset + n could wrap round; the first
    // test keeps the subtraction from going below zero.
    if (offset > out_.size() || n > out_.size() - offset) return;
    std::memcpy(out_.data() + offset, data, n);
}

void ByteWriter::u16(size_t offset, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    put(offset, b, 2);
}

void ByteWriter::u32(size_t offset, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    put(offset, b, 4);
}

void ByteWriter::f32(size_t offset, float v) { u32(offset, std::bit_cast<uint32_t>(v)); }

void ByteWriter::f64(size_t offset, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    // The halves are checked separately: with 4 bytes left, the low half is written and the high
    // half is dropped.
    u32(offset, static_cast<uint32_t>(bits));
    u32(offset + 4, static_cast<uint32_t>(bits >> 32));
}

void ByteReader::bytes(size_t offset, void* data, size_t n) const {
    if (offset > in_.size() || n > in_.size() - offset) {
        // A read that does not fit gives zeros rather than a part of the data, so the integer
        // readers never work on uninitialised bytes.
        std::memset(data, 0, n);
        return;
    }
    std::memcpy(data, in_.data() + offset, n);
}

uint8_t ByteReader::u8(size_t offset) const {
    uint8_t v = 0;
    bytes(offset, &v, 1);
    return v;
}

uint16_t ByteReader::u16(size_t offset) const {
    uint8_t b[2];
    bytes(offset, b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::u32(size_t offset) const {
    uint8_t b[4];
    bytes(offset, b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

float ByteReader::f32(size_t offset) const { return std::bit_cast<float>(u32(offset)); }

double ByteReader::f64(size_t offset) const {
    const uint64_t lo = u32(offset);
    const uint64_t hi = u32(offset + 4);
    return std::bit_cast<double>(lo | (hi << 32));
}

}  // namespace qv::glimmark
