#pragma once
// The side-scan waveform view: the newest trace of one side of one side-scan display channel
// as an amplitude-over-range curve (an A-scan) above the waterfall of the same channel and
// side. It follows that waterfall's zoom and scroll offset, so each column lies over the same
// samples as the waterfall column below it, and marks the bottom with a vertical line. The
// curve is drawn into a QImage back buffer; the document's display tick copies a changed
// buffer to the screen with blit(). User-interface thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "display/views/BufferedView.h"
#include "display/views/ViewEnvironment.h"
#include "display/views/ViewSlotTable.h"
#include "display/views/WaterfallDocumentState.h"

namespace qv {

class CWaveFormView : public BufferedView {
    Q_OBJECT

public:
    static constexpr int kNoPosition = -1;

    // Claims the first free slot of `viewTable` in the waterfalls' order for the arrangement
    // code (none: unregistered).
    // The pane size goes to the environment's sink.
    explicit CWaveFormView(WaveformSlots* viewTable = nullptr, int arrangement = 0,
                           QWidget* parent = nullptr, ViewEnvironment environment = {});
    ~CWaveFormView() override;

    // A channel outside 0..5 is ignored; the side is taken modulo 2; a kind outside 2..5 is
    // ignored.
    void configure(int channel, int side, int kind) override;
    // The document's update: hint 1000 takes the document's current trace, 1002 only follows
    // the waterfall's settings, any other hint repaints.
    void onUpdate(int hint, WaterfallDocumentState* doc) override;
    // The two further sample positions marked (dotted) beside a tracked bottom; records that
    // carry them hand them in before the update, kNoPosition clears one.
    void setFurtherPositions(int32_t first, int32_t second) { pendingFurther_ = {first, second}; }
    // Back buffer at the client size (made anew when the size changed), then the trace.
    void rebuild();

    int slot() const { return slot_; }
    int channel() const { return channel_; }
    int side() const { return side_; }
    int kind() const { return kind_; }
    int zoom() const { return zoom_; }
    int scrollOffset() const { return scrollOffset_; }
    int sampleCount() const { return sampleCount_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool syncSettings();
    void takeTrace(DisplayMessage& record, const WaterfallDocumentState& doc);
    void drawTrace();

    PaneSizeSink* paneSizes_ = nullptr;
    WaveformSlots* viewTable_ = nullptr;
    int slot_ = -1;
    int channel_ = -1;
    int side_ = 0;
    int kind_ = -1;
    WaterfallDocumentState* doc_ = nullptr;

    std::unique_ptr<uint8_t[]> samples_;
    int32_t samplesHeld_ = 0;  // bytes in samples_
    int32_t sampleCount_ = 0;
    bool bottomTracked_ = false;
    bool bottomMarker_ = false;
    int32_t bottomSample_ = 0;
    std::array<int32_t, 2> further_{kNoPosition, kNoPosition};
    std::array<int32_t, 2> pendingFurther_{kNoPosition, kNoPosition};

    int zoom_ = 100;
    int scrollOffset_ = 0;
    float levelScale_ = 0;
    bool imageMade_ = false;
};

}  // namespace qv
