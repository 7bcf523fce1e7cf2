#pragma once
// The one object through which the program keeps what the bathymetry engine needs to know
// about the processing: the operator's processing parameters (BathyParameters with the
// ProcessingParameterBlock and the AuxSensorSelection), the array information and
// calibration, the frequency band and the change counters by which the engine link and the
// status poller decide what to send. It owns the settings section "Bathymetric".
//
// Every operation holds the object's lock (a plain mutex) for its whole duration and calls
// nothing outside under it; records are copied in and out whole, so a reader never sees half of
// an update. What reaches outside (the sonar's DirectPath through the sonar facade, the binning
// gates and their change notice) is computed under the lock and published after it is
// released, by one thread at a time, which publishes the newest values until nothing is new:
// the facade, which reads these parameters for its own messages, never waits on this lock
// while it waits for us, and a facade that calls back into the state finds it free. The
// settings section is read before the lock is taken and written after it is released; the
// array information and calibration files are read into a copy of the records without the
// lock, and the copy moved in under it.
//
// The neighbours that sit below implement against their own small interfaces: the sonar
// controller's intake of array records (BathyArrayIntake), the recorder and playback
// (BathyRecordsState), the display processor (BathyParameterSource). The engine link sits
// beside it and is reached through BathyProcessorControl.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "bathymetry/state/BathyParameters.h"
#include "bathymetry/state/SonarArrayInfo.h"
#include "core/config/Subsystem.h"
#include "core/sonar/SonarControllerHost.h"
#include "display/dataproc/DataProcessorServices.h"
#include "recording/startrecords/RecordingNeighbours.h"

namespace qv {

class BathyBinningSettings;
class COkarn2App;
class SonarIF;

// The engine link as the state starts and stops it: the processor (link threads and bus
// observers) is created by the first start and deleted by the subsystem stop; the engine is
// launched by every start while the engine runs on this computer.
class BathyProcessorControl {
public:
    virtual ~BathyProcessorControl() = default;
    virtual void createProcessor() = 0;
    virtual void deleteProcessor() = 0;
    virtual void launchEngine() = 0;
};

// The TVG and limit of the bathymetric display channel, for the TVG source that takes them.
struct DisplayTvg {
    int32_t tvg;    // dB per 100 m
    int32_t limit;  // dB
};

class BathyProcessingState final : public config::Subsystem,
                                   public BathyArrayIntake,
                                   public BathyRecordsState,
                                   public BathyParameterSource {
public:
    static constexpr const char* kSection = "Bathymetric";
    static constexpr uint32_t kStarted = 1, kLoaded = 2;  // flags
    static constexpr int32_t kNoDirectPath = 2147483647;

    // The application gives the system type, the bathymetry frequency and the profile; the
    // binning settings take the derived gates. Both must outlive the state.
    BathyProcessingState(const COkarn2App& app, BathyBinningSettings& binning);
    ~BathyProcessingState() override;
    BathyProcessingState(const BathyProcessingState&) = delete;
    BathyProcessingState& operator=(const BathyProcessingState&) = delete;

    // The wiring plugs these in before the program runs; each must outlive its use here.
    void attachSonar(SonarIF* sonar);
    void setProcessorControl(BathyProcessorControl* control);

    // --- Records ---
    BathyParameters getParameters() const;
    // Changes the record in one step under the state's lock, so that writers on different
    // threads (the dialogs, the topside peers, the engine link) never undo each other's fields,
    // then counts the change for the engine link and publishes what follows from it (DirectPath,
    // the intensity filter) as a whole-record set does. `change(BathyParameters&)` returns
    // nothing, or a bool that is false to leave the record as it was (nothing counted or sent).
    // It runs under the lock on a copy of the record: it must not call into the state or any
    // other component and must not block; do such work before or after. Returns whether the
    // record was stored.
    template <class Change>
    bool changeParameters(Change&& change) {
        return changeParametersRecord([&](BathyParameters& p) {
            if constexpr (std::is_void_v<std::invoke_result_t<Change&, BathyParameters&>>) {
                change(p);
                return true;
            } else {
                return static_cast<bool>(change(p));
            }
        });
    }
    // A whole record that arrives (a remote topside's bytes, a test's set-up); a change of some
    // fields goes through changeParameters.
    void setParameters(const BathyParameters& parameters);
    ProcessingParameterBlock getProcessingBlock() const;
    void setProcessingBlock(const ProcessingParameterBlock& block);
    AuxSensorSelection getAuxSelection() const;
    void setAuxSelection(const AuxSensorSelection& selection);
    // One entry of the selection in one step; counts a change also when the value is the same.
    void setAuxEntry(AuxEntry entry, int32_t value);

    // --- Change counters ---
    int32_t getChangeCount() const;
    int32_t getAuxChangeCount() const;
    int32_t calibrationCountOf(int side) const;  // -1 for a side other than 0 and 1
    int32_t getResetRequests() const;
    void requestEngineReset();
    // Every record is sent again (a peer asked for a full refresh).
    void touch();

    uint8_t isLocalProcessor() const;
    uint32_t flags() const;
    std::string getArrayInfoFolder() const;
    void setArrayInfoFolder(const std::string& folder);
    float getIntensityFilterFactor() const;
    float getArrayFrequency() const;
    int32_t lastDirectPath() const;

    // --- Derived values ---
    // The band of a calibration record's frequency in kHz (a negative one is ignored).
    void setFrequency(float kHz);
    // maxProcessRange and the binning gates from MaxSwath and MaxAltitude.
    void applySwathToDisplays();
    // The sonar's DirectPath from MinProcessingRange, pushed when it changed.
    void updateDirectPath();
    void applyIntensityFilter();
    // Sets the processing block's two TVG bytes from their source (tvgSource: 0 none, 1 the
    // frequency band's value, 2 the bathymetric display channel's, 3 the manual values), in
    // one operation so that a change made to the record meanwhile is kept. byBand: whether
    // source 1 is applied (the status poller leaves it to the pings). Source 2 takes channel:
    // without it nothing changes and the result is kNeedsChannel, for the caller to read the
    // channel and call again; otherwise kApplied.
    enum TvgResult { kApplied, kNeedsChannel };
    TvgResult applyTvgSource(bool byBand, const std::optional<DisplayTvg>& channel);

    // --- Settings section "Bathymetric" and the subsystem steps ---
    void loadSettings() override;
    // Nothing before the section was loaded once.
    void saveSettings() override;
    // The first call creates the processor; every call loads the section when it never was,
    // launches the engine while it runs here and follows the bathymetry frequency with the
    // array information's subsystem.
    void start() override;
    // deleteProcessor.
    void stop() override;

    // --- Array information and calibration ---
    // 1: load the folder's files and apply what is stored (result 1 when the information
    // file loaded, else 0); 0: forget the records (result 0). Both make the engine get the
    // block and both calibration messages again.
    uint8_t setArrayInfoEnabled(uint8_t enable);
    bool takeArrayInformation(const SonarMessage& message) override;
    bool takeArrayCalibration(const SonarMessage& message) override;
    void applyArrayInformation(const ArrayInformationBlock& block);
    void clearArrayInformation();
    void clearSonarArrayFlags() override;
    SonarMessagePtr copyArrayInformationMessage() const override;
    SonarMessagePtr copyCalibrationMessage(int side) const override;
    int arraySubsystem() const;
    std::string lastArrayError() const;
    ArrayInfoResult lastArrayResult() const;

    // BathyRecordsState.
    ProcessingParameterBlock processingParameters() const override { return getProcessingBlock(); }
    // BathyParameterSource.
    uint16_t processingMode() override;
    BathyProcessingLimits limits() override;

private:
    class Scope;

    bool changeParametersRecord(const std::function<bool(BathyParameters&)>& change);

    // Under the lock (the callers hold it).
    void bumpParameters() { ++parameterChangeCount_; }
    void setFrequencyLocked(double kHz);
    void applySwathLocked();
    void updateDirectPathLocked();
    void applyIntensityFilterLocked();
    void applyArrayInformationLocked(const ArrayInformationBlock& block);
    // The engine gets the block and both calibration messages again.
    void resendArrayRecordsLocked();
    // The records for a change: counts it, so that a load made outside the lock over an
    // older copy of them is made again rather than put over the change.
    SonarArrayInfo& changingArrayInfo() {
        ++arrayInfoVersion_;
        return arrayInfo_;
    }
    // After the lock is released: the pending gates and DirectPath.
    void publishOutside();

    const COkarn2App& app_;
    BathyBinningSettings& binning_;
    SonarIF* sonar_ = nullptr;                   // under mutex_
    BathyProcessorControl* control_ = nullptr;  // under mutex_

    mutable std::mutex mutex_;
    bool pendingDirectPath_ = false;  // to publish after the operation
    bool pendingGates_ = false;
    float pendingGate_ = 0.0f;        // the swath gate of both sides, metres
    bool publishing_ = false;         // a thread is publishing (it takes what comes meanwhile)
    uint32_t flags_ = 0;
    uint8_t localProcessor_ = 0;
    SonarArrayInfo arrayInfo_{20};  // changed only through changingArrayInfo()
    uint64_t arrayInfoVersion_ = 0;
    std::array<uint8_t, 2> sonarSideReceived_{};
    std::string arrayInfoFolder_;
    ArrayInfoResult lastArrayResult_ = NONE;
    BathyParameters parameters_{};
    float intensityFilterFactor_ = 2.0f;
    int32_t parameterChangeCount_ = 0;
    int32_t auxChangeCount_ = 0;
    std::array<int32_t, 2> calibrationChangeCount_{};
    int32_t resetRequests_ = 0;
    int32_t lastDirectPath_ = kNoDirectPath;
    int32_t lastPushed_ = kNoDirectPath;  // by the publishing thread
};

}  // namespace qv
