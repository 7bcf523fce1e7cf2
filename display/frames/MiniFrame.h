#pragma once
// A floating waterfall frame: an overlapped window owned by the displays window, with a small
// toolbar for the everyday adjustments of its display channel (gain and TVG up and down with
// their value boxes, normalise, automatic TVG, speed correction, reset of the pane
// proportions) over a pane frame with the views. The side-scan kind (MiniFrame) holds a
// CSSSplitterFrame, the sub-bottom kind (MiniFrameSB) a CSBSplitterFrame. It lives as long as
// the displays window: its close box minimises it (and hides the frame that is hidden when
// minimised), as the main frame's waterfall command does; that command brings it back.
//
// The toolbar edits the display channel's settings in the display settings; every display tick
// (refresh) the boxes are brought up to date from the same settings. User-interface thread.

#include <QWidget>
#include <memory>

#include "display/frames/FloatingFrameControls.h"
#include "display/frames/PaneFrame.h"

class QAction;
class QToolBar;

namespace qv {

class CSBSplitterFrame;
class CSSSplitterFrame;
class DisplaySettings;
struct DisplayState;

namespace ui {
class ValueBox;
}

class MiniFrame : public QWidget {
    Q_OBJECT

public:
    // Command ids of the toolbar.
    static constexpr int kNormalizeGain = 32790;
    static constexpr int kIncreaseGain = 32791;
    static constexpr int kDecreaseGain = 32792;
    static constexpr int kIncreaseTvg = 32793;
    static constexpr int kDecreaseTvg = 32794;
    static constexpr int kResetDisplays = 32855;
    static constexpr int kAutoSetTvg = 32858;
    static constexpr int kToggleSpeedCorrection = 32873;
    static constexpr int kGainBoxId = 1073;
    static constexpr int kTvgBoxId = 1074;

    // The side-scan kind. Builds the toolbar, the boxes and the pane frame (whose failure
    // leaves the frame without panes).
    MiniFrame(DisplaySettings& store, PaneViewFactory& factory, PaneLayoutState& paneLayout, QWidget* owner = nullptr);
    ~MiniFrame() override;

    // See FloatingFrameControls::assignChannels; a view channel taken goes to the pane frame.
    void assignChannels(unsigned displayChannel, unsigned viewChannel);
    void setTitle(const QString& text);
    // Kept unless null; not owned.
    void setDocument(DisplayState* document);
    // The per-tick update of the value boxes.
    void refresh();
    // The pane frame lays its panes out again with its stored size.
    void applyLayout();
    // The reset of the pane proportions ("Reset Displays").
    void refreshLayout();
    // Runs a toolbar command by id; false for an id the frame does not know.
    bool triggerCommand(int id);
    // The frame is hidden, not only minimised, once minimised (a frame the operator opens
    // from the menu only).
    void setHiddenWhenMinimised(bool hidden) { hiddenWhenMinimised_ = hidden; }
    // On the screen as it was made to show: visible and neither minimised nor hidden.
    bool shownNormally() const { return isVisible() && !isMinimized(); }

    // The size-change handler; for every size type.
    void onSize(SizeType type, int width, int height);

    FloatingFrameControls::Kind kind() const { return controls_.kind(); }
    int displayChannel() const { return controls_.displayChannel(); }
    int viewChannel() const { return controls_.viewChannel(); }
    ui::ValueBox* gainBox() const { return gainBox_; }
    ui::ValueBox* tvgBox() const { return tvgBox_; }
    QToolBar* toolBar() const { return toolBar_; }
    // Whether the frame's "S" button shows speed correction on (side-scan frames only).
    bool speedCorrectionShown() const;
    QAction* action(int id) const;
    CSSSplitterFrame* sideScanPanes() const { return sideScanPanes_; }
    CSBSplitterFrame* subBottomPanes() const { return subBottomPanes_; }
    PaneFrame* panes() const;

protected:
    MiniFrame(DisplaySettings& store, PaneViewFactory& factory, PaneLayoutState& paneLayout, QWidget* owner,
              FloatingFrameControls::Kind kind);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void showSpeedCorrection();
    ui::ValueBox* addValueBox(int id, const QString& tip);
    void addSpacer(int width);
    void showBoxText(ui::ValueBox* box, const std::optional<std::string>& text);

    PaneLayoutState& paneLayout_;
    FloatingFrameControls controls_;
    QToolBar* toolBar_ = nullptr;
    bool toolBarCreated_ = false;
    ui::ValueBox* gainBox_ = nullptr;
    QAction* speedCorrection_ = nullptr;  // checked while the view channel's speed correction is on
    ui::ValueBox* tvgBox_ = nullptr;
    CSSSplitterFrame* sideScanPanes_ = nullptr;
    CSBSplitterFrame* subBottomPanes_ = nullptr;
    DisplayState* document_ = nullptr;
    SizeType storedType_ = SizeType::Restored;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    bool hiddenWhenMinimised_ = false;
};

}  // namespace qv
