#pragma once
// The one chart printer of the program: its settings (section "Print0") and the print worker,
// a thread of the lowest ordinary priority (nice 19), which takes the processed pings the
// display processing queues, makes each a printer line with its PrintFormating, maps the grey
// values to the printer type and sends the line through a PrinterDevice.
//
// The pages and the printer dialog edit the settings (edited/modifyEdited) and apply them;
// applyState also (re)connects the printer when printing is on. Printing starts off: "Enabled"
// is no setting. Two failed lines in a row switch printing off (the worker's copy, and the
// printer-on flag of the display channel the lines came from) and close the printer; its next
// connection starts with the reset sequence where the type has one.
//
// Threads: the user-interface thread edits and applies; the display processing's bus worker
// queues lines and, when they are refused, switches printing off; the print worker reads the
// handed-over settings. The edited record, the handed-over copy and the flags are guarded by
// one lock; the worker changes a display channel record only to clear a flag,
// never while holding its own.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <thread>

#include "core/config/Subsystem.h"
#include "display/processing/ProcessingServices.h"
#include "recording/hardcopy/HardCopyFormat.h"
#include "recording/hardcopy/PrintFormating.h"
#include "recording/hardcopy/PrinterDevice.h"
#include "recording/services/HardCopyLineQueue.h"

namespace qv {

class COkarn2App;
class DisplaySettings;
class GeneralSettings;

class PrinterSettings final : public config::Subsystem, public PrinterControl, public HardCopySink {
public:
    static constexpr const char* kSection = "Print0";
    static constexpr int kBasePort = 777;
    static constexpr int kWaitMs = 100;
    static constexpr size_t kBufferBytes = 8192;

    PrinterSettings(COkarn2App& app, DisplaySettings& store, GeneralSettings& general,
                    PrinterLinkFactory links = tcpPrinterLink);
    ~PrinterSettings() override;
    PrinterSettings(const PrinterSettings&) = delete;
    PrinterSettings& operator=(const PrinterSettings&) = delete;

    // config::Subsystem: "Print0" into the edited record (then both applied), the edited record
    // into "Print0", the worker and its queue started and stopped.
    void loadSettings() override;
    void saveSettings() override;
    void start() override;
    void stop() override;

    // The edited record hands over to the worker: the format only, or the whole state (with
    // the text scales set to 2, and the printer reconnected).
    void applyFormat();
    void applyState();
    HardCopyFormat edited() const;
    template <class Fn>
    void modifyEdited(Fn&& fn) {
        std::lock_guard lock(mutex_);
        fn(edited_);
    }
    // The settings as the worker has them (its copy, where failures switch printing off).
    HardCopyFormat handedOver() const;

    // PrinterControl.
    int32_t modelIndex() override;
    int32_t linesPerPing() override;
    void disablePrinting() override;
    // HardCopySink: the record to the worker's queue (see HardCopyLineQueue for the waiting).
    int queueLine(std::unique_ptr<HardCopyLineRecord> record, bool wait) override;

    bool running() const { return worker_.joinable(); }
    bool printerConnected() const { return connected_.load(); }
    uint64_t linesSent() const { return linesSent_.load(); }
    uint64_t recordsTaken() const { return recordsTaken_.load(); }
    const HardCopyLineQueue& queue() const { return queue_; }

private:
    // What one pass of the worker takes over under the lock.
    struct Pass {
        bool stop = false;
        bool connect = false;
        bool reconnect = false;
        std::optional<HardCopyFormat> format;
        int type = 5;
        std::string host;
        int port = 0;
        int lineLength = 0;
        int frequency = 20;
    };
    Pass takePass();
    void run();
    // One record: false when it counts as a failure.
    bool print(const HardCopyLineRecord& record, const Pass& pass);
    void switchOff(int displayChannel);

    COkarn2App& app_;
    DisplaySettings& store_;
    GeneralSettings& general_;
    PrinterLinkFactory links_;
    HardCopyLineQueue queue_{HardCopyLineQueue::kPrinter};

    mutable std::mutex mutex_;
    bool stopRequested_ = false;
    bool settingsChanged_ = false;
    bool reconnect_ = false;
    HardCopyFormat format_;
    HardCopyFormat edited_;

    // The worker's own.
    std::unique_ptr<PrinterDevice> device_;
    std::unique_ptr<PrintFormating> formatter_;
    std::vector<uint8_t> buffer_;
    bool invertPrint_ = false;
    int failures_ = 0;

    std::atomic<bool> connected_{false};
    std::atomic<uint64_t> linesSent_{0};
    std::atomic<uint64_t> recordsTaken_{0};
    std::thread worker_;
};

// The printer's grey values for a type: types 2 and 9 as formatted, 5 and 12 in 64 shades
// (v >> 2), 7 as v / 1.15 + 33; false for a type without a mapping.
bool mapPrinterGrey(int type, std::span<uint8_t> line);

}  // namespace qv
