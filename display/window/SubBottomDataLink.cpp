/*
 * Adapts the display document to the tick's link interface by forwarding calls.
 */
#include "display/window/SubBottomDataLink.h"

#include "display/document/CSubBottomData.h"

namespace qv {

void SubBottomDataLink::showRecord(std::unique_ptr<DisplayMessage> record) {
    document_.update(std::move(record));
}

void SubBottomDataLink::applySettings() {
    // A null record goes through the same update call as a real one.
    document_.update(nullptr);
}

void SubBottomDataLink::redrawViews() {
    document_.redrawViews();
}

SerialOutputValues SubBottomDataLink::latestSerialValues() const {
    const LatestValues& latest = document_.latest();
    // Filled by position, so the order must match SerialOutputValues.
    return {latest.depth, latest.altitude, latest.heading};
}

void SubBottomDataLink::loadSettings() {
    document_.loadSettings();
}

}  // namespace qv
