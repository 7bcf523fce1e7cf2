#pragma once
// The multi-ping settings of the sub-bottom profilers that have the rate control (section
// "MultipingSB"), with the one rate-control processor they drive on the displayBus.
//
// Threads: get/set on the user-interface thread, the processor's copy on the displayBus
// worker; the record is copied under a lock both ways and its change count is an atomic the
// worker compares without the lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/config/Subsystem.h"

namespace qv {

class COkarn2App;
class GeneralSettings;
class MessageProcessor;
class MultipingSBSonarProcessor;
class MultipingSonar;

struct MultipingRecord {
    int32_t Algorithm = 0;              // 0 off, 1 automatic by depth
    float WatercolumnPerPing = 10.0f;   // m
    float SBPerPing = 25.0f;            // m
    int32_t UpdateInterval = 10;        // s
    float Hysteresis = 20.0f;           // m
    int32_t changeCount = 0;
};

struct MultipingStatus {
    int32_t pings = 0;
    float depth = 0;
    int32_t updates = 0;
};

class MultipingSettings final : public config::Subsystem {
public:
    static constexpr const char* kSection = "MultipingSB";

    // All must outlive the settings; the processor made by start() reads them.
    MultipingSettings(const COkarn2App& app, MessageProcessor& displayBus, MultipingSonar& sonar,
                      GeneralSettings& general);
    ~MultipingSettings() override;
    MultipingSettings(const MultipingSettings&) = delete;
    MultipingSettings& operator=(const MultipingSettings&) = delete;

    MultipingRecord get() const;
    // Takes every value but the change count, which rises by one.
    void set(const MultipingRecord& record);
    // Only "Algorithm" (a peer's pulse-mode change); the change count rises by one. Other
    // values set meanwhile stay.
    void setAlgorithm(int32_t algorithm);
    int32_t changeCount() const { return changeCount_.load(); }
    // "Algorithm" alone, without the lock: the sub-bottom waterfalls read it for every trace.
    int32_t algorithm() const { return algorithm_.load(); }
    // The processor's pings, depth and update count; zeros without one.
    MultipingStatus getProcessorStatus() const;

    // Reads the section (a value out of its range loads as its default), then sets the
    // sub-bottom slot's PulseMode to 1 for the automatic algorithm, else 0.
    void loadSettings() override;
    void saveSettings() override;
    // startProcessor: makes the one processor and registers it on the displayBus.
    void start() override { startProcessor(); }
    void startProcessor();
    // Takes the processor off the bus (it stays, with its status).
    void stop() override;

    MultipingSBSonarProcessor* processor() const { return processor_.get(); }

private:
    const COkarn2App& app_;
    MessageProcessor& bus_;
    MultipingSonar& sonar_;
    GeneralSettings& general_;
    mutable std::mutex mutex_;
    MultipingRecord record_;  // under mutex_
    std::atomic<int32_t> changeCount_{0};
    std::atomic<int32_t> algorithm_{MultipingRecord{}.Algorithm};
    std::unique_ptr<MultipingSBSonarProcessor> processor_;
    bool registered_ = false;  // user-interface thread
};

}  // namespace qv
