#pragma once
// The nadir gap filler: on the interferometric side-scan systems the bathymetry engine
// returns soundings of the seabed on both sides of every ping, including under the towfish.
// From them this observer makes two synthetic side-scan traces that cover the nadir gap, as
// seen by two virtual sonars beside the towfish (at twice the altitude, capped by the slant
// range of the real trace), and posts them on the displayBus as ordinary sonar data
// messages (type 80, subsystem 120, channel 0 to starboard and 1 to port) whose headers
// place them at the virtual positions.
//
// Threads: process and stop run on the displayBus worker. The settings (manual altitude,
// averaging window) are written from the user-interface thread: they and the altitude are
// atomics; the window reaches the average on the worker.

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/SonarDataHeader.h"
#include "core/bus/MessageObserver.h"
#include "display/gapfill/GapFillerKernel.h"
#include "display/kernels/TimeWindowAverage.h"

namespace qv {

class BathyParameterSource;
class MessageProcessor;

class GapFillerDataProcessor final : public MessageObserver {
public:
    static constexpr double kDefaultGridStep = 0.05;
    static constexpr double kDefaultVirtualOffset = 8.435;
    static constexpr double kIncidenceOffset = 45.0;
    static constexpr double kMaxRange = 65.0;
    static constexpr double kMaxAngle = 80.0;
    static constexpr size_t kHistoryLength = 100;
    static constexpr int16_t kSampleScaleExponent = 3;
    static constexpr double kSampleScale = 2e4;
    static constexpr uint16_t kSyntheticValidity = ValidHeading | ValidAttitude | ValidAltitude | ValidSoundSpeed;

    // One position of the side-scan pings, in degrees.
    struct NavigationRecord {
        uint32_t pingNumber = 0;
        double latitude = 0;
        double longitude = 0;
        double heading = 0;  // 0 when the ping's heading was not valid
    };

    // The bus takes the synthetic pings; the parameters say whether bathymetry processing is
    // on (none: always off). Both must outlive the processor.
    GapFillerDataProcessor(MessageProcessor& displayBus, BathyParameterSource* parameters);

    // Before registration on the bus: the side-scan subsystem of the bathymetry frequency
    // (2, 3, 4 give 20, 21, 22; any other none), the defaults, empty history and buffers.
    void init(int bathyFrequency);

    void process(const SonarMessage* message, int32_t source, int32_t extra) override;
    // The bus ends: every buffer is released.
    void stop() override;

    // Settings, from any thread. A manual altitude of 0 or more is used in place of the
    // measured one (and becomes the altitude at once); a negative one lets the measured
    // altitude in. A window not above 0 leaves the averaging window unchanged.
    void setManualAltitude(double metres);
    double manualAltitude() const { return manualAltitude_.load(); }
    void setAverageWindow(double seconds);
    double averageWindow() const { return window_.load(); }
    double altitude() const { return altitude_.load(); }

    // Worker-thread state, for tests and the benchmark.
    uint8_t sideScanSubsystem() const { return sideScanSubsystem_; }
    // Whether it fills the nadir gap: a side-scan subsystem to fill and bathymetry processing on.
    bool filling() const { return sideScanSubsystem_ != 0 && processingOn(); }
    double virtualOffset() const { return virtualOffset_; }
    double gridStep() const { return gridStep_; }
    double roll() const { return roll_; }
    double soundSpeed() const { return soundSpeed_; }
    size_t historySize() const { return history_.size(); }
    size_t averagedAltitudes() const { return average_.size(); }
    uint32_t currentPing() const { return currentPing_; }
    size_t soundingCount(int side) const { return sides_[side].count; }

    // The steps of one BathymetryMessage, public so a benchmark can run them directly.
    void storeSoundings(const BathymetryBody& body);
    void fillGap();

private:
    struct Side {
        BathymetryHead head{};
        std::vector<double> range, angle, across, depth;
        size_t count = 0;
        gapfill::ProfileResult profile;
        gapfill::TraceResult trace;
        gapfill::SoundingArrays arrays() const;
    };

    void takeSideScanPing(const SonarMessage& message);
    void takeBathymetry(const SonarMessage& message);
    void takeAltitude(const SonarMessage& message);
    void clearPing();
    std::optional<NavigationRecord> takeNavigation(uint32_t pingNumber);
    void buildHeader(int channel, const BathymetryHead& head, size_t traceLength, const NavigationRecord& record);
    void postSide(int channel, const gapfill::TraceResult& trace);
    bool processingOn() const;

    MessageProcessor& bus_;
    BathyParameterSource* parameters_;

    std::atomic<double> manualAltitude_{-1.0};
    std::atomic<double> altitude_{0.0};
    std::atomic<double> window_{TimeWindowAverage::kDefaultWindowSeconds};

    // Worker-thread state from init on.
    uint8_t sideScanSubsystem_ = 0;
    SonarDataHeader pingTemplate_{};
    uint32_t samplesPerTrace_ = 0;
    double gridStep_ = kDefaultGridStep;
    double virtualOffset_ = kDefaultVirtualOffset;
    gapfill::VirtualSonar channel1Sonar_{-kDefaultVirtualOffset, 0};
    gapfill::VirtualSonar channel0Sonar_{kDefaultVirtualOffset, 0};
    double roll_ = 0;
    double soundSpeed_ = 1500;
    TimeWindowAverage average_;
    std::deque<NavigationRecord> history_;
    uint32_t currentPing_ = 0;
    Side sides_[2];
    gapfill::KernelWork work_;
};

}  // namespace qv
