#pragma once
// The displays window as the program makes it: the window itself in the main frame's client
// area, the displays the system type and arrangement codes ask for (the classic pane frame or
// the floating waterfall frames with their views), the display document over the views, the
// control bar's pages and the links the 100 ms display tick drives (document, main frame,
// sonar facade, floating frames). It owns all of them and takes them down in the order they
// depend on: the window with its pages and views first, then the document, then the tables
// the views were registered in.
//
// The tick runs the main frame's periodic update through the frame's link; the frame applies
// the side-scan and sub-bottom layouts again through applySideScanLayout/applySubBottomLayout.
// User-interface thread only.

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/document/CSubBottomData.h"
#include "display/document/DisplayViewTable.h"
#include "display/frames/CSplitterFrame.h"
#include "display/frames/PaneViewFactory.h"
#include "display/views/WaterfallLineCounts.h"
#include "display/window/DisplayWindow.h"
#include "display/window/FloatingFrameLink.h"
#include "display/window/FloatingFramePlan.h"

namespace qv {

class COkarn2App;
class CSubBottomData;
class DisplayDataQueues;
class DisplaySettings;
class GeneralSettings;
class MainFrameLink;
class MiniFrame;
class PaneLayoutState;
class SerialOutputLink;
class SonarIF;
class TransmitState;
class PulseTableVersions;
class SubBottomDataLink;

// The neighbours every displays window needs come first, by reference (each must outlive the
// assembly); the optional ones after them say what is left out without them.
struct DisplayWindowServices {
    COkarn2App& app;
    DisplaySettings& displaySettings;
    DisplayDataQueues& displayQueues;  // the processed traces the window shows
    GeneralSettings& general;
    // The operator's pane proportions and the views' recorded pane sizes, which the pane frames
    // read and the views report to.
    PaneLayoutState& paneLayout;
    // Sent its changes on every display tick; none: the caller updates it itself.
    SonarIF* sonar = nullptr;
    // The main frame whose periodic update the tick runs; none: the tick runs none. Not owned:
    // it must outlive the displays window or the assembly.
    MainFrameLink* mainFrame = nullptr;
    // The sonar facade's transmit state: the side-scan and sub-bottom layouts follow its ping
    // flags and single-pulse display and record what they laid out; none: nothing pings.
    TransmitState* transmit = nullptr;
    // What the classic pane frame reads beyond the application object (its ping flags come
    // from the transmit state).
    CSplitterFrame::Sources paneSources;
    // Where the waterfalls send the targets the operator marks.
    TargetExportServices targetExport;
    // Fed by the display tick with the latest depth, altitude and heading while their
    // "General" flags are set; none: nothing is repeated.
    SerialOutputLink* serialOutputs = nullptr;
    // Makes the control bar's pages; none: the placeholder pages.
    ControlPageFactory* pages = nullptr;
    // The survey/team edition's active survey, which the document takes its units and palette
    // from when it loads its settings; none: no survey.
    std::function<std::optional<SurveyDisplayDefaults>()> surveyDefaults;
    // The multi-ping "Algorithm" in force, which the sub-bottom waterfalls read; none: 0.
    std::function<int32_t()> multiPingAlgorithm;
};

class DisplayWindowAssembly {
public:
    explicit DisplayWindowAssembly(DisplayWindowServices services);
    ~DisplayWindowAssembly();
    DisplayWindowAssembly(const DisplayWindowAssembly&) = delete;
    DisplayWindowAssembly& operator=(const DisplayWindowAssembly&) = delete;

    // Makes the window as a child of `parent` filling it, its displays, the document and the
    // pages, and starts the display tick. False when a page cannot be made (the program has
    // been ended then) or when called twice.
    bool create(QWidget* parent, bool noSaveMode);

    DisplayWindow* window() const { return window_; }
    CSubBottomData* document() const { return document_.get(); }
    DisplayViewTable& views() { return views_; }
    // The classic pane frame, when the arrangement has one.
    CSplitterFrame* paneFrame() const { return paneFrame_; }
    // The floating frame of the slot, when the arrangement made one.
    MiniFrame* floatingFrame(FloatingFrameSlot slot) const;
    // The floating frames shown now whose waterfalls the sonar is asked to fill: a side-scan
    // frame while its frequency pings (the motion-tolerant one while any side-scan frequency
    // does), a sub-bottom frame while the sub-bottom transmits. The operator watches these, so
    // no other window opens over them.
    std::vector<const QWidget*> transmittingFrames() const;

    // The pinging frequencies changed: the pane frame and the side-scan floating frames lay
    // their panes out again.
    void applySideScanLayout();
    // The single-pulse display changed: the pane frame lays its panes out again.
    void applySubBottomLayout();
    // Lines drawn on the side-scan waterfalls and traces on the sub-bottom waterfalls over the
    // whole run, summed over the views (the waterfalls keep only their newest in their history),
    // with those drawn while their view could not be seen.
    WaterfallLineCounts waterfallLines() const;
    // After a configuration was loaded; before one is saved.
    void reloadPages();
    void saveDisplaySettings();

private:
    class FrameTick;
    void makeDisplays(const FloatingFramePlan& plan);

    DisplayWindowServices services_;
    // Declared before what registers in them: they go last.
    DisplayViewTable views_;
    StandardPaneViewFactory factory_;
    std::unique_ptr<CSubBottomData> document_;
    std::unique_ptr<SubBottomDataLink> documentLink_;
    std::unique_ptr<PulseTableVersions> pulseTables_;
    std::vector<std::unique_ptr<FrameTick>> frameTicks_;
    QPointer<DisplayWindow> window_;
    CSplitterFrame* paneFrame_ = nullptr;
    std::array<MiniFrame*, 6> floating_{};
};

}  // namespace qv
