#pragma once
// What the navigation merge and the serial navigation readers need of the subsystems around
// them: storage's playback state, the bathymetry parameters and the general settings. The program's wiring implements it over those subsystems.

#include <cstdint>

#include "navigation/merge/PingCompletion.h"

namespace qv {

class NavigationNeighbours {
public:
    virtual ~NavigationNeighbours() = default;

    // Storage: a recording is being played back.
    virtual bool isPlayback() const = 0;
    // Bathymetry parameters: the channel of the last element message of a bathymetric ping
    // (number of port array elements - 1).
    virtual int lastBathyElementChannel() const = 0;

    // General settings: the values the ping completion reads (its heightOffset is the
    // merge's own and is ignored here), and the write-backs, each followed by markChanged.
    virtual PingCompletionSettings pingSettings() const = 0;
    virtual void applyPingEffects(const PingCompletionEffects& effects) = 0;
};

}  // namespace qv
