#pragma once
// The sub-bottom waterfall view: one sub-bottom channel as an image scrolling to the left, one
// column per trace at the right edge, depth running down, and a 60-pixel scale strip on the
// right. New traces arrive through onUpdate (hint 1000) from the display document; the
// document's display tick copies a changed image to the screen with blit(). A left drag zooms
// (vertically the depth range, horizontally the columns per trace), a double click fits the
// newest trace, a right click sends the columns around it to the target logger. The drawing,
// the ring and the settings exchange live in SubBottomEngine. User-interface thread only.

#include <QImage>
#include <QWidget>
#include <string>

#include "display/targetexport/TargetExportServices.h"
#include "display/views/BufferedView.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/SubBottomEngine.h"
#include "display/views/SubBottomSlots.h"

class QScrollBar;

namespace qv {


class CSBWaterFallView : public BufferedView {
    Q_OBJECT

public:
    // Takes the first free slot of `viewTable` (none: unregistered). The system type and the
    // survey edition are the application's.
    // The system type comes from the environment, the survey edition from its traits.
    explicit CSBWaterFallView(SubBottomSlots* viewTable = nullptr, QWidget* parent = nullptr,
                              ViewEnvironment environment = {});
    ~CSBWaterFallView() override;

    // (selector, second value, 0): selector 1 follows the document's second sub-bottom
    // setting set; the second value is not used by the view.
    void configure(int selector, int /*second*/ = 0, int /*unused*/ = 0) override {
        engine_.configure(selector);
    }
    void setPalette(const std::string& paletteFile) override;
    void loadPalette();
    void setSystemType(int systemType) { engine_.state().systemType = systemType; }

    void onUpdate(int hint, WaterfallDocumentState* doc) override;
    // Background, scale strip and every column again from the ring.
    void rebuild();
    void fitToWindow();
    void drawScale();
    void updateCursorReadout();
    // The scroll bar the frame gives the view; not owned.
    void setScrollBar(QScrollBar* bar);
    void updateScrollBar();
    void sendTarget(int x, int y);
    void setTargetExportServices(TargetExportServices services) { targetServices_ = std::move(services); }

    int slot() const { return slot_; }
    SubBottomEngine& engine() { return engine_; }
    const SubBottomViewState& viewState() const { return engine_.state(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ensureImage();
    void drawText(std::string_view text, int x, int y);
    void onScrollAction(int action);

    SubBottomEngine engine_;
    TargetExportServices targetServices_;
    SubBottomSlots* viewTable_ = nullptr;
    int slot_ = -1;
    QScrollBar* scrollBar_ = nullptr;
    WaterfallDocumentState* doc_ = nullptr;
    std::string paletteFile_;
    bool redrawPending_ = false;
    bool scaleDirty_ = false;
};

}  // namespace qv
