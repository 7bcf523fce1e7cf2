/*
 * Remembers when the last click came; the caller decides on each call whether a value waits.
 */
#include "dialogs/sonar/DeferredSend.h"

#include "platform/Clock.h"

namespace qv {

void DeferredSend::click() { lastClick_ = clock_.tickCount32(); }

bool DeferredSend::sendIfDue(bool waiting, const std::function<void()>& send) {
    if (!waiting) return false;
    const uint32_t now = clock_.tickCount32();
    if (static_cast<uint32_t>(now - lastClick_) <= kQuietMs) return false;
    // Set before the callback, so a refresh nested in it finds the quiet time restarted.
    lastClick_ = now;
    send();
    return true;
}

bool DeferredSend::sendNow(bool waiting, const std::function<void()>& send) {
    if (!waiting) return false;
    send();
    return true;
}

}  // namespace qv
