#pragma once
// The pane set of a floating side-scan frame: waveform views over waterfall views, port and
// starboard, laid out from the row and column fractions of its view channel. On a size change
// it captures those fractions from the pane sizes the views recorded, unless the channel's
// fractions are held (the floating frame's reset holds them while it forces a relayout).

#include "display/frames/PaneFrame.h"

namespace qv {

class CSSSplitterFrame : public PaneFrame {
    Q_OBJECT

public:
    CSSSplitterFrame(PaneViewFactory& factory, PaneLayoutState& panes, QWidget* parent = nullptr);

    // False when a view cannot be made; the splitter is then destroyed.
    bool build();
    // Taken when 5 or less.
    void setViewChannel(unsigned channel);
    int viewChannel() const { return viewChannel_; }

    void onSize(SizeType type, int width, int height) override;
    // Only with a view channel and a size above 40 x 40.
    void layout(int width, int height);

private:
    int viewChannel_ = -1;
};

}  // namespace qv
