/*
 * Polls the shared close flag from the dialog's own timer, so whoever sets it never has to touch
 * the widget.
 */
#include "apps/sondrel/InterimWindow.h"

namespace qv::engine {

InterimWindow::InterimWindow(EngineRecords& records, QWidget* parent) : QDialog(parent), records_(records) {
    setWindowTitle("Sondrel");
    resize(242, 208);
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (records_.closeRequested.load()) close();
    });
    timer_.start();
}

}  // namespace qv::engine
