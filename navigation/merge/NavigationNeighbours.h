#pragma once
// What the navigation merge and the serial navigation readers need of the subsystems around
// them: storage's playback state, the bathymetry parameters and the general settings. The program's wiring implements it over those subsystems.

#include <cstdint>

#include "core/clock/TimeStamp.h"
#include "navigation/merge/PingCompletion.h"

namespace qv {

namespace nav {
class NavParserState;
}

class NavigationNeighbours {
public:
    virtual ~NavigationNeighbours() = default;

    // The program clock: its tick (ms) and its time.
    virtual int64_t tickMs() const = 0;
    virtual TimeStamp programTime() const = 0;

    // Storage: a recording is being played back.
    virtual bool isPlayback() const = 0;
    // Bathymetry parameters: the channel of the last element message of a bathymetric ping
    // (number of port array elements - 1).
    virtual int lastBathyElementChannel() const = 0;

    // General settings: the values the ping completion reads (its heightOffset is the
    // merge's own and is ignored here), and the write-backs, each followed by markChanged.
    virtual PingCompletionSettings pingSettings() const = 0;
    virtual void applyPingEffects(const PingCompletionEffects& effects) = 0;
    // The current event number changed through an EVT or EMA sentence.
    virtual void setMarkNumber(uint32_t markNumber) = 0;
    // A cable counter's second value arrived.
    virtual void setSecondCableValue(float value) = 0;
    // Time synchronisation in GPS mode (TimeSyncSource 1).
    virtual bool gpsTimeSync() const = 0;
    // A sentence with a time (result 4 or 5) was parsed into state; time synchronisation reads
    // the state's sentence store. fromSensorReader: the message came from a local reader.
    virtual void navigationTimeParsed(const nav::NavParserState& state, bool fromSensorReader) = 0;

    // Application: a system with bathymetry (bathymetry frequency not 0) leaves navigation to
    // the bathymetry engine, except the system types that keep it here; on such systems the
    // time port's sentences are parsed only when the system type asks for it.
    virtual bool bathymetrySystem() const = 0;
    virtual bool navigationKeptOnBathySystem() const = 0;  // a trait of the sonar model
    virtual bool bathyNavTimePort() const = 0;
};

}  // namespace qv
