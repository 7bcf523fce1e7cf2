/*
 * Feeds survey records into the bus as ordinary sensor input. Registration puts a callback on the
 * survey receiver; for each record it reads the program clock once, builds a cable message and a
 * position message, and posts them in that order on the receiver's thread. The builders keep no
 * state and take the time as arguments.
 */
#include "navigation/network/TarvikMessageNav.h"

#include "common/engineresults/BathySensorMessages.h"
#include "common/sensors/SensorValueMessages.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "navigation/network/TarvikMessageReceiver.h"

namespace qv {

namespace {

constexpr uint16_t kGridXValid = 0x02, kGridYValid = 0x04, kSpeedValid = 0x20, kHeadingValid = 0x40;

}  // namespace

SonarMessagePtr surveyCableOutMessage(const TarvikKQSSS& record, int32_t seconds, int32_t milliseconds) {
    AuxSensorValueBody body;
    body.seconds = seconds;
    body.milliseconds = milliseconds;
    body.sourceSubClass = kNetworkSensorSubClass;
    body.cableOut = static_cast<float>(record.cableOut);
    // Set for every record, so a cable out of 0 counts as a value too.
    body.cableOutValid = 1;
    return makeSensorValueMessage(AuxSensorValueMessage, body, SubsystemNetworkSensor, 0, 0);
}

SonarMessagePtr surveyPositionMessage(const TarvikKQSSS& record, int32_t seconds, int32_t milliseconds) {
    BathyPositionBody body;
    body.seconds = static_cast<uint32_t>(seconds);
    // 250 ms becomes 250000000 ns; a full second's 999 ms still fits 32 bits.
    body.nanoseconds = static_cast<uint32_t>(milliseconds) * 1'000'000u;
    // Names the four fields filled below; a field added here needs its flag as well.
    body.flags = kGridXValid | kGridYValid | kSpeedValid | kHeadingValid;
    body.gridX = record.shipX;
    body.gridY = record.shipY;
    body.speed = static_cast<float>(record.shipSpeed);
    body.heading = static_cast<float>(record.shipGyro);
    return makeSensorValueMessage(BathyPositionMessage, body, SubsystemNetworkSensor, 0, 0);
}

void TarvikMessageNav::init() {
    // A second registration would post both messages twice for each record.
    if (registered_) return;
    registered_ = true;
    // Observers cannot be removed: the callback holds what outlives the receiver, not this.
    MessageProcessor* bus = &bus_;
    ProgramClock* clock = &clock_;
    receiver_.addSSSObserver([bus, clock](const TarvikKQSSS& record) {
        // Read once, so both messages carry the same time. The record's own time is not used.
        const TimeStamp now = clock->getProgramTime();
        // A message the bus does not take is freed here.
        if (SonarMessagePtr cable = surveyCableOutMessage(record, now.seconds, now.milliseconds))
            bus->postMessage(std::move(cable), MessageSourceSensor);
        if (SonarMessagePtr position = surveyPositionMessage(record, now.seconds, now.milliseconds))
            bus->postMessage(std::move(position), MessageSourceSensor);
    });
}

}  // namespace qv
