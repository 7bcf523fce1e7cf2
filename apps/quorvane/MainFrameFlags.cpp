/*
 * Answers the two option flags from one of two sources: the configuration until restore() has run,
 * the stored layout values from then on.
 */
#include "apps/quorvane/MainFrameFlags.h"

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/config/WindowLayout.h"

namespace qv {

void MainFrameFlags::restore(const config::WindowLayout& layout) {
    externalKavrin_.store(layout.externalKavrin);
    onePpsWendrik_.store(layout.onePPSWendrik);
    // Set last: a thread that sees this flag as true then also sees the two values stored before
    // it, not their initial false.
    restored_.store(true);
}

bool MainFrameFlags::externalKavrin() const {
    return restored_.load() ? externalKavrin_.load() : fromConfiguration("externalKavrin");
}

bool MainFrameFlags::onePpsWendrik() const {
    return restored_.load() ? onePpsWendrik_.load() : fromConfiguration("onePPSWendrik");
}

bool MainFrameFlags::fromConfiguration(const char* key) const {
    // As the layout reads them: absent is off, any value but 0 is on.
    return settings::ProfileSection(app_.profile(), "General").readInt(key, 0) != 0;
}

}  // namespace qv
