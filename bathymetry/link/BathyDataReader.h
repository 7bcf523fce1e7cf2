#pragma once
// The data reader link (BathyDataIn): receives the engine's results and posts them on the
// sonarInputBus (MessageSource 7, or 8 while a file plays back). The per-side bathymetry
// results (3000) go through the reorder buffer first, so they leave in ping order; a result
// too short to hold its ping number is dropped. Keep-alives are answered.

#include "bathymetry/link/BathyLinkThread.h"
#include "bathymetry/link/BathyReorderBuffer.h"

namespace qv {

class BathyDataReader final : public BathyLinkThread {
public:
    static constexpr int kBufferBytes = 1024 * 1024;
    static constexpr int64_t kPassPauseMs = 30;
    static constexpr int64_t kHoldOffMs = 2000;

    explicit BathyDataReader(BathyEngineLink& link);

    void begin() override;
    void step() override;

    const BathyReorderBuffer& reorder() const { return reorder_; }

private:
    void takeBathymetry(int length);

    BathyReorderBuffer reorder_;
    bool skipPause_ = false;
};

}  // namespace qv
