#pragma once
// The control link (BathyCommand): sends the engine the processing parameters (3031), the
// auxiliary sensor selection (3034), resets (1047) and the stored calibration records (1011)
// as their change counters move, answers keep-alives, and at the stop sends the local engine
// its ShutdownMessage (25).
//
// After the link connects it sends the parameters and the selection on two passes, and the
// stored calibrations again: an engine that connects anew has none. On a quiet pass the first
// of these that applies goes: parameters, the bathymetric slot's transmit switch (a reset),
// the selection, a reset request, the calibration of each side.

#include <array>

#include "bathymetry/link/BathyLinkThread.h"

namespace qv {

class BathyControlLink final : public BathyLinkThread {
public:
    static constexpr int kBufferBytes = 32 * 1024;
    static constexpr int64_t kPassPauseMs = 100;
    static constexpr int64_t kHoldOffMs = 20000;
    static constexpr int64_t kShutdownPauseMs = 250;

    explicit BathyControlLink(BathyEngineLink& link);

    void begin() override;
    void step() override;
    void finish() override;

private:
    enum class SendState { Quiet, Parameters, Options };

    void onConnected() override;
    // One pending change sent: true when something was due (sent or failed).
    bool sendPendingChange();
    bool sendParameters();
    bool sendOptions();
    void supervise();

    SendState sendState_ = SendState::Quiet;
    SonarMessagePtr parameters_;
    SonarMessagePtr options_;
    SonarMessagePtr reset_;
    SonarMessagePtr shutdown_;
    int32_t lastParameters_ = -1;
    int32_t lastSonarOn_ = -1;
    int32_t lastAux_ = -1;
    int32_t lastReset_ = -1;
    std::array<int32_t, 2> lastCalibration_{-1, -1};
};

}  // namespace qv
