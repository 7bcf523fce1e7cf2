#pragma once
// The side-scan waveform view: the newest trace of one side of one side-scan display channel
// as an amplitude-over-range curve (an A-scan) above the waterfall of the same channel and
// side. It follows that waterfall's zoom and scroll offset, so each column lies over the same
// samples as the waterfall column below it, and marks the bottom with a vertical line. The
// curve is drawn into a QImage back buffer; the document's display tick copies a changed
// buffer to the screen with blit(). User-interface thread only.

#include <array>
#include <cstdint>

#include "display/views/ViewEnvironment.h"
#include "display/views/ViewSlotTable.h"
#include "display/views/WaveformViewBase.h"

namespace qv {

class CWaveFormView : public WaveformViewBase {
    Q_OBJECT

public:
    static constexpr int kNoPosition = -1;

    // Claims the first free slot of `viewTable` in the waterfalls' order for the arrangement
    // code (none: unregistered). The pane size goes to the environment's sink.
    explicit CWaveFormView(WaveformSlots* viewTable = nullptr, int arrangement = 0,
                           QWidget* parent = nullptr, ViewEnvironment environment = {});

    // A channel outside 0..5 is ignored; the side is taken modulo 2; a kind outside 2..5 is
    // ignored.
    void configure(int channel, int side, int kind) override;
    // The two further sample positions marked (dotted) beside a tracked bottom for the next
    // trace; kNoPosition clears one.
    void setFurtherPositions(int32_t first, int32_t second) { pendingFurther_ = {first, second}; }

    int channel() const { return channel_; }
    int side() const { return side_; }
    int kind() const { return kind_; }

protected:
    // The zoom of the waterfall beside it redraws at once; its scroll offset shows with the
    // next trace.
    bool syncSettings(const DisplayState& state) override;
    void takeTrace(const DisplayMessage& trace, const DisplayState& state) override;
    void draw() override;
    // The pane size goes to the environment's sink.
    void resized() override;

private:
    PaneSizeSink* paneSizes_ = nullptr;
    int channel_ = -1;
    int side_ = 0;
    int kind_ = -1;
    std::array<int32_t, 2> further_{kNoPosition, kNoPosition};
    std::array<int32_t, 2> pendingFurther_{kNoPosition, kNoPosition};
};

}  // namespace qv
