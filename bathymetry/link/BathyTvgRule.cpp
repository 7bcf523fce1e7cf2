#include "bathymetry/link/BathyTvgRule.h"

#include <algorithm>

#include "display/store/DisplayStore.h"

namespace qv {

namespace {

uint8_t byteOf(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

TvgStore applyTvgSource(BathyParameters& p, const DisplayStore& store, int bathyFrequency, bool byBand) {
    ProcessingParameterBlock& b = p.block;
    const uint8_t tvg = b.tvgPer100m, limit = b.tvgLimit;
    TvgStore kind = TvgStore::Parameters;
    switch (p.tvgSource) {
        case BathyParameters::kTvgNone:
            b.tvgPer100m = 0;
            p.manualTvg = 0;
            b.tvgLimit = p.manualTvgLimit;
            break;
        case BathyParameters::kTvgByBand: {
            if (!byBand) return TvgStore::None;
            const uint8_t value = bandOfSetting(p.frequencyBand).tvgValue;
            b.tvgPer100m = value;
            p.manualTvg = value;
            b.tvgLimit = p.manualTvgLimit;
            break;
        }
        case BathyParameters::kTvgDisplayChannel: {
            const int index = bathyFrequency == 2 ? 2 : bathyFrequency == 3 ? 3 : 4;
            const DisplayChannelSettings channel = store.getChannel(index);
            b.tvgPer100m = p.manualTvg = byteOf(channel.TVG);
            b.tvgLimit = p.manualTvgLimit = byteOf(channel.TVGLimit);
            break;
        }
        case BathyParameters::kTvgManual:
            b.tvgPer100m = p.manualTvg;
            b.tvgLimit = p.manualTvgLimit;
            kind = TvgStore::Block;
            break;
        default:
            return TvgStore::None;
    }
    return b.tvgPer100m != tvg || b.tvgLimit != limit ? kind : TvgStore::None;
}

}  // namespace qv
