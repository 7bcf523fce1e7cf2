/*
 * Puts the serial port functions behind the SerialPortIO interface. The opener builds a "COMn"
 * name, opens it and hands the resulting handle to a port object, which forwards its calls to that
 * handle and closes the device when destroyed. The text made by serialSettingsText has the form
 * that the settings argument of open is parsed in.
 */
#include "common/serial/SerialPortIO.h"

#include <string>

namespace qv {

namespace {

class TermiosSerialPort final : public SerialPortIO {
public:
    explicit TermiosSerialPort(SerialHandlePtr handle) : handle_(std::move(handle)) {}
    // The closing sequence: what was not read or sent is discarded, then the device closes.
    ~TermiosSerialPort() override {
        // The purges need the device open, so serialClose comes last.
        serialPurge(handle_.get());
        serialPurgeOutput(handle_.get());
        serialClose(handle_);
    }

    int read(void* buffer, int count, int* breakFlag) override {
        return serialRead(handle_.get(), buffer, count, breakFlag);
    }
    int write(const void* data, int count) override { return serialWrite(handle_.get(), data, count); }
    int sendBreak() override { return serialSendBreak(handle_.get()); }
    void setReadTimeouts(SerialReadTimeouts timeouts) override { serialSetReadTimeouts(handle_.get(), timeouts); }
    void setModemLines(bool dtr, bool rts) override { serialSetModemLines(handle_.get(), dtr, rts); }
    void purge() override { serialPurge(handle_.get()); }
    void purgeOutput() override { serialPurgeOutput(handle_.get()); }

private:
    SerialHandlePtr handle_;
};

}  // namespace

std::unique_ptr<SerialPortIO> TermiosSerialPortOpener::open(int comPort, const char* settings) {
    if (comPort < 1 || comPort > 255) return nullptr;
    SerialHandlePtr handle = serialOpen("COM" + std::to_string(comPort), settings);
    if (!handle) return nullptr;
    return std::make_unique<TermiosSerialPort>(std::move(handle));
}

// parseSerialLineSettings raises the case before comparing, so these lower-case letters are
// accepted there.
char serialParityLetter(int parity) {
    switch (parity) {
    case 0: return 'e';
    case 1: return 'o';
    case 3: return 'm';
    case 4: return 's';
    default: return 'n';
    }
}

// Baud 9600, parity 2 and 8 data bits give "9600,n,8,1".
std::string serialSettingsText(int baud, int parity, int dataBits) {
    return std::to_string(baud) + "," + serialParityLetter(parity) + "," + std::to_string(dataBits) + ",1";
}

}  // namespace qv
