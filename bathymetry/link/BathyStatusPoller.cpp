/*
 * Compares the state's two change counts with those of the last post and sends the full parameter
 * block when either differs; run() then waits as long as step() asks.
 */
#include "bathymetry/link/BathyStatusPoller.h"

#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/link/BathyTvgRule.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/NetworkManager.h"

namespace qv {

void BathyStatusPoller::run() {
    while (!link_.stopRequested()) link_.pause(step());
}

int64_t BathyStatusPoller::step() {
    const BathyLinkServices& s = link_.services();
    applyTvgSource(s.state, s.displaySettings, s.app.bathyFrequency, false);
    // Both counts are read before the parameters, so a change landing in between is posted again
    // next pass, not missed.
    const int32_t parameters = s.state.getChangeCount();
    const int32_t aux = s.state.getAuxChangeCount();
    if (parameters == lastParameters_ && aux == lastAux_) return kQuietMs;
    lastParameters_ = parameters;
    lastAux_ = aux;
    const BathyParameters::Bytes body = s.state.getParameters().bytes();
    s.network.postBathyParametersToSonar(body);
    return kAfterSendMs;
}

}  // namespace qv
