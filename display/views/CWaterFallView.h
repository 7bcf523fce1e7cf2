#pragma once
// The side-scan waterfall view: one side (port or starboard) of one side-scan display
// channel as a scrolling image. New traces arrive from the display document through
// showTrace; each is drawn as one line at the top of a 32-bit back buffer (palette lookup
// straight into the scan line, the older rows kept as a ring whose origin moves), and the
// document's display tick copies a changed buffer to the screen with blit(). The 17-pixel annotation
// band above the image carries the range scale. The drawing and the line ring live in
// WaterfallEngine, the operator's zoom, scrolling and settings exchange in
// WaterfallInteraction, the window around them in WaterfallViewBase; this class adds the
// band and the side-scan's slots, pane sizes and target export. User-interface thread only.

#include <QImage>
#include <QWidget>
#include <string>

#include "core/app/SystemType.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallInteraction.h"
#include "display/views/WaterfallViewBase.h"

namespace qv {

class WaterfallSlots;

class CWaterFallView : public WaterfallViewBase {
    Q_OBJECT

public:
    // Claims the first free slot of `viewTable` in the order of the arrangement code (none:
    // unregistered). The system type comes from the environment, the survey edition from its
    // traits; the setters below override them. The pane size goes to its sink.
    explicit CWaterFallView(WaterfallSlots* viewTable = nullptr, int arrangement = 0,
                            QWidget* parent = nullptr, ViewEnvironment environment = {});

    void configure(int channel, int side, int kind) override;
    void setSurveyEdition(bool on) { engine_.state().surveyEdition = on; }
    void setSystemType(SystemType systemType) { engine_.state().systemType = systemType; }

    WaterfallEngine& engine() override { return engine_; }
    WaterfallInteraction& interaction() override { return interaction_; }

protected:
    bool surveyClicks() const override { return engine_.state().surveyEdition; }
    // The annotation band: channel label, unit label and the ground or slant range scale.
    void paintAnnotation(QPainter& p) override;
    bool refreshAnnotationColours() override;
    void reportPaneSize() override;
    void exportTarget(int x, int y, const TargetExportServices& services) override;
    void exportWholeView(int x, int y, const TargetExportServices& services) override;

private:
    WaterfallEngine engine_;
    WaterfallInteraction interaction_{engine_};
    PaneSizeSink* paneSizes_ = nullptr;

    uint32_t bandBackground_ = rgb(223, 223, 223);
    uint32_t buttonFace_ = 0;
    bool buttonFaceKnown_ = false;
    uint32_t bandText_ = rgb(0, 0, 0);
    uint32_t buttonText_ = 0;
    bool buttonTextKnown_ = false;
};

}  // namespace qv
