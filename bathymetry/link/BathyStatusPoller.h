#pragma once
// On the system types whose sonar is reached through another topside no engine runs here:
// the status poller keeps the TVG bytes in line with their source and sends the whole
// parameter record (BathyProcessingStateMessage 7002) on the commandBus whenever the
// parameters or the auxiliary selection changed.

#include <cstdint>

namespace qv {

class BathyEngineLink;

class BathyStatusPoller {
public:
    static constexpr int64_t kAfterSendMs = 200;
    static constexpr int64_t kQuietMs = 500;

    explicit BathyStatusPoller(BathyEngineLink& link) : link_(link) {}

    void run();
    // One pass; returns the pause it asks for.
    int64_t step();

private:
    BathyEngineLink& link_;
    int32_t lastParameters_ = -1;
    int32_t lastAux_ = -1;
};

}  // namespace qv
