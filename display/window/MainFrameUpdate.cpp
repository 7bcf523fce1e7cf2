/*
 * Runs the frame's per-tick work by comparing requested with applied settings and calling the
 * matching hooks.
 */
#include "display/window/MainFrameUpdate.h"

#include "core/app/COkarn2App.h"

namespace qv {

void MainFrameUpdate::updateOnTick() {
    ++updates_;
    COkarn2App& app = app_;
    if (layouts_.sideScan && app.appliedPingFlags.load() != static_cast<int32_t>(app.pingFlags.load()))
        layouts_.sideScan();
    if (layouts_.subBottom && app.appliedSinglePulse.load() != app.singlePulseDisplay.load()) layouts_.subBottom();
    std::string title;
    // The change is taken first, so takeTitleChange is called even without a title sink.
    if (app.takeTitleChange(title) && showTitle_) showTitle_(title);
    if (windows_) windows_();
}

}  // namespace qv
