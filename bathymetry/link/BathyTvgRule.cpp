#include "bathymetry/link/BathyTvgRule.h"

#include "bathymetry/state/BathyProcessingState.h"
#include "display/store/DisplayStore.h"

namespace qv {

void applyTvgSource(BathyProcessingState& state, const DisplayStore& store, int bathyFrequency, bool byBand) {
    if (state.applyTvgSource(byBand, std::nullopt) != BathyProcessingState::kNeedsChannel) return;
    // The display channel of the bathymetry frequency's side-scan.
    const int index = bathyFrequency == 2 ? 2 : bathyFrequency == 3 ? 3 : 4;
    const DisplayChannelSettings channel = store.getChannel(index);
    state.applyTvgSource(byBand, DisplayTvg{channel.TVG, channel.TVGLimit});
}

}  // namespace qv
