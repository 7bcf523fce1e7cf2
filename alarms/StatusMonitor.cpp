/*
 * Joins the shared alarm settings, the processor on the displayBus and the beeper into one
 * subsystem. Starting loads the settings if need be, gives the processor its first copy and
 * registers it; later changes reach the processor through the change count. The mutex covers the
 * state flags and the alerter pointer, while the joining of a beeper thread is kept outside it.
 */
#include "alarms/StatusMonitor.h"

#include <cstdio>

#include "common/settings/ProfileSection.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

// The processor keeps references to settings_ and control_, so both must stay declared before it.
// The initialisers read neighbours_, since the parameter has been moved from.
StatusMonitor::StatusMonitor(AlarmNeighbours neighbours)
    : neighbours_(std::move(neighbours)),
      processor_(settings_, neighbours_.storage, neighbours_.navigationFreshness, control_, neighbours_.depthRule) {}

StatusMonitor::~StatusMonitor() {
    // Called before the lock is taken, because it locks the same non-recursive mutex itself.
    destroyAlerter();
    std::lock_guard lock(mutex_);
    if (registered_) neighbours_.displayBus.removeObserver(&processor_);
}

void StatusMonitor::start() {
    std::lock_guard lock(mutex_);
    startLocked();
}

void StatusMonitor::startLocked() {
    if (started_) return;
    // Settings loaded earlier are not read again, so changes made since that load survive the
    // start.
    if (!loaded_) loadLocked();
    started_ = true;
    if (!registered_) {
        // Written without a lock, so it has to come before addObserver, after which the bus worker
        // may be reading this copy.
        processor_.takeSettings(settings_.get());
        neighbours_.displayBus.addObserver(&processor_);
        registered_ = true;
    }
}

void StatusMonitor::loadSettings() {
    std::lock_guard lock(mutex_);
    loadLocked();
}

void StatusMonitor::loadLocked() {
    settings::ProfileSection section(neighbours_.profile, AlertSettings::kSection);
    settings_.modify([&](AlertSettings& settings) { settings.read(section); });
    loaded_ = true;
}

void StatusMonitor::saveSettings() {
    std::lock_guard lock(mutex_);
    // Without this check, a save before the first load would overwrite the stored keys with the
    // record's built-in defaults.
    if (!loaded_) return;
    settings::ProfileSection section(neighbours_.profile, AlertSettings::kSection);
    settings_.get().write(section);
}

void StatusMonitor::setAlertSettings(const AlertSettings& settings) { settings_.store(settings); }

StatusSnapshot StatusMonitor::getStatusSnapshot() {
    {
        std::lock_guard lock(mutex_);
        if (!loaded_ && !started_) startLocked();
    }
    processor_.countRead();
    return processor_.snapshot();
}

float StatusMonitor::getSampleRate(int slot) {
    processor_.countRead();
    return processor_.sampleRate(slot);
}

void StatusMonitor::createAlerter() {
    std::unique_ptr<Alerter> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::move(alerter_);
    }
    // The constructor below clears the shared stop flag: an old thread still running could miss
    // its stop, and its join would not return.
    previous.reset();  // joined before the new one takes the control block
    auto alerter = std::make_unique<Alerter>(control_, neighbours_.tones, neighbours_.beeperThread);
    std::lock_guard lock(mutex_);
    // An alerter without a thread is dropped on return, so alerter_ stays null and
    // alerterRunning() gives false.
    if (!alerter->started()) {
        if (!beeperFailureReported_) {
            std::fprintf(stderr, "quorvane: the alarm beeper thread could not start: the alarms are silent\n");
            beeperFailureReported_ = true;
        }
        return;
    }
    alerter_ = std::move(alerter);
}

void StatusMonitor::destroyAlerter() {
    std::unique_ptr<Alerter> alerter;
    {
        std::lock_guard lock(mutex_);
        // Only the pointer moves under the lock; the join can last a whole tone, and other callers
        // need not wait for it.
        alerter = std::move(alerter_);
    }
    alerter.reset();
}

bool StatusMonitor::alerterRunning() const {
    std::lock_guard lock(mutex_);
    return alerter_ != nullptr;
}

bool StatusMonitor::started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool StatusMonitor::loaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

}  // namespace qv
