#include "alarms/Alerter.h"

#include <system_error>

#include "platform/NamedThread.h"
#include "platform/ToneSink.h"

namespace qv {

void setAlarmSound(AlerterControl& control, bool sound) { control.sound.store(sound ? 1 : 0); }

std::thread Alerter::startBeeperThread(std::function<void()> fn) {
    return platform::startNamedThread("Alerter", std::move(fn));
}

Alerter::Alerter(AlerterControl& control, platform::ToneSink& sink, const ThreadStart& start)
    : control_(control), sink_(sink) {
    control_.stop.store(false);
    control_.wake.reset();
    control_.sound.store(0);
    try {
        thread_ = start([this] { run(); });
    } catch (const std::system_error&) {
        thread_ = std::thread();  // no beeper: the program runs on without sound
    }
}

Alerter::~Alerter() {
    control_.stop.store(true);
    control_.wake.set();
    // A tone in progress uses the sink: the thread ends before anything it uses goes.
    if (thread_.joinable()) thread_.join();
}

void Alerter::run() {
    while (!control_.stop.load()) step();
}

void Alerter::step() {
    if (control_.sound.load() == 1) {
        sink_.playTone(kLowToneHz, kToneMs);
        if (control_.stop.load()) return;
        sink_.playTone(kHighToneHz, kToneMs);
        return;
    }
    platform::waitOnClock(control_.wake, kIdleLookMs);
}

}  // namespace qv
