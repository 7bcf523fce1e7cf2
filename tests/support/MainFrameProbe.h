#pragma once
// The tests' way into the main frame: the window families it owns and the steps of its
// periodic update, which the program reaches only through its menus, commands and timer.
// The frame befriends this one class, so that no function of the frame is public for tests.

#include "mainframe/CMainFrame.h"
#include "mainframe/capture/ImageCaptureWindows.h"
#include "mainframe/installedarray/InstalledArrayPrompt.h"
#include "mainframe/placement/ChildWindowPlacement.h"

namespace qv {

class MainFrameProbe {
public:
    static ImageCaptureWindows& imageCaptures(CMainFrame& frame) { return *frame.captures_; }
    static InstalledArrayPrompt& installedArray(CMainFrame& frame) { return *frame.arrayPrompt_; }
    static ChildWindowPlacement& placement(CMainFrame& frame) { return *frame.placement_; }
};

}  // namespace qv
