#pragma once
// The side-scan waterfall view: one side (port or starboard) of one side-scan display
// channel as a scrolling image. New traces arrive through onUpdate (hint 1000) from the
// display document; each is drawn as one line at the top of a 32-bit back buffer (palette
// lookup straight into the scan line, the older rows moved down with memmove), and the
// document's display tick copies a changed buffer to the screen with blit(). The 17-pixel
// annotation band above the image carries the range scale. The drawing, the line ring and
// the settings exchange live in WaterfallEngine; this class is the window around it.
// User-interface thread only.

#include <QImage>
#include <QWidget>
#include <string>

#include "display/targetexport/TargetExportServices.h"
#include "display/views/BufferedView.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/WaterfallEngine.h"

class QScrollBar;

namespace qv {

class WaterfallSlots;

class CWaterFallView : public BufferedView {
    Q_OBJECT

public:
    // Claims the first free slot of `viewTable` in the order of the arrangement code (none:
    // unregistered). The system type comes from the environment, the survey edition from its
    // traits; the setters below override them. The pane size goes to its sink.
    explicit CWaterFallView(WaterfallSlots* viewTable = nullptr, int arrangement = 0,
                            QWidget* parent = nullptr, ViewEnvironment environment = {});
    ~CWaterFallView() override;

    void configure(int channel, int side, int kind) override;
    // A non-empty name that differs from the current one is stored and loaded.
    void setPalette(const std::string& paletteFile) override;
    void loadPalette();
    void setSurveyEdition(bool on) { engine_.state().surveyEdition = on; }
    void setSystemType(int systemType) { engine_.state().systemType = systemType; }

    // The document's update: hint 1000 adds the document's current trace.
    void onUpdate(int hint, WaterfallDocumentState* doc) override;
    // Full redraw from the ring: background, band, every line.
    void rebuild();
    void fitToWindow();
    // The scroll bar the frame gives the view; not owned.
    void setScrollBar(QScrollBar* bar);
    void updateScrollBar();
    // Writes the ping number under the mouse into the last document seen.
    void updateCursorReadout();
    // Draws the annotation band (ground or slant scale).
    void drawBand();
    // Target export at a click (client coordinates): the right button's, and the survey
    // edition's whole-image export of the left button. The services default to the program's.
    void sendTarget(int x, int y);
    void sendWholeViewTarget(int x, int y);
    void setTargetExportServices(TargetExportServices services) { targetServices_ = std::move(services); }

    int slot() const { return slot_; }
    WaterfallEngine& engine() { return engine_; }
    const WaterfallViewState& viewState() const { return engine_.state(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ensureImage();
    void syncBandColours();
    void drawText(std::string_view text, int x, int y);
    void onScrollAction(int action);

    WaterfallEngine engine_;
    TargetExportServices targetServices_;
    PaneSizeSink* paneSizes_ = nullptr;
    WaterfallSlots* viewTable_ = nullptr;
    int slot_ = -1;
    QScrollBar* scrollBar_ = nullptr;
    WaterfallDocumentState* doc_ = nullptr;
    std::string paletteFile_;
    bool redrawPending_ = false;
    bool bandDirty_ = false;

    uint32_t bandBackground_ = rgb(223, 223, 223);
    uint32_t buttonFace_ = 0;
    bool buttonFaceKnown_ = false;
    uint32_t bandText_ = rgb(0, 0, 0);
    uint32_t buttonText_ = 0;
    bool buttonTextKnown_ = false;
};

}  // namespace qv
