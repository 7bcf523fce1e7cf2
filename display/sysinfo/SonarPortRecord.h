#pragma once
// One of the sonar's own input ports (serial or network), as the sonar lists it in its system
// information and as the program sends it back to change it (SonarSerialConfigMessage, 1400):
// 64 little-endian bytes. The bytes this program does not read are carried along unchanged,
// so a record sent back is the sonar's record with only the changed fields rewritten.
//
//   0 channel (also the channel of the message that sends it back), 4 port (serial port
//   number, or the IP port of a network port), 8 baud, 12 parser code, 16 flags (bit 4
//   enabled, bit 5 fixed by the sonar), byte 20 kind, bytes 24-27 IPv4 address in text order.

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

class SystemInfoCopy;

class SonarPortRecord {
public:
    static constexpr size_t kSize = 64;
    static constexpr uint32_t kEnabledFlag = 0x10;
    static constexpr uint32_t kFixedFlag = 0x20;
    // The kinds of port.
    enum Kind : uint8_t {
        NoPort = 0,
        StandardSerial = 1,
        AccurateSerial = 2,
        ZelmAccurateSerial = 3,
        TcpClient = 4,
        UdpClient = 5,
        TcpServer = 6,
    };

    SonarPortRecord() = default;  // all zero
    explicit SonarPortRecord(std::span<const uint8_t, kSize> bytes);

    int32_t channel() const { return word(0); }
    int32_t port() const { return word(4); }
    int32_t baud() const { return word(8); }
    int32_t parser() const { return word(12); }
    uint32_t flags() const { return static_cast<uint32_t>(word(16)); }
    uint8_t kind() const { return bytes_[20]; }
    std::array<uint8_t, 4> address() const { return {bytes_[24], bytes_[25], bytes_[26], bytes_[27]}; }
    bool enabled() const { return (flags() & kEnabledFlag) != 0; }
    bool fixed() const { return (flags() & kFixedFlag) != 0; }
    // Serial kinds (1-3) have a baud rate; network kinds (4-6) an address.
    bool serial() const { return kind() >= StandardSerial && kind() <= ZelmAccurateSerial; }
    bool network() const { return kind() >= TcpClient && kind() <= TcpServer; }

    void setBaud(int32_t baud) { setWord(8, baud); }
    void setParser(int32_t parser) { setWord(12, parser); }
    void setEnabled(bool on);

    std::span<const uint8_t, kSize> bytes() const { return bytes_; }
    bool operator==(const SonarPortRecord&) const = default;

private:
    int32_t word(size_t offset) const;
    void setWord(size_t offset, int32_t value);

    std::array<uint8_t, kSize> bytes_{};
};

// The name of a kind of port; "Unknown" for no port and any value outside the table.
std::string_view sonarPortKindName(uint8_t kind);

// The port records a SystemInfoMessage body lists, in order, at most `limit` of them. None when
// the body does not hold its fixed part and every record it announces: the counts are the
// sonar's, and a short or lying body yields nothing rather than a read beyond it.
std::vector<SonarPortRecord> sonarPortRecords(std::span<const uint8_t> body, size_t limit = SIZE_MAX);
std::vector<SonarPortRecord> sonarPortRecords(const SystemInfoCopy& copy, size_t limit = SIZE_MAX);

// The channels 1..255 that the records of a body offer for a bridge (any flag set); a record
// naming a number outside 1..255 is ignored. Bit 0 is never set.
std::bitset<256> offeredLogicalPorts(std::span<const uint8_t> body);

}  // namespace qv
