#pragma once
// What a serial navigation reader needs of the rest of the program. The navigation input
// object implements it over the settings it holds, storage's playback state, the program
// clock and the sonarInputBus.

#include "common/messages/SonarMessage.h"
#include "core/clock/TimeStamp.h"
#include "navigation/settings/NavSettings.h"

namespace qv {

class NavReaderServices {
public:
    virtual ~NavReaderServices() = default;
    // A whole copy of the navigation settings in force.
    virtual NavSettings navSettings() const = 0;
    // True while a recording is being played back; the readers keep their ports closed.
    virtual bool isPlayback() const = 0;
    // The program clock (kept by time synchronisation).
    virtual TimeStamp programTime() const = 0;
    // Posts the message on the sonarInputBus as coming from the local sensor readers
    // (MessageSourceSensor). True: the bus took it and message is null. False: the bus did
    // not take it and the caller still holds it.
    virtual bool postSensorMessage(SonarMessagePtr& message) = 0;
};

}  // namespace qv
