#pragma once
// The tests' way into the main frame: the window families it owns, the steps of its periodic
// update and the boxes, bars and menus it looks up, which the program reaches only through its
// menus, commands and timer. The frame befriends this one class, so that no function of the
// frame is public for tests; each function here forwards to the frame's function of its name.

#include <utility>
#include <vector>

#include "mainframe/CMainFrame.h"
#include "mainframe/capture/ImageCaptureWindows.h"
#include "mainframe/installedarray/InstalledArrayPrompt.h"
#include "mainframe/placement/ChildWindowPlacement.h"

namespace qv {

class MainFrameProbe {
public:
    // The families the frame owns.
    static ImageCaptureWindows& imageCaptures(CMainFrame& frame) { return *frame.captures_; }
    static InstalledArrayPrompt& installedArray(CMainFrame& frame) { return *frame.arrayPrompt_; }
    static ChildWindowPlacement& placement(CMainFrame& frame) { return *frame.placement_; }

    // The periodic update: tests drive it step by step instead of the timer.
    static void stopUpdates(CMainFrame& frame) { frame.stopUpdates(); }
    static bool updatesRunning(const CMainFrame& frame) { return frame.updatesRunning(); }
    static bool updateIfDue(CMainFrame& frame) { return frame.updateIfDue(); }
    static void updateOnTick(CMainFrame& frame) { frame.updateOnTick(); }
    static void setToolbarValueDisplay(CMainFrame& frame, CMainFrame::ToolbarValueHook display) {
        frame.setToolbarValueDisplay(std::move(display));
    }

    // Boxes, bars and menus.
    static ui::ValueBox* rangeBox(const CMainFrame& frame, int i) { return frame.rangeBox(i); }
    static ui::ValueBox* gainBox(const CMainFrame& frame, int i) { return frame.gainBox(i); }
    static ui::ValueBox* tvgBox(const CMainFrame& frame, int i) { return frame.tvgBox(i); }
    static ui::ValueBox* boxById(const CMainFrame& frame, int controlId) { return frame.boxById(controlId); }
    // Every value box of the toolbars, with its control id.
    static std::vector<std::pair<int, ui::ValueBox*>> toolbarBoxes(const CMainFrame& frame) {
        std::vector<std::pair<int, ui::ValueBox*>> boxes;
        for (const auto& [id, ref] : frame.boxIds_) boxes.emplace_back(id, frame.box(ref));
        return boxes;
    }
    static CColorStatusBar* statusBar2(const CMainFrame& frame) { return frame.statusBar2(); }
    static QuickControls& quickControls(CMainFrame& frame) { return frame.quickControls(); }
    static int frequencyImagesReplaced(const CMainFrame& frame) { return frame.frequencyImagesReplaced(); }
    static int frequencyToolbarRepaints(const CMainFrame& frame) { return frame.frequencyToolbarRepaints(); }
    static QMenu* topLevelMenu(const CMainFrame& frame, int position) { return frame.topLevelMenu(position); }
    static bool isViewMenuItemChecked(const CMainFrame& frame, int id) { return frame.isViewMenuItemChecked(id); }
};

}  // namespace qv
