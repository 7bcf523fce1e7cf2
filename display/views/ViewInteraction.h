#pragma once
// The operator's hands on a waterfall view, apart from the window: the exchange of the view's
// display settings with the display document (a change made in this view goes in, the
// document's values come out, so that linked views move together), fitting the view to its
// window, the drag zoom, the scroll bar and the cursor readout. WaterfallInteraction serves
// the side-scan waterfalls, SubBottomInteraction the sub-bottom waterfalls; the window
// (WaterfallViewBase) turns mouse and scroll-bar events into these calls.
// User-interface thread only.

#include <cstdint>

#include "display/views/WaterfallCanvas.h"
#include "display/views/WaterfallEngineBase.h"

namespace qv {

struct DisplayState;

class ViewInteraction {
public:
    struct Point {
        int x = -1;
        int y = -1;
    };
    // Changes made in the view, written to the document at the next exchange.
    struct Pending {
        bool zoom = false;
        bool scroll = false;
        bool alongTrack = false;  // rows per line (side-scan), columns per trace (sub-bottom)
        // Side-scan only: the ground geometry, a finished drag (clears the other side's drag
        // start) and the view-change counter through which a linked partner redraws.
        bool ground = false;
        bool dragFinished = false;
        bool viewChanged = false;
        int32_t lastViewChange = 0;  // the channel's view-change counter last seen
    };

    explicit ViewInteraction(WaterfallEngineBase& engine) : geometry_(engine) {}
    virtual ~ViewInteraction() = default;
    ViewInteraction(const ViewInteraction&) = delete;
    ViewInteraction& operator=(const ViewInteraction&) = delete;

    // Settings exchange with the document; returns whether a redraw is needed and sets
    // annotationChanged when the band (or scale strip) must be drawn at once.
    virtual bool syncSettings(DisplayState& state, bool& annotationChanged) = 0;
    // The whole newest trace fits the window; the new geometry is a local change.
    void fitToWindow() {
        geometry_.fitGeometry();
        refitted();
    }
    // The engine fitted the geometry (to a settled sample count, or fitToWindow): it goes to
    // the document as a local change, the drag start is forgotten.
    void refitted();
    // Start and end of a left-button drag (client coordinates); the end zooms.
    void startDrag(int x, int y) { drag_ = {x, y}; }
    virtual void dragZoom(int x, int y) = 0;
    virtual ScrollBarGeometry scrollBar() const = 0;
    // Moves the view by a scroll-bar action; returns the new position.
    virtual int scroll(ScrollCode code, int position) = 0;
    void mouseAt(int x, int y) { mouse_ = {x, y}; }
    // Writes what lies under the last mouse position into the document's cursor fields.
    virtual void updateCursorReadout(DisplayState& state) const = 0;

    const Point& dragStart() const { return drag_; }
    const Point& mouse() const { return mouse_; }
    // A drag zooms only once the view has had the document's settings.
    bool documentKnown() const { return documentKnown_; }
    void setDocumentKnown(bool known) { documentKnown_ = known; }
    Pending& pending() { return pending_; }
    const Pending& pending() const { return pending_; }

protected:
    void forgetDrag() { drag_ = {}; }
    // A fit, drag or scroll limit of this view: a linked partner redraws.
    void localViewChange() {
        ++pending_.lastViewChange;
        pending_.viewChanged = true;
    }

    Pending pending_;
    Point drag_;
    Point mouse_;
    bool documentKnown_ = false;

private:
    WaterfallEngineBase& geometry_;
};

class WaterfallEngine;
class SubBottomEngine;

// The interaction with the waterfall of one engine type: WaterfallInteraction for the
// side-scan, SubBottomInteraction for the sub-bottom waterfall. Each engine's members are
// defined in its own file.
template <class Engine>
class EngineInteraction final : public ViewInteraction {
public:
    explicit EngineInteraction(Engine& engine) : ViewInteraction(engine), engine_(engine) {}

    bool syncSettings(DisplayState& state, bool& annotationChanged) override;
    void dragZoom(int x, int y) override;
    ScrollBarGeometry scrollBar() const override;
    int scroll(ScrollCode code, int position) override;
    void updateCursorReadout(DisplayState& state) const override;

private:
    Engine& engine_;
};

template <> bool EngineInteraction<WaterfallEngine>::syncSettings(DisplayState&, bool&);
template <> void EngineInteraction<WaterfallEngine>::dragZoom(int, int);
template <> ScrollBarGeometry EngineInteraction<WaterfallEngine>::scrollBar() const;
template <> int EngineInteraction<WaterfallEngine>::scroll(ScrollCode, int);
template <> void EngineInteraction<WaterfallEngine>::updateCursorReadout(DisplayState&) const;

template <> bool EngineInteraction<SubBottomEngine>::syncSettings(DisplayState&, bool&);
template <> void EngineInteraction<SubBottomEngine>::dragZoom(int, int);
template <> ScrollBarGeometry EngineInteraction<SubBottomEngine>::scrollBar() const;
template <> int EngineInteraction<SubBottomEngine>::scroll(ScrollCode, int);
template <> void EngineInteraction<SubBottomEngine>::updateCursorReadout(DisplayState&) const;

extern template class EngineInteraction<WaterfallEngine>;
extern template class EngineInteraction<SubBottomEngine>;

// A setting taken from the document: true when it differs from the view's value.
template <typename T, typename U>
bool takeSetting(T& local, U value) {
    if (local == static_cast<T>(value)) return false;
    local = static_cast<T>(value);
    return true;
}

// One setting both ways: a change made in the view goes to its slot in the document (and to
// the linked partner's slot, when given), otherwise a different document value is taken.
// True when anything moved.
template <typename T>
bool exchangeSetting(bool& changed, T& local, T& slot, T* partner = nullptr) {
    if (changed) {
        changed = false;
        slot = local;
        if (partner) *partner = local;
        return true;
    }
    return takeSetting(local, slot);
}

// The position a scroll-bar action moves to from g.position (a line is a quarter page, the
// thumb gives `position`), within 0 .. maximum - page + 1; Other stays.
int steppedScrollPosition(ScrollCode code, const ScrollBarGeometry& g, int position);

}  // namespace qv
