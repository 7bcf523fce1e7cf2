#pragma once
// What the display document calls on every view it reaches through its view table: the
// side-scan and sub-bottom waterfalls, the waveform views and the reflection views. The views
// are windows; the document is not, so it sees them only through this interface.
// User-interface thread only.

#include <string>

namespace qv {

struct WaterfallDocumentState;

class DisplayView {
public:
    // kHintNewTrace: show the document's current trace; kHintSettings: take the document's
    // settings. The state stays the document's.
    virtual void onUpdate(int hint, WaterfallDocumentState* doc) = 0;
    // Copies the view's image to the screen when forced or changed since the last copy.
    virtual void blit(bool force) = 0;
    // Side-scan views: (view channel, side, display channel). Sub-bottom waterfalls:
    // (selector, second value, 0); sub-bottom waveforms and reflection views: (channel, 0, 0).
    virtual void configure(int channel, int side, int kind) = 0;
    // Views that draw with a palette load it; the others have none to change.
    virtual void setPalette(const std::string& /*paletteFile*/) {}

protected:
    ~DisplayView() = default;
};

}  // namespace qv
