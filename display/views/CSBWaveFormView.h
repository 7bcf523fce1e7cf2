#pragma once
// The sub-bottom waveform view: the current sub-bottom trace as a vertical A-scan whose rows
// are the depth axis of the sub-bottom waterfall beside it (same zoom, scroll offset and
// absolute depth display) and whose horizontal offset is the display value; the tracked
// bottom is a horizontal line. A white band at the top, as high as the reflection view above
// the waterfall, lets its rows continue those of the waterfall. QImage back buffer, copied
// to the screen by blit() on the display tick. User-interface thread only.

#include <cstdint>

#include "display/views/ViewSlotTable.h"
#include "display/views/WaveformViewBase.h"

namespace qv {

class CSBWaveFormView : public WaveformViewBase {
    Q_OBJECT

public:
    // Rows of the trace start this far below the bottom of the reference (reflection) view's
    // height: the band, a line under it and the splitter gap.
    static constexpr int kFirstRowBelowReference = 7;

    // Claims the first free slot of `viewTable`; `reflections` is where the reference view
    // of the selector is looked up (both optional).
    explicit CSBWaveFormView(SubBottomWaveformSlots* viewTable = nullptr,
                             const ReflectionSlots* reflections = nullptr,
                             QWidget* parent = nullptr);

    // Selector 0 or 1: the document's sub-bottom setting set and the reflection view followed.
    // The document's form is (selector, 0, 0).
    void configure(int selector, int = 0, int = 0) override;
    // The vertical scroll bar beside the view moved: the next update redraws.
    void noteScrollEvent() { scrolled_ = true; }

    int selector() const { return selector_; }
    int depthOffset() const { return depthOffset_; }
    // Height of the reference view (0 without one) and the first trace row of the image.
    int referenceHeight() const;
    int firstTraceRow() const { return referenceHeight() + kFirstRowBelowReference; }
    // Trace rows of the image: from firstTraceRow() while above the last 8 rows.
    int traceRows() const;

protected:
    // Zoom, scroll offset and absolute depth display of the selected setting set; any change,
    // or a scroll of the bar beside the view, redraws.
    bool syncSettings(const DisplayState& state) override;
    void takeTrace(const DisplayMessage& trace, const DisplayState& state) override;
    void draw() override;

private:
    QWidget* reference() const;

    const ReflectionSlots* reflections_ = nullptr;
    int selector_ = 0;

    int32_t startSample_ = 0;
    double soundSpeed_ = 1500.0;
    int32_t depthOffset_ = 0;
    int absoluteDepth_ = -1;
    bool scrolled_ = false;
};

}  // namespace qv
