#pragma once
// The image capture configuration windows of the main frame, one per capture channel: the
// menu command toggles a channel's window (its caption names the channel), and the frame's
// periodic update refreshes the channels the model's printer row names, closing those ended
// with "Done". The windows themselves live in the frame's child window table.
// User-interface thread only.

#include <QString>

#include "core/app/FrameTraits.h"

namespace qv {

class ChildWindows;

class ImageCaptureWindows {
public:
    explicit ImageCaptureWindows(ChildWindows& children) : children_(children) {}

    // Toggles the window of a channel ("<name> Image Capture Configuration"); a channel outside
    // the capture channels does nothing.
    void toggle(int channel, const QString& name);
    // The periodic update's part: the windows of the channels `captures` names show the
    // settings in force, or close when ended.
    void refresh(TickCaptures captures);

private:
    void refreshChannel(int channel);

    ChildWindows& children_;
};

}  // namespace qv
