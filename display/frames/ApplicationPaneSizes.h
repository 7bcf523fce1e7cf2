#pragma once
// The views' pane sizes kept where the saved layout reads them: the application object's
// recorded sizes, except while the frames lay their panes out themselves (those sizes are not
// the operator's).

#include "display/views/ViewEnvironment.h"

namespace qv {

class COkarn2App;

class ApplicationPaneSizes final : public PaneSizeSink {
public:
    // Null: sizes are dropped.
    explicit ApplicationPaneSizes(COkarn2App* app) : app_(app) {}
    void waterfallPaneResized(int index, int width, int height) override;
    void waveformPaneResized(int index, int width, int height) override;

private:
    COkarn2App* app_;
};

}  // namespace qv
