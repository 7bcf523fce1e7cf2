#include "core/preprocess/EngineStatusRecords.h"

#include <algorithm>

namespace qv {
namespace {

template <std::size_t N>
void store(StatusRecord<N>& record, std::span<const uint8_t, N> body) {
    std::copy(body.begin(), body.end(), record.body.begin());
    ++record.updates;
}

}  // namespace

void EngineStatusRecords::setResultsDisplayOpen(bool open) {
    std::lock_guard lock(mutex_);
    // A display that opens starts from no status: the counters from before it was last closed
    // would show as the engine's counters now.
    if (open && !resultsDisplayOpen_) engineStatus_ = {};
    resultsDisplayOpen_ = open;
}

void EngineStatusRecords::setSensorDialogOpen(bool open) {
    std::lock_guard lock(mutex_);
    // A dialog that opens starts from no statistics: what came before it was last closed
    // would show as current totals and rates.
    if (open && !sensorDialogOpen_) sensorStatus_ = {};
    sensorDialogOpen_ = open;
}

void EngineStatusRecords::takeEngineStatus(std::span<const uint8_t, kEngineStatusBodySize> body) {
    std::lock_guard lock(mutex_);
    if (resultsDisplayOpen_) store(engineStatus_, body);
}

void EngineStatusRecords::takeSensorStatus(std::span<const uint8_t, kEngineSensorStatusBodySize> body) {
    std::lock_guard lock(mutex_);
    if (sensorDialogOpen_) store(sensorStatus_, body);
}

void EngineStatusRecords::takeEngineCheckStatus(std::span<const uint8_t, kEngineCheckStatusBodySize> body) {
    std::lock_guard lock(mutex_);
    store(engineCheckStatus_, body);
}

StatusRecord<kEngineStatusBodySize> EngineStatusRecords::engineStatus() const {
    std::lock_guard lock(mutex_);
    return engineStatus_;
}

StatusRecord<kEngineSensorStatusBodySize> EngineStatusRecords::sensorStatus() const {
    std::lock_guard lock(mutex_);
    return sensorStatus_;
}

StatusRecord<kEngineCheckStatusBodySize> EngineStatusRecords::engineCheckStatus() const {
    std::lock_guard lock(mutex_);
    return engineCheckStatus_;
}

}  // namespace qv
