/*
 * Keeps the bathymetry parameters as one byte record behind a mutex and reads or patches single
 * fields at fixed little-endian offsets. Each writer raises the change counter after its bytes are
 * in place, so whoever sees the new count finds the new record. setSwathWidth also moves the
 * binning gates.
 */
#include "core/topside/HeldTopsideNeighbours.h"

#include <algorithm>

#include "common/messages/ByteFields.h"
#include "core/settings/BathyBinningSettings.h"

namespace qv::topside {

namespace {

constexpr float kAngleLimit = 100.0f;  // degrees: the angle gates stay open

}  // namespace

uint16_t HeldBathyParameters::processing() const {
    std::lock_guard lock(mutex_);
    return bytes::getLe<uint16_t>(record_, kProcessingAt);
}

uint16_t HeldBathyParameters::savedProcessing() const {
    std::lock_guard lock(mutex_);
    return bytes::getLe<uint16_t>(record_, kSavedProcessingAt);
}

void HeldBathyParameters::setProcessing(uint16_t value) {
    {
        std::lock_guard lock(mutex_);
        bytes::putLe<uint16_t>(record_, kProcessingAt, value);
    }
    changes_.fetch_add(1);
}

float HeldBathyParameters::swathWidth() const {
    std::lock_guard lock(mutex_);
    return bytes::getLe<float>(record_, kSwathAt);
}

void HeldBathyParameters::setSwathWidth(float metres) {
    {
        std::lock_guard lock(mutex_);
        bytes::putLe<float>(record_, kSwathAt, metres);
    }
    changes_.fetch_add(1);
    // The binning gates follow the swath: half of it on each side, the angles open.
    binning_.swathLimitPort.store(metres / 2);
    // A swath of 150 m gives 75 m on each side.
    binning_.swathLimitStbd.store(metres / 2);
    binning_.angleLimitPort.store(kAngleLimit);
    binning_.angleLimitStbd.store(kAngleLimit);
    // Comes last, so that all four gates are stored before the change is announced.
    binning_.markChanged();
}

// Replaces the record only; the binning gates stay where they are.
void HeldBathyParameters::takeParameters(std::span<const uint8_t, kBathyProcessingStateBodySize> record) {
    {
        std::lock_guard lock(mutex_);
        std::copy(record.begin(), record.end(), record_.begin());
    }
    changes_.fetch_add(1);
}

// One lock covers all three reads, so they belong to the same record. The processing word is
// signed here: 0xFFFF gives -1, where processing() gives 65535.
BathyOutputState HeldBathyParameters::outputState() const {
    std::lock_guard lock(mutex_);
    return BathyOutputState{.processing = bytes::getLe<int16_t>(record_, kProcessingAt),
                            .soundingMask = record_[kMaskAt],
                            .processingFlags = bytes::getLe<uint16_t>(record_, kFlagsAt)};
}

HeldBathyParameters::Record HeldBathyParameters::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

}  // namespace qv::topside
