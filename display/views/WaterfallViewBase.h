#pragma once
// The window around a waterfall engine, shared by the side-scan (CWaterFallView) and the
// sub-bottom (CSBWaterFallView) waterfalls: the back buffer the engine draws into, the
// settings exchange with a full redraw once the settings have been quiet for 500 ms, the
// annotation (the side-scan band or the sub-bottom scale strip) kept up to date, the scroll
// bar the frame gives the view, the mouse (drag zoom, fit, target export, cursor readout),
// the palette file and the blit (in the order shown when the engine keeps its rows or its
// columns as a ring). A derived view brings its engine, its interaction and the drawing of
// its annotation. User-interface thread only.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/app/SystemTypeTable.h"
#include "display/targetexport/TargetExportServices.h"
#include "display/views/BufferedView.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/ViewInteraction.h"
#include "display/views/WaterfallEngineBase.h"

class QScrollBar;

namespace qv {

class WaterfallViewBase : public BufferedView {
public:
    static constexpr int64_t kQuietMs = 500;  // settings settle this long before a full redraw

    ~WaterfallViewBase() override;

    // A non-empty name that differs from the current one is stored and loaded; the ring keeps
    // the raw values, so the history takes the new colours at once.
    void setPalette(const std::string& paletteFile) override;
    // The view's base palette with the palette file's control points over it (".\palettes\"
    // and the name; a blank name or a missing file leaves the base palette).
    void loadPalette();
    void applySettings(DisplayState& state) override;
    // Full redraw from the ring: background, annotation, every trace.
    void rebuild();
    // How many full redraws the view has made (inspection).
    int64_t rebuildCount() const { return rebuilds_; }
    // Of the engine's traces taken over the run, those taken while the view could not be seen
    // (its window hidden or minimised, its pane of no size): the hidden motion-tolerant
    // waterfall takes the traces made from element pings all the same, and nobody sees them.
    int64_t offScreenLines() const { return offScreenLines_; }
    void fitToWindow();
    // The scroll bar the frame gives the view; not owned.
    void setScrollBar(QScrollBar* bar);
    void updateScrollBar();
    // Writes what lies under the mouse into the state of the last settings exchange.
    void updateCursorReadout() override;
    // Target export at a click (client coordinates): the right button's, and the survey
    // edition's whole-image export of the left button.
    void sendTarget(int x, int y);
    void sendWholeViewTarget(int x, int y);
    void setTargetExportServices(TargetExportServices services) {
        targetServices_ = std::move(services);
    }

    virtual WaterfallEngineBase& engine() = 0;
    virtual ViewInteraction& interaction() = 0;

protected:
    struct Look {
        QRgb emptyColour;   // the view before its first buffer, and a new buffer
        int imageExitCode;  // a back buffer that cannot be had ends the program with this
        bool sideScan;      // the side-scan kind: cursor field, event text on a white box
    };
    WaterfallViewBase(QWidget* parent, Look look, ViewEnvironment environment);

    // Called by the derived constructor once its engine exists: the system type and its
    // survey-edition trait into the engine's state, the event texts into the image, the base
    // palette with the palette file's points over it.
    template <class State>
    void connectEngine(State& state, SystemType systemType, const WaterfallPalette& basePalette) {
        state.systemType = systemType;
        state.surveyEdition = systemTypeTraits(systemType).surveyEdition;
        connectEngine(basePalette);
    }
    void drawTrace(const DisplayMessage& trace, const DisplayState& state) override;
    // The annotation (the side-scan band or the sub-bottom scale strip) drawn again.
    void drawAnnotation();
    virtual void paintAnnotation(QPainter& p) = 0;
    // The engine's traces around a click go to the target logger; the survey edition's
    // left button exports the whole image (none by default).
    virtual void exportTarget(int x, int y, const TargetExportServices& services) = 0;
    virtual void exportWholeView(int /*x*/, int /*y*/, const TargetExportServices& /*services*/) {}
    // Before each exchange: true when the annotation's colours changed.
    virtual bool refreshAnnotationColours() { return false; }
    virtual void reportPaneSize() {}
    // The survey edition's clicks: the left button exports the whole view, no zoom.
    virtual bool surveyClicks() const { return false; }
    // A back buffer of the client size, the engine's canvas over it.
    void ensureImage();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void connectEngine(const WaterfallPalette& basePalette);
    // Event annotations written into the image (top-left corner).
    void drawText(std::string_view text, int x, int y);
    // Paints into the back buffer in the coordinates of the image shown (the engine's canvas
    // may store its rows or columns as a ring).
    void paintShown(const std::function<void(QPainter&)>& paint);
    void onScrollAction(int action);

    Look look_;
    TargetExportServices targetServices_;
    QScrollBar* scrollBar_ = nullptr;
    DisplayState* state_ = nullptr;  // the document's state of the last exchange
    WaterfallPalette basePalette_;
    std::string paletteFile_;
    bool redrawPending_ = false;
    int64_t rebuilds_ = 0;
    int64_t offScreenLines_ = 0;
    bool annotationDirty_ = false;
};

}  // namespace qv
