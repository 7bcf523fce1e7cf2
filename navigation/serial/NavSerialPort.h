#pragma once
// One navigation serial port: opens COM 1..99 at 8 data bits, no parity, one stop bit,
// and cuts the received bytes into lines (NavLineAssembler).

#include <array>
#include <cstddef>
#include <string>

#include "common/serial/SerialPort.h"
#include "navigation/serial/NavLineAssembler.h"

namespace qv {

class NavSerialPort {
public:
    static constexpr int kReceiveBufferSize = 2048;
    static constexpr int kMaxOpenPort = 99;
    static constexpr int kDefaultBaud = 4800;

    NavSerialPort() = default;
    ~NavSerialPort() { close(); }
    NavSerialPort(const NavSerialPort&) = delete;
    NavSerialPort& operator=(const NavSerialPort&) = delete;

    // Closes the port when open, then opens the configured one when it lies in 1..99.
    void open();
    void close();
    // Stores the rate and reopens when it differs from the current one.
    void setBaud(int baud);
    // Stores the port and reopens (0 closes).
    void setPort(int port);
    // The next complete line of more than two characters, its line end a single line feed.
    bool readLine(std::string& line);

    bool isOpen() const { return handle_ != nullptr; }
    int port() const { return port_; }
    int baud() const { return baud_; }

    // Read time-outs for a rate: the interval is two character times (2 x 10^5 / baud ms).
    // The total is 800 ms, shortened at high rates so that a stream arriving at line speed
    // fills at most half the receive buffer in one read: only a backlog fills it.
    static SerialReadTimeouts readTimeoutsFor(int baud);

private:
    SerialHandlePtr handle_;
    int port_ = 0;
    int baud_ = kDefaultBaud;
    std::array<char, kReceiveBufferSize> receive_{};
    int fill_ = 0;
    int readPos_ = 0;
    NavLineAssembler assembler_;
    bool openedOnce_ = false;
};

}  // namespace qv
