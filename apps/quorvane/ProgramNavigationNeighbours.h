#pragma once
// What the navigation input needs of the program around it, over the subsystems that exist:
// storage's playback state, the general settings, time synchronisation and the application.
//
// The bathymetry parameters' number of port array elements comes as a function (without one
// element channel 0 counts as the last).
//
// The cable-out values the merge hands back (current cable out, second and third cable counter
// values) go to the general settings' readouts. On bathymetric types whose sentences the
// engine parses, the NavTime port is still parsed here when the system type says so (the
// application's sonarNmeaMerge), so that a time source there steers the time synchronisation.

#include <functional>
#include <utility>

#include "navigation/merge/NavigationNeighbours.h"

namespace qv {

class COkarn2App;
class GeneralSettings;
class ProgramClock;
class StorageAccess;
class TimeSync;

class ProgramNavigationNeighbours final : public NavigationNeighbours {
public:
    // None owned; each must outlive this object.
    ProgramNavigationNeighbours(COkarn2App& app, GeneralSettings& general, StorageAccess& storage,
                                ProgramClock& clock, TimeSync& sync, std::function<int()> portArrayElements = {})
        : app_(app),
          general_(general),
          storage_(storage),
          clock_(clock),
          sync_(sync),
          portArrayElements_(std::move(portArrayElements)) {}

    int64_t tickMs() const override;
    TimeStamp programTime() const override;
    bool isPlayback() const override;
    int lastBathyElementChannel() const override;
    PingCompletionSettings pingSettings() const override;
    void applyPingEffects(const PingCompletionEffects& effects) override;
    void setMarkNumber(uint32_t markNumber) override;
    void setSecondCableValue(float value) override;
    bool gpsTimeSync() const override;
    void navigationTimeParsed(const nav::NavParserState& state, bool fromSensorReader) override;
    bool bathymetrySystem() const override;
    bool navigationKeptOnBathySystem() const override;
    bool bathyNavTimePort() const override;

private:
    COkarn2App& app_;
    GeneralSettings& general_;
    StorageAccess& storage_;
    ProgramClock& clock_;
    TimeSync& sync_;
    std::function<int()> portArrayElements_;
};

}  // namespace qv
