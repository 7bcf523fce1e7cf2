// Arbitrary SystemInfoMessage bodies through the serial record walk and the typed view.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "display/sysinfo/SerialPortRecord.h"

// Every field is read into it, so the address sanitizer sees each read.
volatile int64_t serialRecordFuzzSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> body(data, size);
    const std::bitset<256> offered = qv::offeredLogicalPorts(body);
    if (offered.test(0)) std::abort();
    for (const qv::SerialPortRecordView& r : qv::serialPortRecords(body)) {
        serialRecordFuzzSink = int64_t{r.logicalPort()} + r.port() + r.baud() + r.parser() + r.flags() + r.kind() + r.address();
        const bool listed = r.logicalPort() >= 1 && r.logicalPort() <= 255 && r.offered();
        if (listed && !offered.test(static_cast<size_t>(r.logicalPort()))) std::abort();
    }
    return 0;
}
