#include "apps/quorvane/EmbeddedDisplayOfStore.h"

namespace qv {

namespace {

constexpr int kTrackedChannels = 2;   // the two side-scan channels track the bottom
constexpr int kHoldoffChannels = 5;

}  // namespace

int32_t EmbeddedDisplayOfStore::tvg(int channel) const { return store_.getChannel(channel).TVG; }

void EmbeddedDisplayOfStore::setTvg(int channel, int32_t value) {
    LockedChannel c = store_.lockChannel(channel);
    c->TVG = value;
    c->TVG2 = value;
    c.markChanged();
}

void EmbeddedDisplayOfStore::setTrackState(float trackThreshold, float holdoff) {
    for (int channel = 0; channel < kHoldoffChannels; ++channel) {
        LockedChannel c = store_.lockChannel(channel);
        if (channel < kTrackedChannels) c->TrackThreshold = trackThreshold;
        c->Holdoff = holdoff;
        c.markChanged();
    }
}

}  // namespace qv
