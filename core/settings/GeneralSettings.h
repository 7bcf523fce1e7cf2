#pragma once
// The "General" settings section: sound speeds, bottom and altitude sources and overrides,
// mark number, sensor ports, serial outputs, layback, topside options and whether the target
// logger and the coverage mapper run. Many subsystems read it from many threads and the
// pages and dialogs write it, then call markChanged; readers compare changeCount. Every
// field is atomic, so a reader on any thread sees a whole value.
//
// Fields that belong together (a source and its manual value, an override and its value)
// are written together through modify, and a reader that takes several fields takes them
// through read: it then sees either all of one modify or none of it, never half.
//
// "TimeSyncSource" is kept here and handed to the time synchronisation whenever it loads or
// changes; "TimeSetAllowed" belongs to the time synchronisation, which this record loads it
// into and saves it from.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/config/Subsystem.h"

namespace qv {

class COkarn2App;
class TimeSync;
class TimeSyncSettings;

class GeneralSettings final : public config::Subsystem {
public:
    static constexpr const char* kSection = "General";
    static constexpr int32_t kMarkNumberLimit = 1048500;  // mark numbers stay below this
    static constexpr uint32_t kStarted = 1, kLoaded = 2;  // flags

    // The application gives the system type and the settings profile. The time
    // synchronisation, when given, takes "TimeSetAllowed" and "TimeSyncSource" from this
    // record (the program's always does); each must outlive the record.
    explicit GeneralSettings(const COkarn2App& app, TimeSync* sync = nullptr, TimeSyncSettings* syncSettings = nullptr);
    GeneralSettings(const GeneralSettings&) = delete;
    GeneralSettings& operator=(const GeneralSettings&) = delete;

    // Once: loads unless already loaded.
    void start() override;
    void loadSettings() override;
    // Only after a load: a record that never loaded has nothing worth writing.
    void saveSettings() override;
    // Loads first when nothing was loaded yet; raises changeCount; takes a new mark number.
    void markChanged();

    // Changes fields as one: read sees all of this change or none of it. The change must not
    // call back into this record's own operations (load, save, markChanged).
    template <class Change>
    void modify(Change&& change) {
        std::lock_guard lock(writeMutex_);
        sequence_.fetch_add(1, std::memory_order_acq_rel);  // odd: a change is under way
        change(*this);
        sequence_.fetch_add(1, std::memory_order_release);
    }
    // Takes several fields as one consistent set (what reader returns from them).
    template <class Reader>
    auto read(Reader&& reader) const {
        for (;;) {
            const uint32_t before = sequence_.load(std::memory_order_acquire);
            if (before & 1u) {
                // A change is under way (a settings load reads a file): let it finish.
                std::this_thread::yield();
                continue;
            }
            auto values = reader(*this);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) == before) return values;
        }
    }

    // Each loads the section first when changeCount is still 0.
    float getWaterSoundSpeed();
    float getSedimentSoundSpeed();
    int32_t getTrackSource();
    int32_t getTrackerMode();
    // Take only valid values (1400..1700 m/s, above 0, any, 0..5); callers call markChanged.
    void setWaterSoundSpeed(float v);
    void setSedimentSoundSpeed(float v);
    void setTrackSource(int32_t v);
    void setTrackerMode(int32_t v);

    std::atomic<int32_t> depthOutput{0}, depthOutput2{0}, altitudeOutput{0}, altitudeOutput2{0},
        headingOutput{0};
    std::atomic<int32_t> HalvernPort{0};
    std::atomic<int32_t> RemoteDiagnostic{0};
    std::atomic<int32_t> MarkNumber{0};
    std::atomic<int32_t> lastMarkNumber{0};
    std::atomic<int32_t> MarkPort{0};
    std::atomic<float> HeaveSensorAftOffset{0};
    std::atomic<float> HeaveSensorStarboardOffset{0};
    std::atomic<float> WaterSoundSpeed{0};
    std::atomic<float> SedimentSoundSpeed{0};
    std::atomic<int32_t> TrackSource{0};
    std::atomic<uint8_t> remoteTrackLock{0};
    std::atomic<int32_t> trackerMode{0};
    std::atomic<int32_t> SpeedOverride{0};
    std::atomic<float> ManualSpeed{0};
    std::atomic<int32_t> AltitudeOverride{0};
    std::atomic<float> ManualBottom{0};     // metres
    std::atomic<float> currentAltitude{0};  // last bottom range found by display processing (m)
    std::atomic<int32_t> TargetLogging{0};
    std::atomic<int32_t> TargetWindow{0};
    std::atomic<int32_t> CoverageMapping{0};
    std::atomic<int32_t> CoverageHeadingSource{0};
    std::atomic<int32_t> ExternalTopside{0}, SBExternalTopside{0};
    std::atomic<int32_t> SBTopsideType{0};
    std::array<std::atomic<int32_t>, 3> KARVExternalTopside{};
    std::atomic<int32_t> TimeSyncSource{0};
    std::atomic<int32_t> FishType{0};
    std::atomic<uint8_t> sonarNetworkFlag{0};
    std::atomic<uint8_t> BottleTempDisplay{0};
    std::atomic<int32_t> HeaveSource{0};
    std::atomic<int32_t> PressureSource{0};
    std::atomic<int32_t> ExpandedSerialOptions{0};
    std::atomic<int32_t> KPPort{0}, KPBaud{0}, KPParser{0};
    std::atomic<int32_t> CableCounterPort{0}, CableCounterBaud{0};
    std::atomic<int32_t> USBLPort{0}, USBLBaud{0};
    std::atomic<int32_t> CableCounterParser{2};  // parser code 2..10 (see saveSettings)
    std::atomic<int32_t> DepthSource{0};
    std::atomic<float> ManualDepth{0};
    std::atomic<int32_t> LaybackSource{0};
    std::atomic<float> CatenaryFactor{0};
    std::atomic<float> ManualLayback{0};
    std::atomic<int32_t> CableOutSource{0};
    std::atomic<float> ManualCableOut{0};
    // Run-time cable-counter readouts, never saved: the cable out of the latest ping in metres
    // (while a sensor is the cable-out source) and the counter's second and third values (both
    // 0 once a ping comes without cable out).
    std::atomic<float> currentCableOut{0}, secondCableValue{0}, thirdCableValue{0};
    std::atomic<float> arrayOffset{0}, pressureSensorOffset{0};
    std::atomic<uint8_t> BathyInterferometryDisplayScaling{0};
    std::atomic<int32_t> noTrackBottomGantorController{0};
    std::atomic<int32_t> MotionTolerantProcessing{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> changeCount{0};

private:
    void loadIfNeverChanged();
    void loadFromProfile();
    void publishTimeSyncSource();

    std::mutex writeMutex_;
    std::atomic<uint32_t> sequence_{0};
    const COkarn2App& app_;
    TimeSync* sync_;
    TimeSyncSettings* syncSettings_;
};

}  // namespace qv
