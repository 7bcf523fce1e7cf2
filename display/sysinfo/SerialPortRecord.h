#pragma once
// A typed view of one serial port record of the sonar's SystemInfoMessage (64 bytes,
// little-endian words): the sonar's channel or logical port at 0, the port at 4, the baud at
// 8, the parser at 12, the flags at 16 (non-zero: the sonar offers the channel), the kind at
// 20 and the address at 24.
//
// The records are found through counts the sonar supplies, so they are read only from a body
// that holds every record it announces (validSystemInfoBody): a short or lying message gives
// no records at all.

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

class SystemInfoCopy;

class SerialPortRecordView {
public:
    static constexpr size_t kSize = 64;

    explicit SerialPortRecordView(std::span<const uint8_t, kSize> bytes) : bytes_(bytes) {}

    int32_t logicalPort() const { return word(0); }
    int32_t port() const { return word(4); }
    int32_t baud() const { return word(8); }
    int32_t parser() const { return word(12); }
    int32_t flags() const { return word(16); }
    int32_t kind() const { return word(20); }
    int32_t address() const { return word(24); }
    // A channel the sonar offers for a bridge.
    bool offered() const { return flags() != 0; }

private:
    int32_t word(size_t offset) const;
    std::span<const uint8_t, kSize> bytes_;
};

// The serial port records of a SystemInfoMessage body; none unless the body is valid. The
// views point into the body.
std::vector<SerialPortRecordView> serialPortRecords(std::span<const uint8_t> body);

// The logical ports 1..255 the records of a body offer (flags non-zero); a record naming a
// number outside 1..255 is ignored. Bit 0 is never set.
std::bitset<256> offeredLogicalPorts(std::span<const uint8_t> body);

}  // namespace qv
