#include "pages/PrinterSwitch.h"

#include "display/store/DisplayStore.h"

namespace qv {

void PrinterSwitch::switchPrinterOff() {
    if (!printer_) return;
    const int channel = printer_->printerDisplayChannel();
    if (channel != 0 && channel != 1) return;
    LockedChannel locked = store_.lockChannel(channel);
    locked->printEnable = 0;
    locked.markChanged();
}

}  // namespace qv
