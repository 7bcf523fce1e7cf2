#pragma once
// The reflection view: a narrow strip above the sub-bottom waterfall that plots, one pixel
// column per ping and scrolling to the left like the waterfall, the seabed reflection of each
// sub-bottom trace (0 down to -40 dB) and the towfish pitch and roll (-5 to +5 degrees), with
// a dB scale on the right that lines up with the waterfall's scale strip and an attitude
// scale on the left. QImage back buffer; new columns move the plot with memmove; blit() on
// the display tick. User-interface thread only.


#include "display/views/BufferedView.h"
#include "display/views/ReflectionStrip.h"
#include "display/views/ViewSlotTable.h"
#include "ui/TextLabels.h"

namespace qv {

class CReflectionView : public BufferedView {
    Q_OBJECT

public:
    static constexpr QRgb kReflectionColour = 0xFFE70129;  // RGB(231, 1, 41)
    static constexpr QRgb kPitchColour = 0xFF1C8C00;  // RGB(28, 140, 0)
    static constexpr QRgb kRollColour = 0xFF0308E9;   // RGB(3, 8, 233)

    // Claims the first free slot of `viewTable`; `waveforms` is where the sub-bottom waveform
    // view that follows this view's height is found (both optional).
    explicit CReflectionView(ReflectionSlots* viewTable = nullptr,
                             SubBottomWaveformSlots* waveforms = nullptr,
                             QWidget* parent = nullptr);

    // Selector 1 makes the second sub-bottom waveform view follow this view. The document's
    // form is (selector, 0, 0).
    void configure(int selector, int = 0, int = 0) override;
    // Marks the view for the next blit; a trace adds its point first.
    void applySettings(DisplayState& state) override;
    // Background, grid and scales, then the stored reflections replayed from the newest
    // leftwards (pitch and roll resume with the next ping).
    void rebuild();

    int selector() const { return selector_; }
    const ReflectionLayout& layout() const { return layout_; }
    const ReflectionHistory& history() const { return history_; }
    // The boxes of the scale labels drawn by the last rebuild.
    const std::vector<QRect>& labelBoxes() const { return labels_.boxes(); }

protected:
    void drawTrace(const DisplayMessage& trace, const DisplayState& state) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addPoint(const DisplayMessage& record);
    void gridColumn(int x);
    void block(int x, int y, QRgb colour);
    void drawScales();

    SubBottomWaveformSlots* waveforms_ = nullptr;
    int selector_ = 0;
    bool documentKnown_ = false;  // the waveform view follows the height once it is set
    ReflectionHistory history_;
    ReflectionLayout layout_{0, 0};
    ui::TextLabels labels_;
};

}  // namespace qv
