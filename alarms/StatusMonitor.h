#pragma once
// The alarm function as the rest of the program reaches it: the alarm settings (section
// "Status"), the alarm processor on the displayBus with its status snapshot, and the audible
// alerter.
//
// Configuration management loads and saves the settings and starts the monitor ("StatusMonitor"),
// and creates and destroys the alerter ("Alerter": alerterSteps()). Starting registers the
// processor on the displayBus once; it stays there until the bus has stopped, and leaves it
// when the monitor goes (an observer never outlives its place on the bus).
//
// The settings operations, the snapshot and alarm readers and the external sound request are
// for the user-interface thread (every one is safe from any thread); the processor runs on the
// displayBus worker and the alerter on its own thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/config/Subsystem.h"
#include "alarms/AlertSettings.h"
#include "alarms/Alerter.h"
#include "alarms/StatusDataProcessor.h"
#include "alarms/StatusSnapshot.h"

namespace qv {

class MessageProcessor;
class StorageIF;

namespace settings {
class Profile;
}

namespace platform {
class ToneSink;
}

// What the monitor works with; everything must outlive it.
struct AlarmNeighbours {
    const settings::Profile& profile;
    MessageProcessor& displayBus;
    StorageIF& storage;
    StatusDataProcessor::NavigationFreshness navigationFreshness;
    // How the depth alarm knows a ping's depth; none: as reported.
    StatusDataProcessor::DepthRuleSource depthRule;
    platform::ToneSink& tones;
    // How the beeper thread is started (a test makes it fail).
    Alerter::ThreadStart beeperThread = Alerter::startBeeperThread;
};

class StatusMonitor final : public config::Subsystem {
public:
    explicit StatusMonitor(AlarmNeighbours neighbours);
    ~StatusMonitor() override;
    StatusMonitor(const StatusMonitor&) = delete;
    StatusMonitor& operator=(const StatusMonitor&) = delete;

    // Once per run: loads the settings when they never were, and registers the processor on
    // the displayBus with a copy of them.
    void start() override;
    // The sixteen keys of "Status"; the disk and navigation alarms are enabled; counts a change.
    void loadSettings() override;
    // Writes the keys, once they were loaded.
    void saveSettings() override;

    AlertSettings getAlertSettings() const { return settings_.get(); }
    // Stores the whole record; its change count becomes the passed one plus 1 (see
    // SharedAlertSettings::store for a record taken before a later change). The processor
    // takes it at its next message and clears the alarm bits.
    void setAlertSettings(const AlertSettings& settings);
    int32_t getAlertSettingsChangeCount() const { return settings_.changeCount(); }

    uint32_t getAlarmFlags() const { return processor_.alarmFlags(); }
    // Starts the monitor first when it was neither loaded nor started; counts a read.
    StatusSnapshot getStatusSnapshot();
    // The sample rate of slot 0..63 (any other: slot 0); counts a read.
    float getSampleRate(int slot);
    // The main window's own sound request (the altitude alarm), sounded with the others.
    void setExternalAlarmSound(bool sound) { processor_.setExternalSound(sound); }

    // Replaces the alerter by a new one (the start of the subsystems); a beeper thread that
    // cannot start is reported once on stderr and the program runs on without sound.
    void createAlerter();
    // Stops the alerter and joins its thread (the stop of the subsystems).
    void destroyAlerter();
    bool alerterRunning() const;
    AlerterControl& getAlerterControl() { return control_; }

    // The "Alerter" steps of configuration management.
    config::Subsystem& alerterSteps() { return alerterSteps_; }

    bool started() const;
    bool loaded() const;
    StatusDataProcessor& processor() { return processor_; }

private:
    class AlerterSteps final : public config::Subsystem {
    public:
        explicit AlerterSteps(StatusMonitor& monitor) : monitor_(monitor) {}
        void start() override { monitor_.createAlerter(); }
        void stop() override { monitor_.destroyAlerter(); }

    private:
        StatusMonitor& monitor_;
    };

    void startLocked();
    void loadLocked();

    AlarmNeighbours neighbours_;
    SharedAlertSettings settings_;
    AlerterControl control_;
    StatusDataProcessor processor_;
    AlerterSteps alerterSteps_{*this};

    mutable std::mutex mutex_;  // the flags and the alerter below
    bool loaded_ = false;
    bool started_ = false;
    bool registered_ = false;
    bool beeperFailureReported_ = false;
    std::unique_ptr<Alerter> alerter_;
};

}  // namespace qv
