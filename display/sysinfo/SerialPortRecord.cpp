/*
 * Finds the serial port records inside a system information body and gathers the logical ports
 * they offer. The body is validated before its counts are used, and the resulting views refer to
 * its bytes, so it must outlive them.
 */
#include "display/sysinfo/SerialPortRecord.h"

#include <cstring>

#include "display/sysinfo/SystemInfoStore.h"

namespace qv {

namespace {
constexpr size_t kSubsystemCountOffset = 12;
constexpr size_t kSerialCountOffset = 16;

// Copying with memcpy avoids needing an aligned address; the caller ensures that four bytes exist
// at the offset.
uint32_t u32At(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
}  // namespace

int32_t SerialPortRecordView::word(size_t offset) const {
    int32_t v = 0;
    std::memcpy(&v, bytes_.data() + offset, sizeof v);
    return v;
}

std::vector<SerialPortRecordView> serialPortRecords(std::span<const uint8_t> body) {
    std::vector<SerialPortRecordView> records;
    // The counts are the sonar's: only a body that holds all it announces is walked.
    if (!validSystemInfoBody(body)) return records;
    const uint32_t serials = u32At(body, kSerialCountOffset);
    // Serial records follow the fixed part and the subsystem records: with 2 subsystems, record i
    // = 3 starts 3 x 64 = 192 bytes after the second subsystem record.
    const size_t first = SystemInfoCopy::kMinBodySize +
                         size_t{u32At(body, kSubsystemCountOffset)} * SystemInfoCopy::kSubsystemRecordSize;
    records.reserve(serials);
    for (uint32_t i = 0; i < serials; ++i)
        records.emplace_back(body.subspan(first + size_t{i} * SerialPortRecordView::kSize).first<SerialPortRecordView::kSize>());
    return records;
}

std::bitset<256> offeredLogicalPorts(std::span<const uint8_t> body) {
    std::bitset<256> offered;
    for (const SerialPortRecordView& r : serialPortRecords(body)) {
        if (r.offered() && r.logicalPort() >= 1 && r.logicalPort() <= 255) offered.set(static_cast<size_t>(r.logicalPort()));
    }
    return offered;
}

}  // namespace qv
