/*
 * Answers the navigation input's questions from the clock, storage, application and general
 * settings, and carries its results back to them. Nothing is cached here, so a changed value shows
 * at the next call. Results kept in the general settings are stored first and marked as changed
 * afterwards, while parsed times go on to the time synchronisation.
 */
#include "apps/quorvane/ProgramNavigationNeighbours.h"

#include "apps/quorvane/NavigationTimeBridge.h"
#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/StorageServices.h"
#include "apps/quorvane/GeneralSettingsView.h"
#include "navigation/parser/NavParserState.h"

namespace qv {

int64_t ProgramNavigationNeighbours::tickMs() const { return clock_.getTickMs(); }

TimeStamp ProgramNavigationNeighbours::programTime() const { return clock_.getProgramTime(); }

int ProgramNavigationNeighbours::lastBathyElementChannel() const {
    if (!portArrayElements_) return 0;
    const int elements = portArrayElements_();
    // Channels count from 0, so 128 elements give 127; a count of zero or below gives 0, as a
    // missing function does.
    return elements > 0 ? elements - 1 : 0;
}

bool ProgramNavigationNeighbours::isPlayback() const {
    // Every state other than live counts as playback.
    return storage_.getStorageStatus().playbackState != StorageStatus::kPlaybackLive;
}

PingCompletionSettings ProgramNavigationNeighbours::pingSettings() const { return pingCompletionSettings(general_); }

void ProgramNavigationNeighbours::applyPingEffects(const PingCompletionEffects& effects) {
    // The cable-counter readouts of the general settings.
    if (effects.currentCableOut) general_.currentCableOut.store(*effects.currentCableOut);
    // Separate from the cable-out value above: one call may set that and clear these.
    if (effects.clearCableCounters) {
        general_.secondCableValue.store(0);
        general_.thirdCableValue.store(0);
    }
    // The stores above do not mark the settings as changed by themselves; only this flag does.
    if (effects.settingsChanged) general_.markChanged();
}

void ProgramNavigationNeighbours::setMarkNumber(uint32_t markNumber) {
    general_.MarkNumber.store(static_cast<int32_t>(markNumber));
    general_.markChanged();
}

// Marks the settings as changed on every call, even when the value is the same.
void ProgramNavigationNeighbours::setSecondCableValue(float value) {
    general_.secondCableValue.store(value);
    general_.markChanged();
}

bool ProgramNavigationNeighbours::gpsTimeSync() const {
    return general_.TimeSyncSource.load() == static_cast<int>(TimeSyncMode::Gps);
}

void ProgramNavigationNeighbours::navigationTimeParsed(const nav::NavParserState& state, bool fromSensorReader) {
    // The sentence's arrival time (the NmeaTextMessage's own stamp) is the moment the clock
    // is compared at; only sentences of the program's own readers steer it.
    const nav::NavTimeStamp arrived = state.lastNmeaTime();
    // No sentence is dropped here: fromSensorReader is passed along with the time for the callee
    // to act on.
    forwardNavigationTime(sync_, state.navigation(), TimeStamp{arrived.seconds, arrived.milliseconds},
                          fromSensorReader);
}

bool ProgramNavigationNeighbours::bathymetrySystem() const { return app_.bathyFrequency != 0; }

bool ProgramNavigationNeighbours::bathyNavTimePort() const { return app_.sonarNmeaMerge != 0; }

bool ProgramNavigationNeighbours::navigationKeptOnBathySystem() const {
    return app_.traits().keepsNavigationOnBathymetry;
}

}  // namespace qv
