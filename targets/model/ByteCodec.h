#pragma once
// Little-endian field-by-field reading and writing of the blocks of a target file. Each
// block is encoded field by field at its stated offset, so the file layout never depends on
// how the compiler lays out a struct.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace qv::glimmark {

class ByteWriter {
public:
    explicit ByteWriter(std::span<uint8_t> out) : out_(out) {}

    void u8(size_t offset, uint8_t v) { put(offset, &v, 1); }
    void u16(size_t offset, uint16_t v);
    void u32(size_t offset, uint32_t v);
    void i32(size_t offset, int32_t v) { u32(offset, static_cast<uint32_t>(v)); }
    void f32(size_t offset, float v);
    void f64(size_t offset, double v);
    void bytes(size_t offset, const void* data, size_t n) { put(offset, data, n); }

private:
    void put(size_t offset, const void* data, size_t n);
    std::span<uint8_t> out_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}

    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
    float f32(size_t offset) const;
    double f64(size_t offset) const;
    void bytes(size_t offset, void* data, size_t n) const;

private:
    std::span<const uint8_t> in_;
};

}  // namespace qv::glimmark
