// Whatever system information the sonar sends, walking its port records and reading every
// field of each must stay within the body, and every channel a record offers is listed.
//
// Input: the body of a SystemInfoMessage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "display/sysinfo/SonarPortRecord.h"
#include "display/sysinfo/SystemInfoStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qv;
    const std::span<const uint8_t> body(data, size);
    uint64_t sum = validSystemInfoBody(body) ? 1 : 0;
    const std::bitset<256> offered = offeredLogicalPorts(body);
    if (offered.test(0)) std::abort();
    for (size_t limit : {size_t{8}, SIZE_MAX}) {
        for (SonarPortRecord r : sonarPortRecords(body, limit)) {
            sum += static_cast<uint64_t>(r.channel()) + static_cast<uint64_t>(r.port()) +
                   static_cast<uint64_t>(r.baud()) + static_cast<uint64_t>(r.parser()) + r.flags() + r.kind() +
                   r.address()[3] + sonarPortKindName(r.kind()).size();
            const bool listed = r.flags() != 0 && r.channel() >= 1 && r.channel() <= 255;
            if (limit == SIZE_MAX && listed && !offered.test(static_cast<size_t>(r.channel()))) std::abort();
            r.setEnabled(!r.enabled());
            r.setBaud(9600);
            r.setParser(0);
            sum += r.bytes()[63];
        }
    }
    volatile uint64_t sink = sum;
    (void)sink;
    return 0;
}
