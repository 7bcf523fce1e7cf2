#pragma once
// Turning the sonar's transmission on switches the chart printer off when it prints one of the
// sub-bottom pulse channels (display channel 0 or 1): the printer-on flag of that channel's
// record is cleared under the channel's lock; printing a side-scan channel goes on. The printer output tells which
// channel it prints; without a printer nothing is switched.

namespace qv {

class DisplaySettings;

// The display channel the chart printer prints, -1 for none.
class ChartPrinterChannel {
public:
    virtual ~ChartPrinterChannel() = default;
    virtual int printerDisplayChannel() const = 0;
};

class PrinterSwitch {
public:
    explicit PrinterSwitch(DisplaySettings& store, const ChartPrinterChannel* printer = nullptr)
        : store_(store), printer_(printer) {}

    // The printer output, once there is one (must outlive this object or be reset first).
    void setPrinter(const ChartPrinterChannel* printer) { printer_ = printer; }
    void switchPrinterOff();

private:
    DisplaySettings& store_;
    const ChartPrinterChannel* printer_;
};

}  // namespace qv
