#pragma once
// Serial port primitives: open, configure, read, write, break, purge and close a COM port.
// A SerialHandle belongs to the thread that opened it; no function here takes a lock.
//
// Port names are "COMn" (n 1..255); the device behind COM n comes from SerialDevicePath.h.
// The port is opened for exclusive use, in raw mode, with the line settings it already had
// until a settings text is applied.

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/serial/LineStatusDecoder.h"

namespace qv {

// How long serialRead waits. totalMs bounds the whole call. intervalMs < 0 returns as soon
// as any bytes arrived; intervalMs >= 0 keeps reading until the line stays quiet that long
// after a byte (or the count is reached, or totalMs passes).
struct SerialReadTimeouts {
    int intervalMs = -1;
    int totalMs = 0;
};

struct SerialHandle {
    static constexpr uint32_t kLiveTag = 1064;
    static constexpr uint32_t kClosedTag = 1;
    static constexpr size_t kNameCapacity = 32;  // 31 characters and the NUL

    uint32_t tag = kLiveTag;
    int device = -1;
    char name[kNameCapacity] = {};
    SerialReadTimeouts readTimeouts;
    LineStatusDecoder lineStatus;

    SerialHandle() = default;
    SerialHandle(const SerialHandle&) = delete;
    SerialHandle& operator=(const SerialHandle&) = delete;
    ~SerialHandle();  // closes a device still open
};

using SerialHandlePtr = std::unique_ptr<SerialHandle>;

// Line settings in the device-control text form "baud,parity,data,stop", e.g. "9600,N,8,1";
// parity is one of N E O M S, data bits 5..8, stop bits 1, 1.5 or 2. Trailing fields may be
// left out. A text that does not parse as a whole yields none.
struct SerialLineSettings {
    int baud = 0;
    char parity = 'N';
    int dataBits = 8;
    int stopBitsTimesTwo = 2;  // 2 = one, 3 = one and a half, 4 = two
};
bool parseSerialLineSettings(std::string_view text, SerialLineSettings& out);

// Null when the device cannot be opened (absent, in use, not a terminal); settings may be null.
SerialHandlePtr serialOpen(std::string_view portName, const char* settings);
// Opens the device named by the handle; 1 opened, 0 failed (device left invalid).
int serialOpenDevice(SerialHandle* h, const char* settings);
// Applies the settings text over the port's current line settings, then purges both ways.
// A text that does not parse leaves the line settings as they were.
void serialConfigure(SerialHandle* h, std::string_view settings);
// Returns as soon as bytes arrived, waiting at most seconds for the first one.
void serialSetReadTimeout(SerialHandle* h, float seconds);
void serialSetReadTimeouts(SerialHandle* h, SerialReadTimeouts timeouts);
// Reads up to count bytes. count <= 0 returns 0 and leaves breakFlag alone; otherwise
// breakFlag (when given) becomes 1 when a break arrived during the call, else 0.
// Returns the bytes read, 0 on time-out, -1 when the device failed or went away (the caller
// closes the port and opens it again).
int serialRead(SerialHandle* h, void* buffer, int count, int* breakFlag);
// One blocking write of all bytes; returns the bytes written (0 on failure or count <= 0).
int serialWrite(SerialHandle* h, const void* buffer, int count);
// Holds the line in break for about a millisecond; non-zero on success. Devices without a
// break control (pseudo-terminals) accept the calls and do nothing.
int serialSendBreak(SerialHandle* h);
int serialSetBreak(SerialHandle* h);    // 1 on success, 0 on failure
int serialClearBreak(SerialHandle* h);  // 1 on success, 0 on failure
// Raises or drops DTR and RTS where the device has modem lines; 1 on success.
int serialSetModemLines(SerialHandle* h, bool dtr, bool rts);
// Discards bytes received but not yet read.
void serialPurge(SerialHandle* h);
// Discards bytes written but not yet sent.
void serialPurgeOutput(SerialHandle* h);
// Closes the device, marks the record closed and frees it; h becomes null.
void serialClose(SerialHandlePtr& h);

}  // namespace qv
