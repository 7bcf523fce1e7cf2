/*
 * Builds, copies and counts trace records that carry two byte buffers of equal length. Buffers
 * come from non-throwing allocation, so a shortage shows as a null pointer and is handled in one
 * place instead of raising an exception. Every constructor raises the live count and the
 * destructor lowers it, empty records included.
 */
#include "display/store/DisplayMessage.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/MessageBoxService.h"

namespace qv {

namespace {

// Atomic because records are made on the processing thread and may be freed on another.
std::atomic<int64_t> liveRecords{0};

// A buffer of `bytes` (zeroed unless the maker fills it), or null when the memory cannot be had.
std::unique_ptr<uint8_t[]> allocateBuffer(int32_t bytes, bool zeroed = true) {
    if (!zeroed) return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    // The trailing parentheses zero the array; without them its bytes would be indeterminate.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
}

// An absent source is not a failure: null comes back with the flag untouched. The flag is never
// cleared here, so one serves both buffers.
std::unique_ptr<uint8_t[]> copyBuffer(const std::unique_ptr<uint8_t[]>& from, int32_t bytes, bool& failed) {
    if (!from || bytes <= 0) return nullptr;
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!copy) {
        failed = true;
        return nullptr;
    }
    std::memcpy(copy.get(), from.get(), static_cast<size_t>(bytes));
    return copy;
}

}  // namespace

DisplayMessage::DisplayMessage(int32_t samples) : sampleCount(samples) {
    ++liveRecords;
    if (samples <= 0) return;
    trace = allocateBuffer(samples);
    byteTrace = allocateBuffer(samples);
    if (!trace || !byteTrace) allocationFailed();
}

DisplayMessage::DisplayMessage(int32_t samples, Unfilled) : sampleCount(samples) {
    ++liveRecords;
    if (samples <= 0) return;
    trace = allocateBuffer(samples, false);
    byteTrace = allocateBuffer(samples, false);
    if (!trace || !byteTrace) allocationFailed();
}

// A field added to the class must be added to this list too, or copies silently get its default
// value.
DisplayMessage::DisplayMessage(const DisplayMessage& other)
    : source(other.source),
      bottomRange(other.bottomRange),
      header(other.header),
      sampleCount(other.sampleCount),
      displayChannel(other.displayChannel),
      displayKind(other.displayKind),
      subsystemCode(other.subsystemCode),
      startSample(other.startSample),
      bottomSample(other.bottomSample),
      heaveShift(other.heaveShift),
      reflectionLevel(other.reflectionLevel),
      traceScale(other.traceScale),
      startFrequency(other.startFrequency),
      endFrequency(other.endFrequency),
      markNumber(other.markNumber),
      side(other.side),
      altitudeSource(other.altitudeSource) {
    ++liveRecords;
    bool failed = false;
    trace = copyBuffer(other.trace, other.sampleCount, failed);
    byteTrace = copyBuffer(other.byteTrace, other.sampleCount, failed);
    if (failed) allocationFailed();
}

DisplayMessage::~DisplayMessage() { --liveRecords; }

int64_t DisplayMessage::liveCount() { return liveRecords.load(); }

// If fatalExit returns, both buffers go even when only one was missing, and the zero count keeps
// loops over the samples from running.
void DisplayMessage::allocationFailed() {
    platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error", -712);
    trace.reset();
    byteTrace.reset();
    sampleCount = 0;
}

// Null means the record object itself could not be allocated; a buffer shortage goes through
// allocationFailed instead.
std::unique_ptr<DisplayMessage> newDisplayMessage(const DisplayMessage& record) {
    return std::unique_ptr<DisplayMessage>(new (std::nothrow) DisplayMessage(record));
}

}  // namespace qv
