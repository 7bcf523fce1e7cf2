/*
 * Polls a modem's console over a serial port and keeps the latest link figures and a status code
 * for other threads. Each step() opens the port if needed, reads, and either parses the bytes or,
 * on silence, lets silentPass() choose the keys to send. It returns the sleep before the next
 * pass, which the request methods cut short through wake_. port_ and state_ have no lock: they
 * belong to the thread that runs step(), and stop() closes the port only once that thread has
 * ended.
 */
#include "navigation/sensors/ModemConsoleMonitor.h"

#include <string_view>

#include "core/settings/GeneralSettings.h"
#include "platform/Clock.h"
#include "platform/NamedThread.h"

namespace qv {

namespace {

int64_t nowMs() { return platform::clock().monotonicMs(); }

}  // namespace

ModemConsoleMonitor::ModemConsoleMonitor(const GeneralSettings& general, SerialPortOpener& ports, ThreadMode mode)
    : general_(general), ports_(ports), mode_(mode), readBuffer_(kReadSize) {
    if (mode_ != ThreadMode::Thread) return;
    running_.store(true);
    thread_ = platform::startNamedThread("ModemMonitor", [this] { run(); });
}

ModemConsoleMonitor::~ModemConsoleMonitor() { stop(); }

int ModemConsoleMonitor::getStatus(ModemLinkFigures* figures) const {
    if (!figures) return 2;
    std::lock_guard lock(figuresMutex_);
    *figures = figures_;
    return status_.load();
}

void ModemConsoleMonitor::requestReopen() {
    reopen_.store(true);
    wake_.set();
}

void ModemConsoleMonitor::requestReset() {
    reset_.store(true);
    wake_.set();
}

void ModemConsoleMonitor::stop() {
    stop_.store(true);
    wake_.set();
    // A join from the monitor's own thread would wait for itself; run() closes the port in that
    // case.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    if (!thread_.joinable()) close();
}

void ModemConsoleMonitor::run() {
    while (!stop_.load()) {
        const int sleepMs = step();
        if (sleepMs > 0 && !stop_.load()) wake_.wait(sleepMs);
    }
    close();
    running_.store(false);
}

void ModemConsoleMonitor::publish(const ModemLinkFigures& figures) {
    std::lock_guard lock(figuresMutex_);
    figures_ = figures;
}

void ModemConsoleMonitor::open() {
    status_.store(3);
    publish(ModemLinkFigures{});
    close();
    const int port = general_.HalvernPort.load();
    if (port < 1 || port > kHighestPort) {
        status_.store(2);
        return;
    }
    port_ = ports_.open(port, "9600,n,8,1");
    // Status stays 3, as set on entry; step() finds port_ empty and retries.
    if (!port_) return;
    port_->setModemLines(true, true);
    port_->setReadTimeouts(SerialReadTimeouts{kReadIntervalMs, kReadTotalMs});
    status_.store(4);
}

void ModemConsoleMonitor::close() { port_.reset(); }

bool ModemConsoleMonitor::send(const char* keys, size_t count) {
    return port_ && port_->write(keys, static_cast<int>(count)) == static_cast<int>(count);
}

int ModemConsoleMonitor::step() {
    if (!begun_) {
        begun_ = true;
        open();
        seenData_ = false;
        lastGoodMs_ = 0;
        startMs_ = nowMs();
        state_ = 0;
    }
    if (reopen_.exchange(false)) {
        open();
        state_ = 0;
        return kRetryMs;
    }
    if (!port_) {
        // Retried a second later.
        if (!openDue_) {
            openDue_ = true;
            return kRetryMs;
        }
        openDue_ = false;
        open();
        state_ = 0;
        return 0;
    }
    // Reached only with an open port, so a reset asked for while it is closed waits until then.
    if (reset_.exchange(false) && !send(kResetKeys, sizeof kResetKeys)) {
        open();
        state_ = 0;
        return kRetryMs;
    }
    const int got = port_->read(readBuffer_.data(), kReadSize, nullptr);
    if (got < 0) {
        open();
        pollCount_.fetch_add(1);
        state_ = 0;
        return kRetryMs;
    }
    const int64_t now = nowMs();
    if (got == 0) return silentPass(now);

    pollCount_.fetch_add(1);
    ModemLinkFigures figures;
    {
        std::lock_guard lock(figuresMutex_);
        // Parsing starts from the last figures, so an incomplete screen changes just the ones it
        // holds, and it runs outside the lock.
        figures = figures_;
    }
    const ModemScreen screen = parseModemScreen(std::string_view(readBuffer_.data(), static_cast<size_t>(got)), figures);
    publish(figures);
    if (screen != ModemScreen::Incomplete) {
        status_.store(screen == ModemScreen::Complete ? 0 : 6);
        seenData_ = true;
        state_ = 3;
        lastGoodMs_ = now;
    } else {
        if (seenData_) {
            if (now - lastGoodMs_ > kNoScreenLimitMs) status_.store(5);
        } else {
            status_.store(1);
            // lastGoodMs_ is still 0 here, so after the first 60 s the next incomplete screen sets
            // status 5.
            if (now - startMs_ > kFirstScreenLimitMs) seenData_ = true;
        }
        state_ = 2;
    }
    return 0;
}

int ModemConsoleMonitor::silentPass(int64_t now) {
    // 0 means just opened, 1 wake keys sent, 2 data without a full screen, 3 a full or NA screen,
    // 4 menu keys tried.
    switch (state_) {
    case 0:
    case 1:
        pollCount_.fetch_add(1);
        if (send(kWakeKeys, sizeof kWakeKeys)) {
            state_ = 1;
            // These 400 ms plus a silent read of up to 600 ms make the pace of about one second.
            return kAfterWakeMs;
        }
        open();
        state_ = 0;
        return kRetryMs;
    case 2:
    case 3:
    {
        // With the last good screen at 10000, silence at 14000 only leads to another read; at
        // 14001 the menu keys go out.
        if (now - lastGoodMs_ <= kScreensStoppedMs) return 0;
        int sleepMs = kAfterMenuMs;
        if (!send(kMenuKeys, sizeof kMenuKeys)) {
            open();
            pollCount_.fetch_add(1);
            sleepMs += kRetryMs;
        }
        // A failed send has already reopened the port, which replaced status 0, so 7 is set only
        // when the keys went out.
        if (status_.load() == 0) {
            pollCount_.fetch_add(1);
            status_.store(7);
        }
        state_ = 4;
        return sleepMs;
    }
    default:
        if (send(kWakeKeys, sizeof kWakeKeys)) {
            status_.store(4);
            pollCount_.fetch_add(1);
            state_ = 1;
            return kAfterWakeMs;
        }
        open();
        pollCount_.fetch_add(1);
        state_ = 0;
        return kRetryMs;
    }
}

}  // namespace qv
