#pragma once
// The sub-bottom waterfall view: one sub-bottom channel as an image scrolling to the left, one
// column per trace at the right edge, depth running down, and a 60-pixel scale strip on the
// right. New traces arrive from the display document through showTrace; the document's
// display tick copies a changed image to the screen with blit(). A left drag zooms
// (vertically the depth range, horizontally the columns per trace), a double click fits the
// newest trace, a right click sends the columns around it to the target logger. The drawing
// and the ring live in SubBottomEngine, the operator's zoom, scrolling and settings exchange
// in SubBottomInteraction, the window around them in WaterfallViewBase; this class adds the
// scale strip. User-interface thread only.

#include <QImage>
#include <QWidget>
#include <string>

#include "core/app/SystemType.h"
#include "display/views/SubBottomEngine.h"
#include "display/views/SubBottomInteraction.h"
#include "display/views/SubBottomSlots.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/WaterfallViewBase.h"

namespace qv {

class CSBWaterFallView : public WaterfallViewBase {
    Q_OBJECT

public:
    // Takes the first free slot of `viewTable` (none: unregistered). The system type and the
    // survey edition come from the environment (the survey edition from the type's traits).
    explicit CSBWaterFallView(SubBottomSlots* viewTable = nullptr, QWidget* parent = nullptr,
                              ViewEnvironment environment = {});

    // (selector, second value, 0): selector 1 follows the document's second sub-bottom
    // setting set; the second value is not used by the view.
    void configure(int selector, int /*second*/ = 0, int /*unused*/ = 0) override {
        engine_.configure(selector);
    }
    void setSystemType(SystemType systemType) { engine_.state().systemType = systemType; }

    SubBottomEngine& engine() override { return engine_; }
    SubBottomInteraction& interaction() override { return interaction_; }

protected:
    void exportTarget(int x, int y, const TargetExportServices& services) override;
    // The scale strip on the right: units and depth (or time) labels.
    void paintAnnotation(QPainter& p) override;

private:
    SubBottomEngine engine_;
    SubBottomInteraction interaction_{engine_};
};

}  // namespace qv
