#pragma once
// The latest status records of the bathymetry engine as the main window keeps them: the
// engine check status always, the engine status only while the bathymetric results display
// is open, the sensor status only while the auxiliary sensor dialog is open (each cleared when
// its window opens, so it never shows the counters or statistics of an earlier opening). The windows
// set their open flags and read copies; each record carries a count that moves with every
// update so a window can tell whether to redraw.
//
// Thread-safe: the bus workers write, the user-interface thread reads.

#include <array>
#include <cstdint>
#include <mutex>

#include "core/preprocess/EngineStatusReceiver.h"

namespace qv {

template <std::size_t N>
struct StatusRecord {
    std::array<uint8_t, N> body{};
    uint32_t updates = 0;  // 0: never received
};

class EngineStatusRecords final : public EngineStatusReceiver {
public:
    void setResultsDisplayOpen(bool open);
    void setSensorDialogOpen(bool open);

    void takeEngineStatus(std::span<const uint8_t, kEngineStatusBodySize> body) override;
    void takeSensorStatus(std::span<const uint8_t, kEngineSensorStatusBodySize> body) override;
    void takeEngineCheckStatus(std::span<const uint8_t, kEngineCheckStatusBodySize> body) override;

    StatusRecord<kEngineStatusBodySize> engineStatus() const;
    StatusRecord<kEngineSensorStatusBodySize> sensorStatus() const;
    StatusRecord<kEngineCheckStatusBodySize> engineCheckStatus() const;

private:
    mutable std::mutex mutex_;
    bool resultsDisplayOpen_ = false;
    bool sensorDialogOpen_ = false;
    StatusRecord<kEngineStatusBodySize> engineStatus_;
    StatusRecord<kEngineSensorStatusBodySize> sensorStatus_;
    StatusRecord<kEngineCheckStatusBodySize> engineCheckStatus_;
};

}  // namespace qv
