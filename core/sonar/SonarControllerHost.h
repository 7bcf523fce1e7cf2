#pragma once
// What the sonar controller needs of subsystems that sit above it. The program wiring
// implements these over the sonar facade, the network manager, the main window's settings
// and the bathymetry state; tests use small fakes.

#include <cstdint>

#include "common/messages/SonarMessage.h"

namespace qv {

class SonarControllerHost {
public:
    virtual ~SonarControllerHost() = default;
    // Number of slots the facade runs (at most 4); subsystem summaries go only to these.
    virtual int subsystemCount() const = 0;
    // The SonarCommand port of the current network settings (a copy read under the network
    // manager's own lock).
    virtual int sonarCommandPort() const = 0;
    // The main window's "onePPSWendrik" flag: a sonar that reports the falling 1 PPS edge is
    // set back to the rising edge.
    virtual bool onePpsRisingEdgeFix() const = 0;
};

// The bathymetry state's intake of the sonar's array records. Absent (null) in system types
// without bathymetry, where the records are simply not taken.
class BathyArrayIntake {
public:
    virtual ~BathyArrayIntake() = default;
    // Clears both per-side "array data received from the sonar" flags.
    virtual void clearSonarArrayFlags() = 0;
    // Each reads the message only and says whether it was taken.
    virtual bool takeArrayInformation(const SonarMessage& message) = 0;
    virtual bool takeArrayCalibration(const SonarMessage& message) = 0;
};

}  // namespace qv
