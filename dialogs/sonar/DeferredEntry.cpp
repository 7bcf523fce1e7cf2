/*
 * Holds only a tick count; the caller says on each call whether a value waits.
 */
#include "dialogs/sonar/DeferredEntry.h"

#include "platform/Clock.h"

namespace qv {

void DeferredEntry::click() { lastClick_ = clock_.tickCount32(); }

bool DeferredEntry::enterIfDue(bool waiting, const std::function<void()>& enter) {
    if (!waiting) return false;
    const uint32_t now = clock_.tickCount32();
    // A click at 0xFFFFFF00 and a now of 0x400 differ by 1280, so the value is due.
    if (static_cast<uint32_t>(now - lastClick_) <= kQuietMs) return false;
    lastClick_ = now;
    enter();
    return true;
}

bool DeferredEntry::enterNow(bool waiting, const std::function<void()>& enter) {
    if (!waiting) return false;
    enter();
    return true;
}

}  // namespace qv
