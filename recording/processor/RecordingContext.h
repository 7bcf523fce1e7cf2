#pragma once
// What the recorder reads of its neighbours: the system type and its bathymetry frequency,
// whether the sonar's subsystems ping, the bathymetric processing mode and the motion-tolerant
// data mode of the general settings. The program wiring implements it over the application
// object, the sonar facade, the bathymetry state and the general settings.

#include <cstdint>

#include "core/app/SystemType.h"

namespace qv {

enum MotionTolerantMode : int32_t {
    MotionTolerantDiscard = 0,         // drop the motion-tolerant pings
    MotionTolerantKeepBoth = 1,        // the default
    MotionTolerantReplaceSideScan = 2, // record the motion-tolerant pings as the side-scan ones
};

class RecordingContext {
public:
    virtual ~RecordingContext() = default;
    virtual SystemType systemType() const = 0;
    // 0: the system has no bathymetry.
    virtual int bathyFrequency() const = 0;
    // The ping-on field of the sonar subsystem slot 0..3.
    virtual bool subsystemPings(int slot) const = 0;
    // The Processing field of the bathymetric parameters in force (0: processing off).
    virtual int bathyProcessingMode() const = 0;
    virtual int motionTolerantMode() const = 0;
};

}  // namespace qv
