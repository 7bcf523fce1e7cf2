#pragma once
// What the three pane frames share: their splitters by role, the stored client size of the
// last size change they handled, the pane layout they read their proportions from, the
// building of sets of views through the view factory and the applying of a computed layout. A size change reaches onSize with the window's size
// type; only restored and maximised sizes are laid out.

#include <QWidget>
#include <array>

#include "display/frames/PaneLayouts.h"
#include "display/frames/PaneViewFactory.h"

namespace qv {

class PaneContainer;

enum class SizeType { Restored, Minimized, Maximized };

// The size type of a window's current state.
SizeType sizeTypeOf(const QWidget* window);

class PaneFrame : public QWidget {
    Q_OBJECT

public:
    PaneFrame(PaneViewFactory& factory, PaneLayoutState& panes, QWidget* parent);

    // The size-change handler (called by the frame's own resize and by its owner).
    virtual void onSize(SizeType type, int width, int height) = 0;
    int storedWidth() const { return storedWidth_; }
    int storedHeight() const { return storedHeight_; }
    PaneContainer* splitter(SplitterRole role) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

    // Only restored and maximised sizes are handled.
    static bool handled(SizeType type) { return type == SizeType::Restored || type == SizeType::Maximized; }
    void storeSize(int width, int height);
    // A splitter of the role: the outer one fills the frame; an inner one fills a pane of its
    // parent splitter.
    PaneContainer* makeSplitter(SplitterRole role, int rows, int columns,
                                PaneContainer* parent = nullptr, int row = 0, int column = 0);
    // A view of the kind into a pane; when the splitter shares scroll bars, the view gets the
    // bar of its column (horizontal) or row (vertical). False when it cannot be made.
    bool addView(PaneContainer* splitter, int row, int column, PaneView kind, int side = 0);
    // A set of side-scan waveforms (row 0) over waterfalls (row 1), port in column 0.
    bool addSideScanSet(PaneContainer* set);
    // Reflection above the sub-bottom waterfall, in a 2 x 1 inner set.
    bool addSubBottomSet(PaneContainer* inner);
    // The outer splitter takes the frame's client size.
    void fitOuter(int width, int height);
    void applyLayout(const PaneLayout& layout);
    void destroySplitters();

    PaneViewFactory& factory_;
    PaneLayoutState& panes_;

private:
    std::array<PaneContainer*, kSplitterRoles> splitters_{};
    int storedWidth_ = -1;
    int storedHeight_ = -1;
};

}  // namespace qv
