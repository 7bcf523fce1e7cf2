#pragma once
// The sub-bottom waveform view: the current sub-bottom trace as a vertical A-scan whose rows
// are the depth axis of the sub-bottom waterfall beside it (same zoom, scroll offset and
// absolute depth display) and whose horizontal offset is the display value; the tracked
// bottom is a horizontal line. A white band at the top, as high as the reflection view above
// the waterfall, lets its rows continue those of the waterfall. QImage back buffer, copied
// to the screen by blit() on the display tick. User-interface thread only.

#include <cstdint>
#include <memory>

#include "display/views/BufferedView.h"
#include "display/views/ViewSlotTable.h"
#include "display/views/WaterfallDocumentState.h"

namespace qv {

class CSBWaveFormView : public BufferedView {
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
    ~CSBWaveFormView() override;

    // Selector 0 or 1: the document's sub-bottom setting set and the reflection view followed.
    void configure(int selector);
    // The document's form: (selector, 0, 0).
    void configure(int selector, int, int) override { configure(selector); }
    void onUpdate(int hint, WaterfallDocumentState* doc) override;
    void rebuild();
    // The vertical scroll bar beside the view moved: the next update redraws.
    void noteScrollEvent() { scrolled_ = true; }

    // Height of the reference view (0 without one) and the first trace row of the image.
    int referenceHeight() const;
    int firstTraceRow() const { return referenceHeight() + kFirstRowBelowReference; }
    // Trace rows of the image: from firstTraceRow() while above the last 8 rows.
    int traceRows() const;

    int slot() const { return slot_; }
    int selector() const { return selector_; }
    int zoom() const { return zoom_; }
    int scrollOffset() const { return scrollOffset_; }
    int depthOffset() const { return depthOffset_; }
    int sampleCount() const { return sampleCount_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool syncSettings();
    void takeTrace(DisplayMessage& record, const WaterfallDocumentState& doc);
    void redraw();
    QWidget* reference() const;

    SubBottomWaveformSlots* viewTable_ = nullptr;
    const ReflectionSlots* reflections_ = nullptr;
    int slot_ = -1;
    int selector_ = 0;
    WaterfallDocumentState* doc_ = nullptr;

    std::unique_ptr<uint8_t[]> samples_;
    int32_t samplesHeld_ = 0;
    int32_t sampleCount_ = 0;
    int32_t startSample_ = 0;
    double soundSpeed_ = 1500.0;
    int32_t depthOffset_ = 0;
    bool bottomMarker_ = false;
    int32_t bottomSample_ = -1;
    bool bottomTracked_ = false;

    int zoom_ = 100;
    int scrollOffset_ = 0;
    int absoluteDepth_ = -1;
    bool scrolled_ = false;

    QSize referenceSize_;
    float amplitudeScale_ = 0;
};

}  // namespace qv
