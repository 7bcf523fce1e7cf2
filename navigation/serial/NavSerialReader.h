#pragma once
// A serial navigation reader: one thread per navigation port (Nav0..Nav2, NavTime) that
// reads lines from its port and posts each as an NMEA text message. It takes a new copy of
// the settings (and reopens its port) when its change counter is bumped, retries a port it
// cannot open every half second, and keeps the port closed during playback.

#include <atomic>
#include <string>
#include <thread>

#include "navigation/serial/NavReaderServices.h"
#include "navigation/serial/NavSerialPort.h"
#include "platform/Event.h"

namespace qv {

class NavSerialReader {
public:
    static constexpr int kNoLineWaitMs = 50;
    static constexpr int kDisabledWaitMs = 500;
    static constexpr int kReopenWaitMs = 500;

    NavSerialReader(int index, NavReaderServices& services);
    ~NavSerialReader();  // stops the thread
    NavSerialReader(const NavSerialReader&) = delete;
    NavSerialReader& operator=(const NavSerialReader&) = delete;

    // Starts the thread once; its first pass configures the port.
    void start();
    // Ends the thread and closes the port. Idempotent.
    void stop();
    // The settings changed: the next pass takes a new copy and reopens the port.
    void settingsChanged() { changeCounter_.fetch_add(1); }

    // One pass of the thread: returns how long to wait before the next one (0: at once).
    // Only the reader's thread calls it once started.
    int step();

    int index() const { return index_; }
    // For status and tests: whether the port is open now (thread-safe).
    bool portOpen() const { return portOpen_.load(); }

private:
    void run();

    const int index_;
    NavReaderServices& services_;
    std::atomic<int> changeCounter_{0};
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> portOpen_{false};
    platform::Event wake_;
    std::thread thread_;

    // Owned by the reader's thread.
    NavSerialPort port_;
    NavPortEntry entry_;
    bool configured_ = false;
    bool reopenDue_ = false;
    std::string line_;
};

}  // namespace qv
