#include "navigation/serial/NavSerialPort.h"

#include <algorithm>

#include "common/serial/SerialBaudRates.h"

namespace qv {

SerialReadTimeouts NavSerialPort::readTimeoutsFor(int baud) {
    constexpr int kTotalMs = 800;
    constexpr int kBitsPerCharacter = 10;
    const int halfBufferMs = (kReceiveBufferSize / 2) * kBitsPerCharacter * 1000 / baud;
    return SerialReadTimeouts{200'000 / baud, std::max(1, std::min(kTotalMs, halfBufferMs))};
}

void NavSerialPort::open() {
    close();
    openedOnce_ = true;
    if (port_ < 1 || port_ > kMaxOpenPort) return;
    baud_ = normalizeSerialBaudRate(baud_, kDefaultBaud);
    handle_ = serialOpen("COM" + std::to_string(port_), nullptr);
    if (!handle_) return;
    serialConfigure(handle_.get(), std::to_string(baud_) + ",N,8,1");
    serialSetModemLines(handle_.get(), true, true);  // devices without modem lines ignore it
    serialSetReadTimeouts(handle_.get(), readTimeoutsFor(baud_));
    serialPurge(handle_.get());
    serialPurgeOutput(handle_.get());
}

void NavSerialPort::close() {
    fill_ = readPos_ = 0;
    assembler_.reset();
    if (!handle_) return;
    serialPurge(handle_.get());
    serialPurgeOutput(handle_.get());
    serialClose(handle_);
}

void NavSerialPort::setBaud(int baud) {
    if (baud == baud_) return;
    baud_ = baud;
    open();
}

void NavSerialPort::setPort(int port) {
    port_ = port;
    open();
}

bool NavSerialPort::readLine(std::string& line) {
    if (!openedOnce_) open();
    if (!handle_) return false;
    if (readPos_ >= fill_) {
        fill_ = readPos_ = 0;
        int n = serialRead(handle_.get(), receive_.data(), kReceiveBufferSize, nullptr);
        if (n < 0) {
            // The device failed or went away (an adapter unplugged): close, so that the reader
            // opens it again once it is back.
            close();
            return false;
        }
        if (n == kReceiveBufferSize) {
            // A full buffer means input queued faster than it is read: drop the backlog and
            // the partial line, and resume with live input.
            serialPurge(handle_.get());
            serialPurgeOutput(handle_.get());
            assembler_.reset();
            return false;
        }
        if (n == 0) return false;
        fill_ = n;
    }
    while (readPos_ < fill_) {
        if (assembler_.push(receive_[static_cast<size_t>(readPos_++)], line)) return true;
    }
    return false;
}

}  // namespace qv
