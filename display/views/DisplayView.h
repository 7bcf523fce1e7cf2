#pragma once
// What the display document calls on every view it reaches through its view table: the
// side-scan and sub-bottom waterfalls, the waveform views and the reflection views. The views
// are windows; the document is not, so it sees them only through this interface. Everything a
// view draws arrives as an argument: the document keeps no trace for the views to fetch.
// User-interface thread only.

#include <string>

namespace qv {

class DisplayMessage;
struct DisplayState;

class DisplayView {
public:
    // The display settings are applied again (on every display tick and after a page changed
    // one): the view exchanges its settings with the document's state (what the operator
    // changed in this view goes in, the document's values come out) and redraws what they
    // changed.
    virtual void applySettings(DisplayState& state) = 0;
    // A new trace of the view's channel and side: the settings exchange first, so that the
    // trace is drawn with the settings in force, then the trace. The view copies what it keeps
    // of the trace; the record stays the caller's.
    virtual void showTrace(const DisplayMessage& trace, DisplayState& state) = 0;
    // Copies the view's image to the screen when forced or changed since the last copy.
    virtual void blit(bool force) = 0;
    // Side-scan views: (view channel, side, display channel). Sub-bottom waterfalls:
    // (selector, second value, 0); sub-bottom waveforms and reflection views: (channel, 0, 0).
    virtual void configure(int channel, int side, int kind) = 0;
    // Views that draw with a palette load it; the others have none to change.
    virtual void setPalette(const std::string& /*paletteFile*/) {}
    // Views with a cursor readout (the waterfalls) write what lies under the mouse into the
    // state of their last settings exchange; the others have none.
    virtual void updateCursorReadout() {}

protected:
    ~DisplayView() = default;
};

}  // namespace qv
