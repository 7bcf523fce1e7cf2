/*
 * Asks the state to apply its TVG source without a display value first, and only when it answers
 * kNeedsChannel reads the display channel and calls again with that channel's TVG and limit.
 */
#include "bathymetry/link/BathyTvgRule.h"

#include "bathymetry/state/BathyProcessingState.h"
#include "common/messages/SubsystemNumbers.h"
#include "display/store/DisplaySettings.h"

namespace qv {

void applyTvgSource(BathyProcessingState& state, const DisplaySettings& store, int bathyFrequency, bool byBand) {
    if (state.applyTvgSource(byBand, std::nullopt) != BathyProcessingState::kNeedsChannel) return;
    // The display channel of the bathymetry frequency's side-scan: channels 2..4 show slots 1..3.
    const int index = bathySlotOfFrequency(bathyFrequency) + 1;
    const DisplayChannelSettings channel = store.getChannel(index);
    state.applyTvgSource(byBand, DisplayTvg{channel.TVG, channel.TVGLimit});
}

}  // namespace qv
