#pragma once
// Where the two TVG bytes of the processing block come from, by the parameters' tvgSource:
// 0 none (TVG 0), 1 the frequency band's value, 2 the bathymetric display channel's TVG and
// limit, 3 the manual values. The engine applies the TVG the block carries.

#include "bathymetry/state/BathyParameters.h"

namespace qv {

class DisplayStore;

enum class TvgStore {
    None,        // the TVG bytes did not change
    Parameters,  // store the whole record
    Block,       // store the processing block only (the manual source)
};

// Applies the rule to p. byBand: whether source 1 is applied (the status poller leaves it to
// the observer, which follows the pings' frequency).
TvgStore applyTvgSource(BathyParameters& p, const DisplayStore& store, int bathyFrequency, bool byBand);

}  // namespace qv
