#pragma once
// The audible alarm: a beeper thread that plays 253 Hz and then 1000 Hz, 400 ms each, while
// the sound flag is set, and otherwise looks at the flag again every 500 ms, all on the
// program clock. The flags are the alerter's control block, which outlives every alerter
// (the monitor makes a new one at each start of the subsystems).
//
// The beeper thread is a loop around step(). The destructor stops the thread and joins it:
// it returns within one tone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Event.h"

namespace qv {

namespace platform {
class ToneSink;
}

struct AlerterControl {
    std::atomic<uint8_t> sound{0};  // 1: sound the alarm
    std::atomic<bool> stop{false};
    platform::Event wake{platform::Event::Reset::Manual};  // set with stop: ends a wait at once
};

// Sets the control block's sound flag.
void setAlarmSound(AlerterControl& control, bool sound);

class Alerter final {
public:
    static constexpr uint32_t kLowToneHz = 253;
    static constexpr uint32_t kHighToneHz = 1000;
    static constexpr uint32_t kToneMs = 400;
    static constexpr int64_t kIdleLookMs = 500;

    // Starts a thread on fn; may throw std::system_error like std::thread.
    using ThreadStart = std::function<std::thread(std::function<void()> fn)>;
    static std::thread startBeeperThread(std::function<void()> fn);

    // Clears the stop and sound flags and starts the beeper thread. When the thread cannot
    // start, the alerter stays silent and started() is false. The control block and the sink
    // must outlive the alerter.
    Alerter(AlerterControl& control, platform::ToneSink& sink, const ThreadStart& start = startBeeperThread);
    // Sets the stop flag and joins the thread.
    ~Alerter();
    Alerter(const Alerter&) = delete;
    Alerter& operator=(const Alerter&) = delete;

    bool started() const { return thread_.joinable(); }

    // One look at the flags: the pair of tones while the sound flag is set (the second not
    // after a stop), else a wait of 500 ms that a stop ends.
    void step();

private:
    void run();

    AlerterControl& control_;
    platform::ToneSink& sink_;
    std::thread thread_;
};

}  // namespace qv
