/*
 * Feeds one target through the message builders and the send callback. The callback's int result
 * is not used, so the returned count tells how many pings were handled, not how many were
 * delivered.
 */
#include "display/targetexport/TargetSender.h"

namespace qv {

uint32_t sendTargetMessages(const SonarMessageHeader& base, SonarMessagePtr start, uint32_t count,
                            const std::function<std::optional<TargetPing>(uint32_t)>& ping,
                            PingFailure failure, const std::function<int(SonarMessagePtr)>& send) {
    if (start) send(std::move(start));
    uint32_t processed = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const std::optional<TargetPing> p = ping(k);
        if (!p) break;
        SonarMessagePtr m = buildTargetPing(base, *p);
        if (!m) {
            if (failure == PingFailure::EndsSending) break;
            // The failed ping is counted but not sent.
            ++processed;
            continue;
        }
        send(std::move(m));
        ++processed;
    }
    if (SonarMessagePtr end = buildTargetEnd(base, processed)) send(std::move(end));
    return processed;
}

}  // namespace qv
