/*
 * Takes a snapshot of what is running and turns the difference between two such snapshots into a
 * notice for the operator, so the caller has to take the first one before the load.
 */
#include "apps/quorvane/ConfigurationLoadNotice.h"

#include "core/settings/StorageIF.h"
#include "core/sonarif/SonarAccess.h"

namespace qv {

RunningOperations runningOperations(const SonarAccess& sonar, StorageIF& storage) {
    RunningOperations running;
    running.transmitting = anySlotTransmits(sonar);
    running.recording = storage.getStorageControl().recordCommand == RecordCommandRecord;
    return running;
}

std::optional<std::string> loadStoppedText(const RunningOperations& before, const RunningOperations& after) {
    // Only a change from on to off counts: recording that was off before and is on after gives no
    // text.
    const bool transmissionStopped = before.transmitting && !after.transmitting;
    const bool recordingStopped = before.recording && !after.recording;
    // Both stops are tested together first, because either single test below would also match and
    // leave the other stop unsaid.
    if (transmissionStopped && recordingStopped)
        return "The loaded configuration switched transmission off and stopped recording. Switch them on again to "
               "go on.";
    if (transmissionStopped) return "The loaded configuration switched transmission off. Switch it on again to go on.";
    if (recordingStopped) return "The loaded configuration stopped recording. Start it again to go on.";
    return std::nullopt;
}

}  // namespace qv
