#pragma once
// The operator's pane layout as the display frames keep it: the split proportions of the
// classic pane frame and of each floating side-scan frame, the pane sizes the views recorded
// (from which those proportions are captured on the next size change), and the two holds that
// keep sizes the frames cause themselves out of the record.
//
// The program makes one and hands it to the displays window, its frames and the main frame;
// everything that changes a pane value goes through the operations below. User-interface
// thread only.
//
// Proportions by view channel (0..5): the row fraction is the waveform row's share of the
// height, the column fraction the port column's share of the width. paneFraction is the upper
// side-scan set's share of the classic frame's height.

#include <array>
#include <cstdint>

#include "display/views/ViewEnvironment.h"

namespace qv {

inline constexpr float kDefaultRowFraction = 0.16f;
inline constexpr float kDefaultColumnFraction = 0.5f;

struct PaneSize {
    int32_t width = 0;
    int32_t height = 0;
};

class PaneLayoutState final : public PaneSizeSink {
public:
    static constexpr int kViewChannels = 6;
    // Recorded sizes are indexed view channel x 2 + side.
    static constexpr int kPanes = kViewChannels * 2;

    PaneLayoutState() = default;
    PaneLayoutState(const PaneLayoutState&) = delete;
    PaneLayoutState& operator=(const PaneLayoutState&) = delete;

    float paneFraction() const { return paneFraction_; }
    // Out-of-range channels read the defaults.
    float rowFraction(int viewChannel) const;
    float columnFraction(int viewChannel) const;
    PaneSize waterfallPane(int index) const;
    PaneSize waveformPane(int index) const;

    // The views' pane sizes; dropped while the frames lay their panes out (resizing()) and
    // for an index out of range.
    void waterfallPaneResized(int index, int width, int height) override;
    void waveformPaneResized(int index, int width, int height) override;

    // Raised while a frame lays its panes out, so that the sizes it causes are not taken for
    // the operator's. A flag, not a count: whoever lowers it lowers it for everyone.
    bool resizing() const { return resizing_; }
    void startResizing() { resizing_ = true; }
    void endResizing() { resizing_ = false; }

    // Held while a floating frame forces its panes to lay out again from the fractions it
    // has just stored: the side-scan pane frame then captures nothing from the old sizes.
    bool fractionsHeld(int viewChannel) const;
    void holdFractions(int viewChannel, bool held);

    // Both proportions of one view channel (0..5; others are ignored).
    void setChannelFractions(int viewChannel, float row, float column);
    // The default proportions of one view channel: waveform row 0.16, port column 0.5.
    void resetFractions(int viewChannel);
    // The classic frame's capture from the recorded sizes (view channels 0 and 1, port side):
    // paneFraction and the row and column fractions of channels 0 and 1; a share whose total
    // is nothing becomes 0.
    void captureClassicFractions();
    // A floating side-scan frame's capture for its view channel; the fractions stay as they
    // are when nothing was recorded.
    void captureFloatingFractions(int viewChannel);

    // The main frame's layout resets of view channels 0 and 1 (the classic frame's sets).
    // Standard: waveform rows 0.16 and the set share by the requested pinging frequencies
    // (low only: all to the lower set; high only: all to the upper; otherwise half each).
    void setStandardFractions(uint32_t requestedPingFlags);
    // One side-scan set: no upper set, the lower set's waveform row 0.08.
    void setSingleSideScanFractions();
    // The port column's share of both sets (1 port only, 0 starboard only, 0.5 both).
    void setSideColumnFractions(float portShare);

private:
    static bool validChannel(int viewChannel) { return viewChannel >= 0 && viewChannel < kViewChannels; }
    bool recorded(int index) const { return !resizing_ && index >= 0 && index < kPanes; }

    std::array<uint8_t, kViewChannels> held_{};
    bool resizing_ = false;
    float paneFraction_ = 0.5f;
    std::array<float, kViewChannels> rowFractions_{kDefaultRowFraction, kDefaultRowFraction, kDefaultRowFraction,
                                                   kDefaultRowFraction, kDefaultRowFraction, kDefaultRowFraction};
    std::array<float, kViewChannels> columnFractions_{kDefaultColumnFraction, kDefaultColumnFraction,
                                                      kDefaultColumnFraction, kDefaultColumnFraction,
                                                      kDefaultColumnFraction, kDefaultColumnFraction};
    std::array<PaneSize, kPanes> waterfallPanes_{};
    std::array<PaneSize, kPanes> waveformPanes_{};
};

}  // namespace qv
