#pragma once
// What a serial navigation reader needs of the rest of the program. The navigation input
// object implements it over the settings it holds, storage's playback state, the program
// clock and the sonarInputBus.

#include <cstdint>
#include <vector>

#include "navigation/serial/NmeaTextMessage.h"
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
    virtual NmeaTimeStamp programTime() const = 0;
    // Posts a whole message (header and body) on the sonarInputBus as coming from the local
    // sensor readers (source 4). False when the bus did not take it; the message is then
    // dropped.
    virtual bool postSensorMessage(std::vector<uint8_t> message) = 0;
};

}  // namespace qv
