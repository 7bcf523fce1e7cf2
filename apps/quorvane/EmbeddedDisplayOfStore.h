#pragma once
// The display channels as the embedded link sets them from the remote topside: the TVG of the
// bathymetry display and the bottom-track threshold and hold-off, each change made under the
// channel's lock and marked changed.

#include "core/topside/TopsideHandlerDeps.h"
#include "display/store/DisplaySettings.h"

namespace qv {

class EmbeddedDisplayOfStore final : public topside::EmbeddedDisplayChannels {
public:
    explicit EmbeddedDisplayOfStore(DisplaySettings& store) : store_(store) {}

    int32_t tvg(int channel) const override;
    void setTvg(int channel, int32_t value) override;
    void setTrackState(std::optional<float> trackThreshold, std::optional<float> holdoff) override;

private:
    DisplaySettings& store_;
};

}  // namespace qv
