#pragma once
// The observer on the displayBus that follows the processed stream for the bathymetry: the
// slant range of the bathymetric side-scan pings, the sound speed the engine measures and,
// with AutoDistanceBinningDepth on, the automatic bin size of distance binning from the
// engine's altitudes averaged over 3 s. A new bin size goes to the binning settings (with the
// swath width of 400 bins a side) and into the processing block as MaxCrossTrackAverage, so
// the engine averages over one bin.
//
// Registers on the displayBus when made, leaves it before it goes.

#include <cstdint>

#include "bathymetry/link/BathyLinkServices.h"
#include "core/bus/MessageObserver.h"
#include "display/kernels/TimeWindowAverage.h"

namespace qv {

class BathyInterfaceProcessorPost final : public MessageObserver {
public:
    static constexpr double kAverageWindowSeconds = 3.0;

    explicit BathyInterfaceProcessorPost(const BathyLinkServices& services);
    ~BathyInterfaceProcessorPost() override;
    BathyInterfaceProcessorPost(const BathyInterfaceProcessorPost&) = delete;
    BathyInterfaceProcessorPost& operator=(const BathyInterfaceProcessorPost&) = delete;

    void process(const SonarMessage* message, int32_t source, int32_t extra) override;

    float range() const { return range_; }
    float soundSpeed() const { return soundSpeed_; }

private:
    void takeAltitude(const SonarMessage& message);

    BathyLinkServices services_;  // references only: a copy
    TimeWindowAverage altitudeAverage_;
    float range_ = 0;          // m, slant range of the last bathymetric side-scan ping
    float soundSpeed_ = 1500;  // m/s
};

}  // namespace qv
