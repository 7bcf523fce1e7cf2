/*
 * Clears printEnable on the channel the printer output names, when that is 0 or 1; -1, 2 or 3
 * change nothing.
 */
#include "pages/PrinterSwitch.h"

#include "display/store/DisplaySettings.h"

namespace qv {

void PrinterSwitch::switchPrinterOff() {
    if (!printer_) return;
    const int channel = printer_->printerDisplayChannel();
    if (channel != 0 && channel != 1) return;
    store_.changeChannel(channel, [](DisplayChannelSettings& record) { record.printEnable = 0; });
}

}  // namespace qv
