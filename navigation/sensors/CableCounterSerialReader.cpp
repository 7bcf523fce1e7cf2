/*
 * Turns a line from the cable counter's serial port into a time-stamped sensor message. The base
 * class owns the port, the thread and the line splitting, and calls back here for the port, the
 * baud rate and each line. The parser code is loaded per line, so a change applies from the next
 * line on.
 */
#include "navigation/sensors/CableCounterSerialReader.h"

#include "common/sensors/SensorValueMessages.h"
#include "core/settings/GeneralSettings.h"
#include "navigation/sensors/CableCounterFormats.h"

namespace qv {

CableCounterSerialReader::CableCounterSerialReader(Services services, ThreadMode mode)
    : SerialSensorReader(kCableCounterProfile, services, mode) {
    // Started here and not in the base constructor, from where the overrides below could not be
    // reached yet.
    launch();
}

int CableCounterSerialReader::configuredPort() const { return general().CableCounterPort.load(); }
int CableCounterSerialReader::configuredBaud() const { return general().CableCounterBaud.load(); }

bool CableCounterSerialReader::handleLine(std::string_view line) {
    const TimeStamp now = programTime();
    const auto reading = parseCableCounterLine(general().CableCounterParser.load(), line);
    if (!reading) return false;
    AuxSensorValueBody body;
    body.seconds = now.seconds;
    body.milliseconds = now.milliseconds;
    body.cableOut = reading->cableOut;
    body.secondValue = reading->secondValue;
    body.thirdValue = reading->thirdValue;
    body.cableOutValid = reading->cableOutValid;
    body.secondValueValid = reading->secondValueValid;
    body.thirdValueValid = reading->thirdValueValid;
    // Posted also when the format left the cable out invalid: the merge then ignores it.
    post(makeSensorValueMessage(AuxSensorValueMessage, body, SubsystemLocalSerial, static_cast<uint8_t>(openPort()),
                                sequence()));
    return true;
}

}  // namespace qv
