#include "display/window/MainFrameUpdate.h"

#include "core/app/COkarn2App.h"

namespace qv {

void MainFrameUpdate::updateOnTick() {
    ++updates_;
    std::string title;
    if (application().takeTitleChange(title) && showTitle_) showTitle_(title);
}

}  // namespace qv
