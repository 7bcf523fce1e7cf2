/*
 * Passes the remote topside's display changes on to the settings store, which stays the only
 * holder of the values.
 */
#include "apps/quorvane/EmbeddedDisplayOfStore.h"

namespace qv {

namespace {

constexpr int kTrackedChannels = 2;   // the two side-scan channels track the bottom
constexpr int kHoldoffChannels = 5;

}  // namespace

int32_t EmbeddedDisplayOfStore::tvg(int channel) const { return store_.getChannel(channel).TVG; }

void EmbeddedDisplayOfStore::setTvg(int channel, int32_t value) {
    store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
        // Both gains are kept equal, although tvg() reads back only the first.
        c.TVG = value;
        c.TVG2 = value;
    });
}

void EmbeddedDisplayOfStore::setTrackState(std::optional<float> trackThreshold, std::optional<float> holdoff) {
    for (int channel = 0; channel < kHoldoffChannels; ++channel) {
        // Skips a channel that has nothing to set, so that it is not marked changed. A threshold
        // alone touches channels 0 and 1, a hold-off alone touches 0 to 4, and with neither given
        // no channel is touched.
        if (!holdoff && !(trackThreshold && channel < kTrackedChannels)) continue;
        store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
            if (trackThreshold && channel < kTrackedChannels) c.TrackThreshold = *trackThreshold;
            if (holdoff) c.Holdoff = *holdoff;
        });
    }
}

}  // namespace qv
