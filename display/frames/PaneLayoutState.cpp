/*
 * Keeps the split proportions of the display frames as fractions and derives them from pane sizes
 * in pixels. The views report sizes through the two resize methods, which store them unless a
 * layout is in progress. A capture later turns the stored sizes into fractions, which the layout
 * code reads to divide a new frame size. Sizes are indexed view channel x 2 + side, so the port
 * pane of channel 1 is at index 2.
 */
#include "display/frames/PaneLayoutState.h"

namespace qv {

namespace {

float ratio(int32_t numerator, int32_t denominator) {
    return static_cast<float>(numerator) / static_cast<float>(denominator);
}

// numerator / denominator, or 0 when the denominator is below 1.
float shareOf(int32_t numerator, int32_t denominator) {
    // Before the views have reported any size the totals are 0, and this check keeps the division
    // from giving NaN.
    return denominator < 1 ? 0.0f : ratio(numerator, denominator);
}

}  // namespace

float PaneLayoutState::rowFraction(int viewChannel) const {
    return validChannel(viewChannel) ? rowFractions_[static_cast<size_t>(viewChannel)] : kDefaultRowFraction;
}

float PaneLayoutState::columnFraction(int viewChannel) const {
    return validChannel(viewChannel) ? columnFractions_[static_cast<size_t>(viewChannel)] : kDefaultColumnFraction;
}

PaneSize PaneLayoutState::waterfallPane(int index) const {
    return index >= 0 && index < kPanes ? waterfallPanes_[static_cast<size_t>(index)] : PaneSize{};
}

PaneSize PaneLayoutState::waveformPane(int index) const {
    return index >= 0 && index < kPanes ? waveformPanes_[static_cast<size_t>(index)] : PaneSize{};
}

void PaneLayoutState::waterfallPaneResized(int index, int width, int height) {
    if (recorded(index)) waterfallPanes_[static_cast<size_t>(index)] = {width, height};
}

void PaneLayoutState::waveformPaneResized(int index, int width, int height) {
    if (recorded(index)) waveformPanes_[static_cast<size_t>(index)] = {width, height};
}

bool PaneLayoutState::fractionsHeld(int viewChannel) const {
    return validChannel(viewChannel) && held_[static_cast<size_t>(viewChannel)] != 0;
}

void PaneLayoutState::holdFractions(int viewChannel, bool held) {
    if (validChannel(viewChannel)) held_[static_cast<size_t>(viewChannel)] = held ? 1 : 0;
}

void PaneLayoutState::setChannelFractions(int viewChannel, float row, float column) {
    if (!validChannel(viewChannel)) return;
    rowFractions_[static_cast<size_t>(viewChannel)] = row;
    columnFractions_[static_cast<size_t>(viewChannel)] = column;
}

void PaneLayoutState::resetFractions(int viewChannel) {
    setChannelFractions(viewChannel, kDefaultRowFraction, kDefaultColumnFraction);
}

void PaneLayoutState::captureClassicFractions() {
    // Port side (side 0) of view channels 0 (lower set) and 1 (upper set).
    const int32_t wave1 = waveformPanes_[2].height, wave0 = waveformPanes_[0].height;
    // With waveform panes of 40 and waterfall panes of 210 in both sets, upper and lower are 250
    // each: the pane fraction becomes 0.5 and both row fractions 40 / 250 = 0.16. Bars are not in
    // these sums, just as the layouts take the bar off before they multiply.
    const int32_t upper = wave1 + waterfallPanes_[2].height;
    const int32_t lower = wave0 + waterfallPanes_[0].height;
    paneFraction_ = shareOf(upper, upper + lower);
    rowFractions_[1] = shareOf(wave1, upper);
    rowFractions_[0] = shareOf(wave0, lower);
    for (size_t channel = 0; channel < 2; ++channel) {
        const int32_t port = waterfallPanes_[channel * 2].width;
        columnFractions_[channel] = shareOf(port, port + waterfallPanes_[channel * 2 + 1].width);
    }
}

void PaneLayoutState::captureFloatingFractions(int viewChannel) {
    if (!validChannel(viewChannel)) return;
    const size_t v = static_cast<size_t>(viewChannel);
    const int32_t height = waveformPanes_[v * 2].height + waterfallPanes_[v * 2].height;
    const int32_t width = waterfallPanes_[v * 2].width + waterfallPanes_[v * 2 + 1].width;
    // Tested before anything is written, so missing sizes keep the old fractions, where the
    // classic capture would store 0.
    if (height <= 0 || width <= 0) return;
    // The waveform and waterfall panes of one column have the same width.
    setChannelFractions(viewChannel, ratio(waveformPanes_[v * 2].height, height), ratio(waveformPanes_[v * 2].width, width));
}

void PaneLayoutState::setStandardFractions(uint32_t requestedPingFlags) {
    rowFractions_[0] = kDefaultRowFraction;
    rowFractions_[1] = kDefaultRowFraction;
    // The whole value is compared, not single bits: 3 (low and high together) gives half each, and
    // so does 0.
    paneFraction_ = requestedPingFlags == 1 ? 0.0f : requestedPingFlags == 2 ? 1.0f : 0.5f;
}

// With a pane fraction of 0 the upper set gets no height. The column fractions keep their values.
void PaneLayoutState::setSingleSideScanFractions() {
    rowFractions_[1] = 0.0f;
    rowFractions_[0] = 0.08f;
    paneFraction_ = 0.0f;
}

void PaneLayoutState::setSideColumnFractions(float portShare) {
    columnFractions_[0] = portShare;
    columnFractions_[1] = portShare;
}

}  // namespace qv
