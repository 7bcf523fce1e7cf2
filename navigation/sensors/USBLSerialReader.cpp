#include "navigation/sensors/USBLSerialReader.h"

#include "common/messages/MessageTypes.h"
#include "core/settings/GeneralSettings.h"
#include "navigation/serial/NmeaTextMessage.h"

namespace qv {

const SensorReaderProfile USBLSerialReader::kProfile{
    .threadName = "USBLReader",
    .highestPort = 255,
    .noPortSleepMs = 5000,
    .openFailedSleepMs = 2500,
    .afterOpenSleepMs = 50,
    .silenceMs = 4000,
    .passMs = 50,
    .readSize = 1024,
    .longestLine = 256,
    .reopenSleepMs = 0,
    .takesEmptyLines = false,
};

USBLSerialReader::USBLSerialReader(Services services, ThreadMode mode) : SerialSensorReader(kProfile, services, mode) {
    launch();
}

int USBLSerialReader::configuredPort() const { return general().USBLPort.load(); }
int USBLSerialReader::configuredBaud() const { return general().USBLBaud.load(); }

bool USBLSerialReader::handleLine(std::string_view line) {
    if (line.empty() || line.front() != '$') return false;
    SonarMessagePtr message = makeNmeaTextMessage(line, openPort(), programTime(), kSerialNavSourceClass,
                                                  kUsblSourceSubClass);
    if (message) {
        message->header.subsystem = SubsystemLocalSerial;
        message->header.sequence = sequence();
    }
    post(std::move(message));
    return true;
}

}  // namespace qv
