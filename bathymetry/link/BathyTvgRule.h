#pragma once
// Keeps the two TVG bytes of the processing block in line with their source (the state's
// applyTvgSource); the bathymetric display channel's TVG and limit are read from the display
// store only when the source takes them.

namespace qv {

class BathyProcessingState;
class DisplaySettings;

// byBand: whether the frequency band's value is applied (the status poller leaves it to the
// observer, which follows the pings' frequency).
void applyTvgSource(BathyProcessingState& state, const DisplaySettings& store, int bathyFrequency, bool byBand);

}  // namespace qv
