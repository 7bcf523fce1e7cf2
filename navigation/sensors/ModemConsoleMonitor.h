#pragma once
// Keeps the tow-link modem's service console (a VT100 screen on "HalvernPort", COM 1..16,
// 9600 8N1) on its status screen and reads the six link figures from it. A silent console gets
// the wake keys about once a second; when screens stop for 4 s it gets the menu keys and, on
// the next silent pass, the wake keys again. The diagnostics window shows the figures with the
// status code and asks for the reset keys.
//
// Status codes:
//   0 a complete status screen was read
//   1 data arrives but no complete screen yet (in the first 60 s)
//   2 no usable port number (only 1..16)
//   3 the port did not open (also while opening)
//   4 port open and a key sequence sent; waiting for a screen
//   5 data arrives but no complete screen for more than 10 s
//   6 the screen shows NA in place of a figure
//   7 screens stopped for more than 4 s after a good one
//
// The thread is a loop around step(), one pass, whose timers run on the injectable clock; a
// monitor made in Manual mode has no thread and a test calls step() itself. The status and
// the poll count are atomics; the six figures are copied under a small lock, so a caller gets
// the figures of one moment.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/serial/SerialPortIO.h"
#include "core/config/Subsystem.h"
#include "navigation/sensors/ModemScreenParser.h"
#include "platform/Event.h"

namespace qv {

class GeneralSettings;

class ModemConsoleMonitor final : public config::Subsystem {
public:
    enum class ThreadMode { Thread, Manual };

    static constexpr int kHighestPort = 16;
    static constexpr int kReadSize = 8192;
    static constexpr int kReadIntervalMs = 80;
    static constexpr int kReadTotalMs = 600;
    static constexpr int kRetryMs = 1000;
    static constexpr int kAfterWakeMs = 400;
    static constexpr int kAfterMenuMs = 800;
    static constexpr int64_t kScreensStoppedMs = 4000;
    static constexpr int64_t kNoScreenLimitMs = 10'000;
    static constexpr int64_t kFirstScreenLimitMs = 60'000;

    static constexpr char kWakeKeys[] = {' ', ' ', '\r', '\r', '\r', '\r', '2', '1'};
    static constexpr char kMenuKeys[] = {'\r', '\r', '\r', '\r', '\r', 'M', '2', '1'};
    static constexpr char kResetKeys[] = {'M', '2', '6', 'Y', '1'};

    // The settings and the ports must outlive the monitor. Thread mode starts the thread.
    ModemConsoleMonitor(const GeneralSettings& general, SerialPortOpener& ports, ThreadMode mode = ThreadMode::Thread);
    ~ModemConsoleMonitor() override;
    ModemConsoleMonitor(const ModemConsoleMonitor&) = delete;
    ModemConsoleMonitor& operator=(const ModemConsoleMonitor&) = delete;

    // Copies the six figures into *figures and returns the status; 2 without a record.
    int getStatus(ModemLinkFigures* figures) const;
    int getPollCount() const { return pollCount_.load(); }
    // The port changed: the next pass opens it again.
    void requestReopen();
    // The next pass sends the modem's reset keys.
    void requestReset();
    // Ends the thread (waking it from any sleep) and closes the port. Idempotent.
    void stop() override;

    // Whether the thread runs (from its start until it has ended).
    bool running() const { return running_.load(); }

    // One pass of the thread: returns how long to sleep before the next.
    int step();

private:
    void run();
    void open();
    void close();
    bool send(const char* keys, size_t count);
    void publish(const ModemLinkFigures& figures);
    int silentPass(int64_t now);

    const GeneralSettings& general_;
    SerialPortOpener& ports_;
    const ThreadMode mode_;

    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> reopen_{false};
    std::atomic<bool> reset_{false};
    std::atomic<int> status_{3};
    std::atomic<int> pollCount_{0};
    mutable std::mutex figuresMutex_;
    ModemLinkFigures figures_;  // guarded by figuresMutex_
    platform::Event wake_;
    std::thread thread_;

    // The monitor's thread alone.
    std::unique_ptr<SerialPortIO> port_;
    bool begun_ = false;
    bool openDue_ = false;
    bool seenData_ = false;
    int64_t lastGoodMs_ = 0;
    int64_t startMs_ = 0;
    int state_ = 0;
    std::vector<char> readBuffer_;
};

}  // namespace qv
