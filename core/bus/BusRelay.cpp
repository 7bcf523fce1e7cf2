#include "core/bus/BusRelay.h"

#include <chrono>
#include <thread>

#include "common/messages/SonarMessage.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

BusRelay::BusRelay(MessageProcessor& from, MessageProcessor& to) : from_(from), to_(to) { from_.addObserver(this); }

BusRelay::~BusRelay() { from_.removeObserver(this); }

void BusRelay::postProcess(const SonarMessage* message, int32_t source, int32_t extra) {
    if (message == nullptr) return;  // the idle pass: the receiving bus makes its own
    SonarMessagePtr copy = copyMessage(*message);
    if (!copy) return;
    for (;;) {
        const int result = to_.postMessage(std::move(copy), source, extra);
        if (result == kPostQueued) {
            relayed_.fetch_add(1);
            return;
        }
        // Refused: full, or not running. Only a running bus makes room.
        if (result == kPostStopping || to_.state() != BusState::Running) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace qv
