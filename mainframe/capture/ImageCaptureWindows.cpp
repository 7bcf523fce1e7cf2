/*
 * Toggles and refreshes the capture windows, using the channel as the index of one shared row in
 * the child window table.
 */
#include "mainframe/capture/ImageCaptureWindows.h"

#include "mainframe/ChildWindows.h"
#include "ui/ChildWindow.h"

namespace qv {

void ImageCaptureWindows::toggle(int channel, const QString& name) {
    // Checked first because the channel goes on as an index.
    if (channel < 0 || channel >= kCaptureChannels) return;
    // The caption is set only when toggle returns true, since the window is then used without a
    // null test.
    if (children_.toggle(ChildRow::ConfigImageCapture, channel))
        children_.window(ChildRow::ConfigImageCapture, channel)
            ->setWindowTitle(name + QStringLiteral(" Image Capture Configuration"));
}

void ImageCaptureWindows::refresh(TickCaptures captures) {
    switch (captures) {
        case TickCaptures::All:
            for (int channel = 0; channel < kCaptureChannels; ++channel) refreshChannel(channel);
            break;
        case TickCaptures::Channel0:
            refreshChannel(0);
            break;
        case TickCaptures::Channel1:
            refreshChannel(1);
            break;
        case TickCaptures::None:
            break;
    }
}

void ImageCaptureWindows::refreshChannel(int channel) {
    children_.refreshOrCloseChild(ChildRow::ConfigImageCapture, channel);
}

}  // namespace qv
