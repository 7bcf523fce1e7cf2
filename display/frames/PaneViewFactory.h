#pragma once
// How the pane frames get their views. A frame asks for each view in the order of creation
// that the view tables depend on (each new view claims the first free slot of its table);
// the views register with the display document through whatever the factory hands them.
// The standard factory makes the side-scan waterfall views over a waterfall slot table; the
// other kinds are placeholders until their views exist (see PlaceholderPaneView).

#include <QWidget>

class QScrollBar;

namespace qv {

class WaterfallSlots;

enum class PaneView {
    SideScanWaveform,
    SideScanWaterfall,
    Reflection,
    SubBottomWaterfall,
    SubBottomWaveform,
};

const char* paneViewName(PaneView kind);

class PaneViewFactory {
public:
    virtual ~PaneViewFactory() = default;
    // A new view of the kind as a child of `parent`, sized 0 x 0; side 0 port, 1 starboard
    // (0 for the sub-bottom kinds). Null when it cannot be made: the frame's build fails.
    virtual QWidget* createView(PaneView kind, int side, QWidget* parent) = 0;
    // Gives a view the scroll bar its pane shares with the others of its column or row.
    virtual void attachScrollBar(QWidget* view, PaneView kind, QScrollBar* bar) = 0;
};

class StandardPaneViewFactory : public PaneViewFactory {
public:
    // Waterfall views claim slots of `waterfalls` (not owned) in the order of `arrangement`
    // (the application's waterfall arrangement code).
    StandardPaneViewFactory(WaterfallSlots* waterfalls, int arrangement);
    QWidget* createView(PaneView kind, int side, QWidget* parent) override;
    void attachScrollBar(QWidget* view, PaneView kind, QScrollBar* bar) override;

private:
    WaterfallSlots* waterfalls_;
    int arrangement_;
};

// Stands in a pane for a view kind that is not built yet: an empty dark pane named after the
// kind ("placeholder:<kind>"), so that the frames can be built and laid out in full. It records
// no pane sizes and shows no data.
class PlaceholderPaneView : public QWidget {
    Q_OBJECT

public:
    PlaceholderPaneView(PaneView kind, int side, QWidget* parent = nullptr);
    PaneView kind() const { return kind_; }
    int side() const { return side_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaneView kind_;
    int side_;
};

}  // namespace qv
