#include "core/bus/BusRelay.h"

#include "common/messages/SonarMessage.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

BusRelay::BusRelay(MessageProcessor& from, MessageProcessor& to) : from_(from), to_(to) { from_.addObserver(this); }

BusRelay::~BusRelay() { from_.removeObserver(this); }

void BusRelay::postProcess(const SonarMessage* message, int32_t source, int32_t extra) {
    if (message == nullptr) return;  // the idle pass: the receiving bus makes its own
    SonarMessagePtr copy = copyMessage(*message);
    if (!copy) return;
    // Refused: not running (or stopping); a full bus is waited on.
    if (to_.postWhenRoom(std::move(copy), source, extra) == kPostQueued) relayed_.fetch_add(1);
}

}  // namespace qv
