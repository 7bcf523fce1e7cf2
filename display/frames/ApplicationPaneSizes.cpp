/*
 * Copies the sizes reported by waterfall and waveform panes into the application object's arrays,
 * once a shared check has accepted the index and found no layout in progress.
 */
#include "display/frames/ApplicationPaneSizes.h"

#include "core/app/COkarn2App.h"

namespace qv {

namespace {

// The waterfall width array bounds the index for all four arrays, so they must stay equally long.
bool recorded(const COkarn2App* app, int index) {
    return app && !app->paneResizing && index >= 0 && index < static_cast<int>(app->waterfallPaneWidth.size());
}

}  // namespace

void ApplicationPaneSizes::waterfallPaneResized(int index, int width, int height) {
    if (!recorded(app_, index)) return;
    app_->waterfallPaneWidth[static_cast<size_t>(index)] = width;
    app_->waterfallPaneHeight[static_cast<size_t>(index)] = height;
}

void ApplicationPaneSizes::waveformPaneResized(int index, int width, int height) {
    if (!recorded(app_, index)) return;
    app_->waveformPaneWidth[static_cast<size_t>(index)] = width;
    app_->waveformPaneHeight[static_cast<size_t>(index)] = height;
}

}  // namespace qv
