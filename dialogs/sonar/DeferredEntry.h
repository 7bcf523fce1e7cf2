#pragma once
// A value stepped with a spin button is entered once the operator has stopped clicking: each
// click records the time, and the dialog's periodic refresh enters the value when it is still
// waiting (the dialog says what "waiting" means: it differs from what was loaded or last
// entered) and more than a second has passed since the last click. A burst of clicks thus
// becomes one entry, a second after its last click, while the box shows each step at once.
// What entering does is the dialog's: the sonar dialogs change the slot's record (the facade
// sends the change, as every change), the pulse calibration sends its calibration record.
//
// A value still waiting when the dialog goes would be lost while the operator believes it
// set, so the dialog enters it then, whatever the time (enterNow).
//
// Tick counts are the clock's 32-bit view compared by unsigned difference, so the rule holds
// across the wrap. User-interface thread only.

#include <cstdint>
#include <functional>

namespace qv::platform {
class Clock;
}

namespace qv {

// A dialog holding values for a deferred entry: its window calls enterWaiting when the operator
// puts it away (Done, Escape), and the dialog calls it when it goes.
class EntersWaitingValues {
public:
    virtual ~EntersWaitingValues() = default;
    virtual void enterWaiting() = 0;
};

class DeferredEntry {
public:
    static constexpr uint32_t kQuietMs = 1000;

    explicit DeferredEntry(const platform::Clock& clock) : clock_(clock) {}

    // A spin click: the burst goes on.
    void click();
    // Whether a waiting value may be entered now (more than kQuietMs since the last click).
    // When it may, now becomes the click time and `enter` runs; returns whether it ran.
    bool enterIfDue(bool waiting, const std::function<void()>& enter);
    // The dialog goes: a waiting value is entered at once. Returns whether it ran.
    bool enterNow(bool waiting, const std::function<void()>& enter);

    uint32_t lastClick() const { return lastClick_; }

private:
    const platform::Clock& clock_;
    uint32_t lastClick_ = 0;
};

}  // namespace qv
