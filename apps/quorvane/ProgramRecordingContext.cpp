/*
 * Reads each value from its source at the moment of the call, so the recorder needs no notice of a
 * change.
 */
#include "apps/quorvane/ProgramRecordingContext.h"

#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

SystemType ProgramRecordingContext::systemType() const { return app_.systemType.load(); }

int ProgramRecordingContext::bathyFrequency() const { return app_.bathyFrequency; }

bool ProgramRecordingContext::subsystemPings(int slot) const {
    // The range test comes first, so a slot outside the count answers false before its
    // configuration is asked for.
    return slot >= 0 && slot < sonar_.getSubsystemCount() && sonar_.getSubsystemConfig(slot).SonarOn != 0;
}

int ProgramRecordingContext::motionTolerantMode() const { return general_.MotionTolerantProcessing.load(); }

}  // namespace qv
