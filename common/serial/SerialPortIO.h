#pragma once
// One open serial port behind an interface, so that the threads that own a port (serial
// outputs, remote serial bridges, sensor readers, the modem monitor) can be driven by a fake
// in tests: a pseudo-terminal carries no break and sends none. The program uses the termios
// ports of SerialPort.h.
//
// A SerialPortIO belongs to the one thread that opened it; destroying it closes the port
// (discarding what was not yet read or sent, as the closing sequence does).

#include <memory>
#include <string>

#include "common/serial/SerialPort.h"

namespace qv {

class SerialPortIO {
public:
    virtual ~SerialPortIO() = default;
    // As serialRead: bytes read, 0 on time-out, -1 when the device failed or went away.
    // breakFlag (when given) becomes 1 when a break arrived during the call, else 0.
    virtual int read(void* buffer, int count, int* breakFlag) = 0;
    // Bytes written; 0 on failure.
    virtual int write(const void* data, int count) = 0;
    // Non-zero on success.
    virtual int sendBreak() = 0;
    virtual void setReadTimeouts(SerialReadTimeouts timeouts) = 0;
    // Raises or drops DTR and RTS where the device has modem lines.
    virtual void setModemLines(bool dtr, bool rts) = 0;
    virtual void purge() = 0;
    virtual void purgeOutput() = 0;
};

class SerialPortOpener {
public:
    virtual ~SerialPortOpener() = default;
    // Opens COM comPort (1..255) with a settings text "baud,parity,data,stop" (or none);
    // null when the port does not open.
    virtual std::unique_ptr<SerialPortIO> open(int comPort, const char* settings) = 0;
};

// The ports of this computer, through SerialPort.h and the COM-port mapping of
// SerialDevicePath.h.
class TermiosSerialPortOpener final : public SerialPortOpener {
public:
    std::unique_ptr<SerialPortIO> open(int comPort, const char* settings) override;
};

// The settings text of a port entry: "%i,%c,%i,%i" with baud, the parity letter of the
// parity code (0 'e', 1 'o', 2 'n', 3 'm', 4 's'; any other 'n'), data bits and one stop bit.
char serialParityLetter(int parity);
std::string serialSettingsText(int baud, int parity, int dataBits);

}  // namespace qv
