#pragma once
// The data output link (BathyDataOut): sends the engine what the bus observer queued for it
// (the interferometric pings and the forwarded sensor messages), and the water sound speed
// (PressureSensorMessage 2060) whenever the link connects; answers keep-alives. At the stop
// it frees what is still queued.

#include "bathymetry/link/BathyLinkThread.h"

namespace qv {

class BathyDataOutput final : public BathyLinkThread {
public:
    static constexpr int kBufferBytes = 64 * 1024;
    static constexpr int64_t kQueueWaitMs = 100;
    static constexpr int64_t kFailurePauseMs = 100;
    static constexpr int kBatch = 64;  // queue entries sent in one pass at most

    explicit BathyDataOutput(BathyEngineLink& link);

    void begin() override;
    void step() override;
    void finish() override;

    // The put time-out of a connection record's Timeout: negative 20 s, below 1 s 1 s, else
    // the value up to 600 s.
    static int putTimeoutOf(int32_t timeoutMs);

private:
    void onConnected() override { greet_ = true; }
    bool sendSoundSpeed();

    SonarMessagePtr pressure_;
    int putTimeoutMs_ = 0;       // 0 until the first connection after a disconnect
    int configuredTimeoutMs_ = 0;
    bool greet_ = false;
};

}  // namespace qv
