#pragma once
// A value stepped with a spin button goes to the sonar once the operator has stopped
// clicking: each click records the time, and the dialog's periodic refresh sends the value
// when it is still waiting (the dialog says what "waiting" means: it differs from what was
// loaded or last sent) and more than a second has passed since the last click. A burst of
// clicks thus leaves as one change, a second after its last click, while the box shows each
// step at once.
//
// A value still waiting when the dialog goes would be lost while the operator believes it
// set, so the dialog sends it then, whatever the time (sendNow).
//
// Tick counts are the clock's 32-bit view compared by unsigned difference, so the rule holds
// across the wrap. User-interface thread only.

#include <cstdint>
#include <functional>

namespace qv::platform {
class Clock;
}

namespace qv {

class DeferredSend {
public:
    static constexpr uint32_t kQuietMs = 1000;

    explicit DeferredSend(const platform::Clock& clock) : clock_(clock) {}

    // A spin click: the burst goes on.
    void click();
    // Whether a waiting value may go now (more than kQuietMs since the last click). When it
    // may, now becomes the click time and `send` runs; returns whether it ran.
    bool sendIfDue(bool waiting, const std::function<void()>& send);
    // The dialog goes: a waiting value is sent at once. Returns whether it ran.
    bool sendNow(bool waiting, const std::function<void()>& send);

    uint32_t lastClick() const { return lastClick_; }

private:
    const platform::Clock& clock_;
    uint32_t lastClick_ = 0;
};

}  // namespace qv
