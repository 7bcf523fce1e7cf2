#pragma once
// Turns every survey record into the two messages the navigation merge takes: the cable out
// as an AuxSensorValueMessage (2100) and the ship's grid position, speed and heading as a
// BathyPositionMessage (3004), both posted on the sonarInputBus as sensor input, stamped with
// the program time. It has no settings.

#include "core/config/Subsystem.h"
#include "common/messages/SonarMessage.h"
#include "navigation/network/TarvikSentences.h"

namespace qv {

class MessageProcessor;
class ProgramClock;
class TarvikMessageReceiver;

// The two messages of one record at the given program time (seconds, milliseconds).
SonarMessagePtr surveyCableOutMessage(const TarvikKQSSS& record, int32_t seconds, int32_t milliseconds);
SonarMessagePtr surveyPositionMessage(const TarvikKQSSS& record, int32_t seconds, int32_t milliseconds);

class TarvikMessageNav final : public config::Subsystem {
public:
    // All must outlive the receiver's thread (the bus and the clock are what the observer
    // uses; this object itself may go first).
    TarvikMessageNav(TarvikMessageReceiver& receiver, MessageProcessor& sonarInputBus, ProgramClock& clock)
        : receiver_(receiver), bus_(sonarInputBus), clock_(clock) {}

    // The start step: registers the observer once.
    void start() override { init(); }
    void init();

private:
    TarvikMessageReceiver& receiver_;
    MessageProcessor& bus_;
    ProgramClock& clock_;
    bool registered_ = false;
};

}  // namespace qv
