/*
 * Reads the sonar's port records out of a system information body into independent 64-byte copies,
 * and rewrites single fields in such a copy. Fields are decoded from the raw bytes at each read
 * and written straight back into them, so there is no separate decoded state to keep in step.
 */
#include "display/sysinfo/SonarPortRecord.h"

#include <algorithm>
#include <cstring>

#include "display/sysinfo/SystemInfoStore.h"

namespace qv {

SonarPortRecord::SonarPortRecord(std::span<const uint8_t, kSize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

int32_t SonarPortRecord::word(size_t offset) const {
    int32_t v = 0;
    std::memcpy(&v, bytes_.data() + offset, sizeof v);
    return v;
}

// The offset is not checked: four bytes from it must lie within the 64. The setters pass 8, 12 and
// 16.
void SonarPortRecord::setWord(size_t offset, int32_t value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
}

void SonarPortRecord::setEnabled(bool on) {
    // Just the enabled bit changes: flags 0x30 become 0x20 when switched off, so the fixed bit
    // survives.
    const uint32_t f = on ? flags() | kEnabledFlag : flags() & ~kEnabledFlag;
    setWord(16, static_cast<int32_t>(f));
}

std::string_view sonarPortKindName(uint8_t kind) {
    switch (kind) {
    case SonarPortRecord::StandardSerial: return "Standard Serial Port";
    case SonarPortRecord::AccurateSerial: return "High Timestamp Accuracy Serial Port";
    case SonarPortRecord::ZelmAccurateSerial: return "ZELM High Timestamp Accuracy Serial Port";
    case SonarPortRecord::TcpClient: return "TCP Client Port";
    case SonarPortRecord::UdpClient: return "UDP Client Port";
    case SonarPortRecord::TcpServer: return "TCP Server Port";
    default: return "Unknown";
    }
}

std::vector<SonarPortRecord> sonarPortRecords(std::span<const uint8_t> body, size_t limit) {
    std::vector<SonarPortRecord> out;
    if (!validSystemInfoBody(body)) return out;
    uint32_t subsystems = 0, ports = 0;
    std::memcpy(&subsystems, body.data() + 12, sizeof subsystems);
    std::memcpy(&ports, body.data() + 16, sizeof ports);
    // The body was checked to hold every record, so the offsets below stay inside it.
    const size_t first = SystemInfoCopy::kMinBodySize + size_t{subsystems} * SystemInfoCopy::kSubsystemRecordSize;
    // The limit caps the records copied, not the check above: with 8 ports and a limit of 3, the
    // body must still hold all 8.
    const size_t n = std::min<size_t>(ports, limit);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.emplace_back(body.subspan(first + i * SonarPortRecord::kSize).first<SonarPortRecord::kSize>());
    return out;
}

std::vector<SonarPortRecord> sonarPortRecords(const SystemInfoCopy& copy, size_t limit) {
    return sonarPortRecords(copy.body(), limit);
}

std::bitset<256> offeredLogicalPorts(std::span<const uint8_t> body) {
    std::bitset<256> offered;
    for (const SonarPortRecord& r : sonarPortRecords(body)) {
        // Any flag bit counts, so a record with flags 0x20 is included although enabled() is false
        // for it.
        if (r.flags() != 0 && r.channel() >= 1 && r.channel() <= 255) offered.set(static_cast<size_t>(r.channel()));
    }
    return offered;
}

}  // namespace qv
