/*
 * Takes a message through plan, rebuild, time stamp and status hand-over, in that order. A
 * rejected plan or a failed decode returns early as dropped and skips the later steps. The result
 * holds a replacement when the message was rebuilt; otherwise the original goes on, changed at
 * most in place.
 */
#include "core/preprocess/BusPreprocessor.h"

#include "common/messages/MessageTypes.h"
#include "core/preprocess/CompactExpansion.h"
#include "platform/MessageBoxService.h"

namespace qv {

PreprocessResult BusPreprocessor::preprocess(SonarMessage& message, int32_t /*source*/) {
    return run(message, true);
}

PreprocessResult BusPreprocessor::run(SonarMessage& message, bool handOver) {
    PreprocessResult result;
    const ExpansionPlan plan = planExpansion(message);
    if (plan.action == ExpansionPlan::Action::Reject) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return PreprocessResult::dropped();
    }
    if (plan.action == ExpansionPlan::Action::Rebuild) {
        SonarMessagePtr rebuilt = allocateMessage(plan.expandedBodySize);
        if (!rebuilt) {
            platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error",
                                                              kRebuildOutOfMemoryExitCode);
            return PreprocessResult::dropped();  // reached only while boxes are recorded (tests)
        }
        if (!expandCompactMessage(message, plan, *rebuilt)) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return PreprocessResult::dropped();
        }
        rebuilt_.fetch_add(1, std::memory_order_relaxed);
        result.replacement = std::move(rebuilt);
    }
    // The stamp must go into the rebuilt message where there is one: fillFullHeader sets the date
    // of a former 84 but not its pingTime, and only the rebuilt message has the type 80 that
    // stampPingTimeFromDate asks for.
    SonarMessage& current = result.replacement ? *result.replacement : message;
    stampPingTimeFromDate(current);
    if (handOver) handOverStatus(current);
    return result;
}

void BusPreprocessor::handOverStatus(const SonarMessage& message) {
    // Loaded once, so the null check and the calls below use the same pointer even if another
    // thread sets a new one meanwhile.
    EngineStatusReceiver* receiver = receiver_.load();
    if (!receiver) return;
    const std::span<const uint8_t> body = message.body();
    // first<N>() needs at least N bytes, hence the size check in each case; a record of another
    // size is not handed over but still passes on.
    switch (message.header.type) {
        case EngineStatusMessage:
            if (body.size() == kEngineStatusBodySize) receiver->takeEngineStatus(body.first<kEngineStatusBodySize>());
            break;
        case EngineSensorStatusMessage:
            if (body.size() == kEngineSensorStatusBodySize) {
                receiver->takeSensorStatus(body.first<kEngineSensorStatusBodySize>());
            }
            break;
        case EngineCheckStatusMessage:
            if (body.size() == kEngineCheckStatusBodySize) {
                receiver->takeEngineCheckStatus(body.first<kEngineCheckStatusBodySize>());
            }
            break;
        default: break;
    }
}

}  // namespace qv
