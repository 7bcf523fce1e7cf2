#pragma once
// Automatic multi-ping rate control of the sub-bottom profiler: from the altitude of the
// sub-bottom pings on the displayBus, averaged over the update interval, how many pings fit
// into the water column at once and the ping rate that goes with them; the rate and the
// acquisition delay go into the sub-bottom slot's record and to the sonar.
//
// Threads: process runs on the displayBus worker; the status is read from any thread.

#include <atomic>
#include <cstdint>

#include "core/bus/MessageObserver.h"
#include "display/multiping/MultipingSettings.h"

namespace qv {

class GeneralSettings;
class MultipingSonar;

class MultipingSBSonarProcessor final : public MessageObserver {
public:
    static constexpr float kPulseMargin = 1.1f;
    static constexpr float kDefaultMaxRate = 50.0f;
    static constexpr double kShortestPeriod = 0.02;  // s, when the pulse's max rate says nothing
    static constexpr int kMaxPings = 5;
    static constexpr int kPulsesSearched = 50;

    MultipingSBSonarProcessor(const MultipingSettings& settings, MultipingSonar& sonar, GeneralSettings& general);

    void process(const SonarMessage* message, int32_t source, int32_t extra) override;

    MultipingStatus status() const;
    // Worker-thread state, for tests.
    int32_t currentPings() const { return currentPings_; }
    float keptDepth() const { return keptDepth_; }
    float pulseLength() const { return pulseLength_; }
    bool active() const { return active_; }
    // The last computation's first estimate of the pings, delay t (s) and period (s).
    int32_t lastEstimate() const { return lastEstimate_; }
    double lastDelay() const { return lastDelay_; }
    double lastPeriod() const { return lastPeriod_; }

private:
    void refreshSettings();
    void lookUpPulse(uint16_t identifier);
    void addDepth(double altitudeMm);
    void computeRate();
    void resetAverage();
    int64_t tick() const;

    const MultipingSettings& settings_;
    MultipingSonar& sonar_;
    GeneralSettings& general_;

    std::atomic<int32_t> pings_{0};
    std::atomic<float> depth_{0};
    std::atomic<int32_t> updates_{0};

    MultipingRecord copy_{};
    int64_t intervalMs_ = 10000;
    bool haveCopy_ = false;
    bool active_ = false;
    int32_t currentPings_ = 0;
    float keptDepth_ = 0;
    int64_t lastTick_;
    bool forced_ = false;
    int32_t seenChangeCount_ = -1;
    float pulseLength_ = -1;
    float maxRate_ = kDefaultMaxRate;
    float halfSoundSpeed_ = 0;
    int32_t pulseIdentifier_ = -1;
    double depthSum_ = 0;
    int32_t depthCount_ = 0;
    int32_t lastEstimate_ = 0;
    double lastDelay_ = 0, lastPeriod_ = 0;
};

}  // namespace qv
