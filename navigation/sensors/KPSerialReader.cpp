/*
 * Turns each line that begins with a number into a kilometre-point message, stamped with the
 * program time and sent through the base class, which owns the port and the thread.
 */
#include "navigation/sensors/KPSerialReader.h"

#include <cstdlib>
#include <string>

#include "common/sensors/SensorValueMessages.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

KPSerialReader::KPSerialReader(Services services, ThreadMode mode) : SerialSensorReader(kKilometrePointProfile, services, mode) {
    launch();
}

int KPSerialReader::configuredPort() const { return general().KPPort.load(); }
int KPSerialReader::configuredBaud() const { return general().KPBaud.load(); }

bool KPSerialReader::handleLine(std::string_view line) {
    if (general().KPParser.load() != 0) return false;
    // strtof needs a terminating null, which a string_view does not promise.
    const std::string text(line);
    char* end = nullptr;
    const float kp = std::strtof(text.c_str(), &end);
    // No number was read, as on an empty line; "12.5 km" still gives 12.5.
    if (end == text.c_str()) return false;
    const TimeStamp now = programTime();
    KpValueBody body;
    body.seconds = now.seconds;
    body.milliseconds = now.milliseconds;
    body.kilometrePoint = kp;
    post(makeSensorValueMessage(KpValueMessage, body, SubsystemLocalSerial, static_cast<uint8_t>(openPort()),
                                sequence()));
    return true;
}

}  // namespace qv
