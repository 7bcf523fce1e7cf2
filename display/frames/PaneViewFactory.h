#pragma once
// How the pane frames get their views. A frame asks for each view in the order of creation
// that the view tables depend on (each new view claims the first free slot of its table);
// the views register with the display document through whatever the factory hands them.
// The standard factory makes the real views and registers them in the display document's view
// table.

#include <QWidget>

#include "display/views/SubBottomSlots.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/ViewSlotTable.h"

class QScrollBar;

namespace qv {

class DisplayViewTable;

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
    // Every view made is put into `views` (not owned) at the slot it claimed, and taken out
    // again when it is destroyed; the side-scan waterfalls claim their slots there in the order
    // of `arrangement` (the application's waterfall arrangement code). The other kinds claim
    // slots of the factory's own tables, so the factory and `views` outlive every view made.
    // Every view gets the environment (its sink, when given, must outlive the views).
    StandardPaneViewFactory(DisplayViewTable& views, int arrangement, ViewEnvironment environment = {});
    QWidget* createView(PaneView kind, int side, QWidget* parent) override;
    void attachScrollBar(QWidget* view, PaneView kind, QScrollBar* bar) override;

private:
    DisplayViewTable& views_;
    int arrangement_;
    ViewEnvironment environment_;
    WaveformSlots waveforms_;
    ReflectionSlots reflections_;
    SubBottomSlots subBottomWaterfalls_;
    SubBottomWaveformSlots subBottomWaveforms_;
};

}  // namespace qv
