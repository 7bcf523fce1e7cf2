/*
 * Keeps the bathymetry parameter record, the array information and calibration, and the counters
 * that show others a change, behind one mutex. Values from callers, files or sonar messages go
 * into the record, and what depends on them (band, TVG, direct path, intensity filter) is worked
 * out under the same lock. Methods ending in Locked expect the caller to hold the mutex, which is
 * not recursive. Swath gates and the direct path are only marked pending there; the Scope around
 * the operation releases the lock and then hands them to the binning settings and the sonar.
 */
#include "bathymetry/state/BathyProcessingState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

namespace {

constexpr float kGateAngle = 100.0f;
// Minus the two-way travel time in microseconds per metre at 1500 m/s.
constexpr double kDirectPathPerMetre = -1333.3334;
// The element spacings (m) the block takes from the array's records.
constexpr float kMinElementSpacing = 1e-5f, kMaxElementSpacing = 0.1f;

// Goes by the raw bytes, so a single non-zero byte, even in the reserved fields, makes the block
// count as filled.
bool isAllZero(const ArrayInformationBlock& block) {
    const auto bytes = block.bytes();
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// Clamps before narrowing, so 300 becomes 255 and -5 becomes 0 instead of wrapping round.
uint8_t byteOf(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Both ends belong to the range. A NaN fails both comparisons and so counts as outside, which
// keeps it out of the parameter block.
template <class T>
bool within(T v, T lo, T hi) {
    return v >= lo && v <= hi;
}

}  // namespace

// Holds the lock for one operation; what must reach outside is published after it released it.
class BathyProcessingState::Scope {
public:
    explicit Scope(BathyProcessingState& state) : state_(state), lock_(state.mutex_) {}
    ~Scope() {
        // The unlock has to come first: publishOutside takes the same mutex again and would block
        // on it. A method's return value is already formed at this point, still under the lock.
        lock_.unlock();
        state_.publishOutside();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    BathyProcessingState& state_;
    std::unique_lock<std::mutex> lock_;
};

// Both references are kept, so the app and the binning settings must outlive this object.
// Processing and its copy start out equal; the settings are loaded later, by start().
BathyProcessingState::BathyProcessingState(const COkarn2App& app, BathyBinningSettings& binning)
    : app_(app), binning_(binning) {
    parameters_.block.Processing = 1;
    parameters_.processingCopy = 1;
    parameters_.flag284 = 1;
}

BathyProcessingState::~BathyProcessingState() = default;

// Keeps the pointer without taking ownership. publishOutside uses it with the lock released, so
// the sonar must stay alive until a publish in progress has ended.
void BathyProcessingState::attachSonar(SonarIF* sonar) {
    std::lock_guard lock(mutex_);
    sonar_ = sonar;
}

void BathyProcessingState::setProcessorControl(BathyProcessorControl* control) {
    std::lock_guard lock(mutex_);
    control_ = control;
}

// --- Records ---

BathyParameters BathyProcessingState::getParameters() const {
    std::lock_guard lock(mutex_);
    return parameters_;
}

// The callback edits a copy, and the record is replaced only when it returns true; on false
// nothing changes and no counter moves. It runs with the lock held, so it must not call methods of
// this object that lock. The derived values are worked out after the replacement, which means an
// IntensityFilterFactor set by the callback is overwritten.
bool BathyProcessingState::changeParametersRecord(const std::function<bool(BathyParameters&)>& change) {
    Scope scope(*this);
    BathyParameters changed = parameters_;
    if (!change(changed)) return false;
    parameters_ = changed;
    bumpParameters();
    updateDirectPathLocked();
    applyIntensityFilterLocked();
    return true;
}

void BathyProcessingState::setParameters(const BathyParameters& parameters) {
    changeParameters([&](BathyParameters& p) { p = parameters; });
}

ProcessingParameterBlock BathyProcessingState::getProcessingBlock() const {
    std::lock_guard lock(mutex_);
    return parameters_.block;
}

void BathyProcessingState::setProcessingBlock(const ProcessingParameterBlock& block) {
    changeParameters([&](BathyParameters& p) { p.block = block; });
}

AuxSensorSelection BathyProcessingState::getAuxSelection() const {
    std::lock_guard lock(mutex_);
    return parameters_.aux;
}

// Moves the auxiliary counter alone: a reader that watches only getChangeCount() does not notice a
// new selection.
void BathyProcessingState::setAuxSelection(const AuxSensorSelection& selection) {
    Scope scope(*this);
    parameters_.aux = selection;
    ++auxChangeCount_;
}

void BathyProcessingState::setAuxEntry(AuxEntry entry, int32_t value) {
    Scope scope(*this);
    parameters_.aux[entry] = value;
    ++auxChangeCount_;
}

// --- Change counters ---

int32_t BathyProcessingState::getChangeCount() const {
    std::lock_guard lock(mutex_);
    return parameterChangeCount_;
}

int32_t BathyProcessingState::getAuxChangeCount() const {
    std::lock_guard lock(mutex_);
    return auxChangeCount_;
}

int32_t BathyProcessingState::calibrationCountOf(int side) const {
    std::lock_guard lock(mutex_);
    return side == 0 || side == 1 ? calibrationChangeCount_[static_cast<size_t>(side)] : -1;
}

int32_t BathyProcessingState::getResetRequests() const {
    std::lock_guard lock(mutex_);
    return resetRequests_;
}

void BathyProcessingState::requestEngineReset() {
    Scope scope(*this);
    ++resetRequests_;
}

// Changes no value but moves the counters, so that whoever compares them takes the parameters, the
// selection and both calibrations as new and sees another reset request.
void BathyProcessingState::touch() {
    Scope scope(*this);
    bumpParameters();
    ++auxChangeCount_;
    ++calibrationChangeCount_[0];
    ++calibrationChangeCount_[1];
    ++resetRequests_;
}

uint8_t BathyProcessingState::isLocalProcessor() const {
    std::lock_guard lock(mutex_);
    return localProcessor_;
}

uint32_t BathyProcessingState::flags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}

std::string BathyProcessingState::getArrayInfoFolder() const {
    std::lock_guard lock(mutex_);
    return arrayInfoFolder_;
}

// Only stores the folder; the files in it are read by the next setArrayInfoEnabled call with a
// non-zero argument.
void BathyProcessingState::setArrayInfoFolder(const std::string& folder) {
    Scope scope(*this);
    arrayInfoFolder_ = folder;
}

float BathyProcessingState::getIntensityFilterFactor() const {
    std::lock_guard lock(mutex_);
    return intensityFilterFactor_;
}

float BathyProcessingState::getArrayFrequency() const {
    std::lock_guard lock(mutex_);
    return parameters_.arrayFrequency;
}

int32_t BathyProcessingState::lastDirectPath() const {
    std::lock_guard lock(mutex_);
    return lastDirectPath_;
}

// --- Derived values ---

void BathyProcessingState::setFrequency(float kHz) {
    Scope scope(*this);
    setFrequencyLocked(kHz);
}

// Takes the frequency and everything that hangs on its band; a negative one is ignored. 450 kHz
// gives band 540, and with the TVG source "by band" also a TVG of 50 in the block and in
// manualTvg. With another source the TVG bytes stay as they are. The intensity filter comes last
// because it reads the new frequencyBand.
void BathyProcessingState::setFrequencyLocked(double kHz) {
    if (kHz < 0) return;
    parameters_.arrayFrequency = static_cast<float>(kHz);
    const FrequencyBand band = bandOfFrequency(kHz);
    parameters_.frequencyBand = band.band;
    if (parameters_.tvgSource == BathyParameters::kTvgByBand) {
        parameters_.block.tvgPer100m = band.tvgValue;
        parameters_.manualTvg = band.tvgValue;
    }
    bumpParameters();
    updateDirectPathLocked();
    applyIntensityFilterLocked();
}

// Works out the TVG and its limit from the chosen source and writes them only if the block's bytes
// differ. kNeedsChannel means that the source is the display channel but none was passed: nothing
// has changed, and the caller has to call again with one. A by-band source is skipped unless
// byBand is set, and an unknown source leaves the record alone.
BathyProcessingState::TvgResult BathyProcessingState::applyTvgSource(bool byBand,
                                                                      const std::optional<DisplayTvg>& channel) {
    Scope scope(*this);
    BathyParameters& p = parameters_;
    // What the source gives: the block's bytes and the manual values shown beside them.
    uint8_t tvg = 0, limit = 0, manualTvg = p.manualTvg, manualLimit = p.manualTvgLimit;
    switch (p.tvgSource) {
        case BathyParameters::kTvgNone:
            // No TVG also clears the manual value shown beside it, while the limit is kept.
            tvg = manualTvg = 0;
            limit = manualLimit;
            break;
        case BathyParameters::kTvgByBand:
            if (!byBand) return kApplied;
            tvg = manualTvg = bandOfSetting(p.frequencyBand).tvgValue;
            limit = manualLimit;
            break;
        case BathyParameters::kTvgDisplayChannel:
            if (!channel) return kNeedsChannel;
            tvg = manualTvg = byteOf(channel->tvg);
            limit = manualLimit = byteOf(channel->limit);
            break;
        case BathyParameters::kTvgManual:
            tvg = manualTvg;
            limit = manualLimit;
            break;
        default:
            return kApplied;
    }
    // Only TVG bytes that change are news for the engine; otherwise the record stays as it is.
    if (p.block.tvgPer100m == tvg && p.block.tvgLimit == limit) return kApplied;
    p.block.tvgPer100m = tvg;
    p.block.tvgLimit = limit;
    p.manualTvg = manualTvg;
    p.manualTvgLimit = manualLimit;
    bumpParameters();
    updateDirectPathLocked();
    applyIntensityFilterLocked();
    return kApplied;
}

void BathyProcessingState::applySwathToDisplays() {
    Scope scope(*this);
    applySwathLocked();
}

// Derives the processing range and the display gates from the swath. With MaxAltitude 150 and
// MaxSwath 400 the half swath is 200, the slant range 250, and the margin makes it 300 before the
// clamp; the gate is 200. The gate is only noted here, since the binning settings are written
// after the lock is released.
void BathyProcessingState::applySwathLocked() {
    ProcessingParameterBlock& b = parameters_.block;
    b.maxProcessRange = static_cast<float>(processingRangeEnd(b.MaxAltitude, parameters_.MaxSwath));
    const float gate = parameters_.MaxSwath * 0.5f;
    pendingGate_ = gate;
    pendingGates_ = true;
    bumpParameters();
    updateDirectPathLocked();
}

void BathyProcessingState::updateDirectPath() {
    Scope scope(*this);
    updateDirectPathLocked();
}

// Turns the blanking range into a whole, negative delay: 3 m gives -4000.0002, truncated to -4000.
// An unchanged result returns early, so repeated calls cause no new push to the sonar.
void BathyProcessingState::updateDirectPathLocked() {
    // A block from a peer may hold anything: the delay is kept to what the field can carry.
    const double v = std::trunc(static_cast<double>(parameters_.block.MinProcessingRange) * kDirectPathPerMetre);
    // The clamp must come before the cast, because converting a double outside the int32_t range
    // is undefined; a value that is not finite becomes 0.
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max() - 1;
    const int32_t value = std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, lo, hi)) : 0;
    if (value == lastDirectPath_) return;
    lastDirectPath_ = value;
    pendingDirectPath_ = true;
}

// Carries pending values outside with the mutex released. One thread publishes at a time: another
// that finds publishing_ set returns at once and leaves its pending flags for the loop to pick up.
// The same holds for a call back into this object from the sonar or the binning settings, which
// therefore does not recurse.
void BathyProcessingState::publishOutside() {
    {
        std::lock_guard lock(mutex_);
        if (publishing_ || !(pendingGates_ || pendingDirectPath_)) return;
        publishing_ = true;
    }
    for (;;) {
        bool gates = false, push = false;
        float gate = 0.0f;
        int32_t value = 0;
        SonarIF* sonar = nullptr;
        {
            std::lock_guard lock(mutex_);
            gates = std::exchange(pendingGates_, false);
            push = std::exchange(pendingDirectPath_, false);
            // Finding nothing pending and clearing publishing_ happen under one lock, so a change
            // made just afterwards sees the flag cleared and publishes itself.
            if (!gates && !push) {
                publishing_ = false;
                return;
            }
            gate = pendingGate_;
            value = lastDirectPath_;
            sonar = sonar_;
        }
        if (gates) {
            binning_.swathLimitPort = gate;
            binning_.angleLimitPort = kGateAngle;
            binning_.swathLimitStbd = gate;
            binning_.angleLimitStbd = kGateAngle;
            // Comes after the four limits, so that whoever reacts to the mark finds the complete
            // new set.
            binning_.markChanged();
        }
        // Compares with what was last sent: a delay that went from -4000 to -2000 and back between
        // two passes needs no push.
        if (push && sonar && value != lastPushed_) {
            const int slot = bathySlotOfFrequency(app_.bathyFrequency);
            sonar->changeSlot(slot, [value](SubsystemConfig& config) { config.DirectPath = value; });
            lastPushed_ = value;
        }
    }
}

void BathyProcessingState::applyIntensityFilter() {
    Scope scope(*this);
    applyIntensityFilterLocked();
}

// The factor applies to the 230 kHz band alone; another band puts 0 into the block.
// intensityFilterFactor_ itself is kept, so a return to 230 brings it back. Must run after each
// change of frequencyBand.
void BathyProcessingState::applyIntensityFilterLocked() {
    parameters_.block.IntensityFilterFactor = parameters_.frequencyBand == 230 ? intensityFilterFactor_ : 0.0f;
}

// --- Subsystem steps ---

void BathyProcessingState::start() {
    // flags() locks for itself, so this test has to stay outside the Scope below.
    if (!(flags() & kLoaded)) loadSettings();
    bool create = false, launch = false;
    BathyProcessorControl* control = nullptr;
    {
        Scope scope(*this);
        // Testing and setting kStarted under one lock lets only one of two simultaneous calls
        // create the processor. The engine launch does not depend on it and is asked for on each
        // start with a local processor.
        if (!(flags_ & kStarted)) {
            flags_ |= kStarted;
            create = true;
        }
        launch = localProcessor_ == 1;
        const int subsystem = sideScanOfBathyFrequency(app_.bathyFrequency);
        if (subsystem != SubsystemNone && subsystem != arrayInfo_.subsystem())
            changingArrayInfo().setSubsystem(subsystem);
        control = control_;
    }
    // The control is called with the lock released, so it may use this object's methods. The
    // processor is created before the engine is launched.
    if (!control) return;
    if (create) control->createProcessor();
    if (launch) control->launchEngine();
}

void BathyProcessingState::stop() {
    BathyProcessorControl* control = nullptr;
    {
        std::lock_guard lock(mutex_);
        control = control_;
    }
    if (control) control->deleteProcessor();
}

// --- Array information and calibration ---

uint8_t BathyProcessingState::setArrayInfoEnabled(uint8_t enable) {
    // Switching off drops the records and moves the counters, but the values already taken into
    // the parameter block stay there.
    if (enable == 0) {
        Scope scope(*this);
        changingArrayInfo().clear();
        resendArrayRecordsLocked();
        return 0;
    }
    // The files are read into a copy of the records with the lock released (a slow or remote
    // folder must not stop every reader of the state), and the copy replaces the records under
    // it in one step: no reader sees the information of this load beside the calibration of
    // an earlier one. Records changed meanwhile (by the sonar, a subsystem switch) are loaded
    // over again, as if the load had come after the change.
    for (;;) {
        std::string folder;
        uint64_t version = 0;
        std::optional<SonarArrayInfo> loaded;
        {
            std::lock_guard lock(mutex_);
            folder = arrayInfoFolder_;
            // The version belongs to the copy taken beside it. The comparison after the load works
            // only if each write to arrayInfo_ moves it, which is why writes go through
            // changingArrayInfo() and not to the member directly.
            version = arrayInfoVersion_;
            loaded = arrayInfo_.copy();
        }
        ArrayInfoResult information = OTHER_ERROR, port = NONE, starboard = NONE;
        if (loaded) {
            information = loaded->loadArrayInformation(folder);
            port = loaded->loadCalibration(0, folder);
            starboard = loaded->loadCalibration(1, folder);
        }
        Scope scope(*this);
        // Leaving the Scope here releases the lock before the folder, the version and the records
        // are fetched afresh.
        if (arrayInfoVersion_ != version) continue;
        if (loaded) changingArrayInfo() = std::move(*loaded);
        // The information's failure outranks the port calibration's, and that one the starboard's.
        // If the information loads and only a calibration fails, the failure is kept here although
        // the method returns 1.
        lastArrayResult_ = information != NONE ? information : port != NONE ? port : starboard;
        applyArrayInformationLocked(arrayInfo_.informationBlock());
        resendArrayRecordsLocked();
        // Only an information file that loaded is something to report as switched on.
        return information == NONE ? 1 : 0;
    }
}

// Sends nothing itself: the moved counters tell a reader to fetch the parameters and the records
// of both sides again.
void BathyProcessingState::resendArrayRecordsLocked() {
    bumpParameters();
    ++calibrationChangeCount_[0];
    ++calibrationChangeCount_[1];
}

// While the files are the source, messages from the sonar are refused. The values reach the
// parameter block only after takeMessage has accepted the message.
bool BathyProcessingState::takeArrayInformation(const SonarMessage& message) {
    Scope scope(*this);
    if (parameters_.arrayInfoFromFiles != 0) return false;
    if (message.header.type != ArrayInfoMessage || message.header.channel > 1) return false;
    if (!changingArrayInfo().takeMessage(message)) return false;
    applyArrayInformationLocked(ArrayInformationBlock::fromBytes(message.body()));
    return true;
}

bool BathyProcessingState::takeArrayCalibration(const SonarMessage& message) {
    Scope scope(*this);
    if (parameters_.arrayInfoFromFiles != 0) return false;
    const SonarMessageHeader& h = message.header;
    if (h.type != ArrayCalibrationMessage || h.channel > 1) return false;
    // A record for another subsystem switches the records over to it, but only for number 0 or a
    // side scan number; with other numbers the current subsystem stays.
    if (h.subsystem != arrayInfo_.subsystem() &&
        (h.subsystem == 0 || isSideScanSubsystem(h.subsystem)))
        changingArrayInfo().setSubsystem(h.subsystem);
    if (!changingArrayInfo().takeMessage(message)) return false;
    const size_t side = h.channel;
    CalibrationBlock block{};
    std::memcpy(&block, message.body().data(), sizeof block);  // takeMessage checked the size
    // The record itself is kept and goes to the engine as it came (the engine reads its
    // tables); only values that are plainly no frequency or spacing stay out of the block.
    if (std::isfinite(block.frequency) && block.frequency > 0) setFrequencyLocked(block.frequency);
    // A spacing of 0.5 m, for example, lies above the limit and is left out. An accepted one also
    // marks the side, which keeps later array information from replacing it.
    if (within(block.elementSpacing, kMinElementSpacing, kMaxElementSpacing)) {
        sonarSideReceived_[side] = 1;
        (side == 0 ? parameters_.block.PortElementSpacing : parameters_.block.StbdElementSpacing) = block.elementSpacing;
    }
    // setFrequencyLocked may have moved this counter already, so one record can move it twice;
    // readers should test for a difference, not for a step of one.
    bumpParameters();
    ++calibrationChangeCount_[side];
    return true;
}

void BathyProcessingState::applyArrayInformation(const ArrayInformationBlock& block) {
    Scope scope(*this);
    applyArrayInformationLocked(block);
}

// Copies each value that lies in its range into the block; one outside leaves what the block had.
// These ranges are not those of the file check: an angle of 120 degrees loads from a file but does
// not reach the block.
void BathyProcessingState::applyArrayInformationLocked(const ArrayInformationBlock& info) {
    ProcessingParameterBlock& b = parameters_.block;
    const float defaultOffset = defaultHorizontalOffset(app_.traits());
    // An empty block (nothing was ever loaded) carries no values, only the offsets' fallback.
    const bool empty = isAllZero(info);
    for (int s = 0; s < 2; ++s) {
        const bool port = s == 0;
        if (!empty) {
            if (within(info.installAngle[s], 0.1f, 90.0f))
                (port ? b.PortInstallAngle : b.StbdInstallAngle) = info.installAngle[s];
            if (within(info.elements[s], 8, 16))
                (port ? b.PortArrayElements : b.StbdArrayElements) = static_cast<uint8_t>(info.elements[s]);
            if (info.mountingDirection[s] <= 1)
                (port ? b.PortMountingDirection : b.StbdMountingDirection) = info.mountingDirection[s];
            // A spacing from the sonar's own calibration record wins.
            if (sonarSideReceived_[static_cast<size_t>(s)] == 0 &&
                within(info.spacing[s], kMinElementSpacing, kMaxElementSpacing))
                (port ? b.PortElementSpacing : b.StbdElementSpacing) = info.spacing[s];
        }
        // The offset, unlike the other values, is written in either case. In an empty block it is
        // 0, below the 0.001 limit, and so becomes the default.
        const float offset = within(info.horizontalOffset[s], 0.001f, 10.0f) ? info.horizontalOffset[s] : defaultOffset;
        (port ? b.PortHorizontalOffset : b.StbdHorizontalOffset) = offset;
    }
    bumpParameters();
}

void BathyProcessingState::clearArrayInformation() {
    Scope scope(*this);
    changingArrayInfo().clear();
}

// After this, the spacing from the array information counts again for both sides, until the next
// calibration record with a usable spacing.
void BathyProcessingState::clearSonarArrayFlags() {
    Scope scope(*this);
    sonarSideReceived_ = {};
}

// The copy is made under the lock because the stored message can be replaced as soon as it is
// released. The caller owns the result, which is null when there is no information.
SonarMessagePtr BathyProcessingState::copyArrayInformationMessage() const {
    std::lock_guard lock(mutex_);
    const SonarMessage* info = arrayInfo_.arrayInformationMessage();
    return info ? copyMessage(*info) : nullptr;
}

SonarMessagePtr BathyProcessingState::copyCalibrationMessage(int side) const {
    std::lock_guard lock(mutex_);
    const SonarMessage* calibration = arrayInfo_.calibrationMessage(side);
    return calibration ? copyMessage(*calibration) : nullptr;
}

int BathyProcessingState::arraySubsystem() const {
    std::lock_guard lock(mutex_);
    return arrayInfo_.subsystem();
}

std::string BathyProcessingState::lastArrayError() const {
    std::lock_guard lock(mutex_);
    return arrayInfo_.lastError();
}

// Tells about the last load from files; switching off and messages from the sonar leave it
// unchanged.
ArrayInfoResult BathyProcessingState::lastArrayResult() const {
    std::lock_guard lock(mutex_);
    return lastArrayResult_;
}

uint16_t BathyProcessingState::processingMode() {
    std::lock_guard lock(mutex_);
    return parameters_.block.Processing;
}

// Takes the four values under one lock, so they belong to the same state of the block.
BathyProcessingLimits BathyProcessingState::limits() {
    std::lock_guard lock(mutex_);
    const ProcessingParameterBlock& b = parameters_.block;
    return {b.maxProcessRange, b.MinProcessingRange, b.MaxAltitude, b.MaxOutputAngle};
}

}  // namespace qv
