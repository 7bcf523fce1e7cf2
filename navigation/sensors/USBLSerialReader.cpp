/*
 * Supplies the shared serial reader with the USBL port, rate and line handler, which wraps each
 * accepted line in a time-stamped NMEA text message and posts it.
 */
#include "navigation/sensors/USBLSerialReader.h"

#include "common/messages/MessageTypes.h"
#include "core/settings/GeneralSettings.h"
#include "navigation/serial/NmeaTextMessage.h"

namespace qv {

USBLSerialReader::USBLSerialReader(Services services, ThreadMode mode) : SerialSensorReader(kUsblProfile, services, mode) {
    launch();
}

int USBLSerialReader::configuredPort() const { return general().USBLPort.load(); }
int USBLSerialReader::configuredBaud() const { return general().USBLBaud.load(); }

bool USBLSerialReader::handleLine(std::string_view line) {
    if (line.empty() || line.front() != '$') return false;
    SonarMessagePtr message = makeNmeaTextMessage(line, openPort(), programTime(), kSerialNavSourceClass,
                                                  kUsblSourceSubClass);
    if (message) {
        // makeNmeaTextMessage has set subsystem 100 and sequence 0, so both are replaced here; the
        // sequence is a low byte, an activity count of 300 giving 44.
        message->header.subsystem = SubsystemLocalSerial;
        message->header.sequence = sequence();
    }
    post(std::move(message));
    return true;
}

}  // namespace qv
