/*
 * Keeps one record of settings in step with the profile section it is loaded from and saved to,
 * and with the time synchronisation. A load runs inside modify: it reads the keys, lets the system
 * type's traits overrule them, hands the clock settings on, raises changeCount and sets kLoaded.
 * Saving does nothing until kLoaded is set. The getters and markChanged load first while
 * changeCount is 0. Writers set fields and then call markChanged, which readers notice through
 * changeCount.
 */
#include "core/settings/GeneralSettings.h"

#include "common/settings/ProfileSection.h"
#include "common/settings/SettingRanges.h"
#include "core/app/COkarn2App.h"
#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"

namespace qv {

namespace {

constexpr float kMinWaterSoundSpeed = settings::kWaterSoundSpeed.lo;
constexpr float kMaxWaterSoundSpeed = settings::kWaterSoundSpeed.hi;
constexpr float kFreshWaterSoundSpeed = 1435.608f;  // 4710 ft/s, the ice-profiling type's water
constexpr int32_t kDefaultBaud = 9600;

// The operator's cable-counter choice as the file keeps it (0, 1, 3..9) and the parser code
// the readers use (2..10). The two are stored apart so that a save followed by a load gives
// back the same parser: the file keeps the choice, the record the code.
constexpr int32_t kParserFileToCode[][2] = {{0, 2}, {1, 3}, {3, 4}, {4, 5}, {5, 6},
                                            {6, 7}, {7, 8}, {8, 9}, {9, 10}};

// Looks up the parser code by the file's choice: 4 gives 5. A choice with no row, such as 2,
// returns current, so an unknown number leaves the parser in force.
int32_t cableCounterParserFromFile(int32_t fileValue, int32_t current) {
    for (const auto& m : kParserFileToCode) {
        if (m[0] == fileValue) return m[1];
    }
    return current;
}

// The reverse lookup. It needs the table, not a fixed offset: codes 2 and 3 lie two above their
// choices 0 and 1, codes 4 to 10 one above 3 to 9.
int32_t cableCounterParserToFile(int32_t code) {
    for (const auto& m : kParserFileToCode) {
        if (m[1] == code) return m[0];
    }
    return 0;  // not a parser code: the file gets the first choice, which reads as code 2
}

}  // namespace

GeneralSettings::GeneralSettings(const COkarn2App& app, TimeSync* sync, TimeSyncSettings* syncSettings)
    : app_(app), sync_(sync), syncSettings_(syncSettings) {}

void GeneralSettings::publishTimeSyncSource() {
    if (syncSettings_) syncSettings_->setSource(TimeSyncSource);
}

void GeneralSettings::start() {
    // fetch_or returns the flags as they were, so of several callers just the first goes on; the
    // others return at once, perhaps before that load has finished.
    if (flags.fetch_or(kStarted) & kStarted) return;
    if (!(flags & kLoaded)) loadSettings();
}

void GeneralSettings::loadSettings() {
    // Readers of several fields see the file's values whole, never half old, half new.
    modify([this](GeneralSettings&) { loadFromProfile(); });
}

// Runs with writeMutex_ held by modify. The mutex is not recursive, so nothing here may call
// modify, loadSettings or markChanged. Later steps overwrite what step 1 read, so the order of the
// steps decides which value wins.
void GeneralSettings::loadFromProfile() {
    const SonarTraits& model = app_.traits();
    settings::ProfileSection ps(app_.profile(), kSection);
    // Absent and unreadable keys give their defaults; the file gets every key at the next
    // save, and only the keys this system type saves. Each number is held to its row of the
    // table of numeric keys (ranges, baud rates, the codes each choice takes).
    auto readInt = [&](const char* key, int32_t dflt) {
        return ps.readIntOrStore(key, dflt, false);
    };
    auto readFloat = [&](const char* key, float dflt) {
        return ps.readFloatOrStore(key, dflt, false);
    };

    // 1. The keys.
    depthOutput = readInt("depthOutput", 0);
    depthOutput2 = readInt("depthOutput2", 0);
    altitudeOutput = readInt("altitudeOutput", 0);
    altitudeOutput2 = readInt("altitudeOutput2", 0);
    headingOutput = readInt("headingOutput", 0);
    HalvernPort = readInt("HalvernPort", 0);
    RemoteDiagnostic = readInt("RemoteDiagnostic", 0);
    MarkNumber = readInt("MarkNumber", 0);
    // Starts equal to MarkNumber, so markChanged sees a new mark only once the number differs from
    // the file's. load() is spelled out because one atomic cannot be assigned from another.
    lastMarkNumber = MarkNumber.load();
    MarkPort = readInt("MarkPort", 0);
    HeaveSensorAftOffset = readFloat("HeaveSensorAftOffset", 0);
    HeaveSensorStarboardOffset = readFloat("heaveSensorStarboardOffset", 0);
    WaterSoundSpeed = readFloat("WaterSoundSpeed", 1500);
    SedimentSoundSpeed = readFloat("SedimentSoundSpeed", 1500);
    SpeedOverride = readInt("SpeedOverride", 0);
    ManualSpeed = readFloat("ManualSpeed", 0);
    AltitudeOverride = readInt("AltitudeOverride", 0);
    ManualBottom = readFloat("ManualBottom", 0);
    TargetLogging = readInt("TargetLogging", 0);
    TargetWindow = readInt("TargetWindow", 200);
    CoverageMapping = readInt("CoverageMapping", 1);
    CoverageHeadingSource = readInt("CoverageHeadingSource", model.surveyEdition ? 2 : 0);
    ExternalTopside = readInt("ExternalTopside", 0);
    SBExternalTopside = readInt("SBExternalTopside", 0);
    SBTopsideType = readInt("SBTopsideType", 0);
    KARVExternalTopside[0] = readInt("KARVExternalTopside0", 0);
    KARVExternalTopside[1] = readInt("KARVExternalTopside1", 0);
    KARVExternalTopside[2] = readInt("KARVExternalTopside2", 0);
    TimeSyncSource = readInt("TimeSyncSource", 1);
    FishType = readInt("FishType", -1);
    sonarNetworkFlag = 0;
    BottleTempDisplay = readInt("BottleTempDisplay", 0) != 0;
    HeaveSource = readInt("HeaveSource", 0);
    PressureSource = readInt("PressureSource", 1);
    ExpandedSerialOptions = readInt("ExpandedSerialOptions", 0);
    KPPort = readInt("KPPort", 0);
    KPBaud = readInt("KPBaud", kDefaultBaud);
    KPParser = readInt("KPParser", 0);
    CableCounterPort = readInt("CableCounterPort", 0);
    CableCounterBaud = readInt("CableCounterBaud", kDefaultBaud);
    USBLPort = readInt("USBLPort", 0);
    USBLBaud = readInt("USBLBaud", kDefaultBaud);
    // 2. The parser choice maps onto the parser code.
    CableCounterParser = cableCounterParserFromFile(
        readInt("CableCounterParser", cableCounterParserToFile(CableCounterParser)),
        CableCounterParser);
    DepthSource = readInt("DepthSource", 1);
    ManualDepth = readFloat("ManualDepth", 0);
    LaybackSource = readInt("LaybackSource", 0);
    CatenaryFactor = readFloat("CatenaryFactor", 1);
    ManualLayback = readFloat("ManualLayback", 0);
    CableOutSource = readInt("CableOutSource", 0);
    ManualCableOut = readFloat("ManualCableOut", 0);
    BathyInterferometryDisplayScaling = readInt("BathyInterferometryDisplayScaling", 0) != 0;
    MotionTolerantProcessing = readInt("MotionTolerantProcessing", 1);

    // 3. The bottom-track sources the model allows.
    switch (model.bottomTrack) {
    // The file's number is not looked at for a model with one source: here it is fixed at 0, for
    // SideScan at 2.
    case BottomTrackChoice::SubBottom: TrackSource = 0; break;
    case BottomTrackChoice::PrimaryOrSecondary:
        // Only 1 selects the second source; any other number, such as 2, becomes 0.
        TrackSource = readInt("TrackSource", 0) == 1 ? 1 : 0;
        break;
    case BottomTrackChoice::SubBottomOrSideScan:
        TrackSource = readInt("TrackSource", 0) == 2 ? 2 : 0;
        break;
    case BottomTrackChoice::SideScan: TrackSource = 2; break;
    }

    // 4. Options some models do not have.
    if (!model.navigationOverrides) AltitudeOverride = SpeedOverride = 0;
    if (!model.coverageAndTargets) CoverageMapping = TargetLogging = 0;
    // Must come after the line above: a survey edition ends with both at 1 even where
    // coverageAndTargets is false. The pressure source read from the file is replaced as well.
    if (model.surveyEdition) {
        CoverageMapping = TargetLogging = 1;
        PressureSource = 2;
    }

    // 5.
    currentAltitude = 0;
    // Cleared for each model first; step 6 reads the key just where the model has the option, with
    // 1 as the default there.
    noTrackBottomGantorController = 0;
    arrayOffset = readFloat("arrayOffset", 0);
    pressureSensorOffset = readFloat("pressureSensorOffset", 0);

    // 6. Per model; d is the default of "TimeSetAllowed".
    auto sedimentIsWater = [&] { SedimentSoundSpeed = WaterSoundSpeed.load(); };
    auto noDiagnostics = [&] {
        RemoteDiagnostic = 0;
        HalvernPort = 0;
    };
    if (model.controllerBottomTrackOption)
        noTrackBottomGantorController = readInt("noTrackBottomGantorController", 1);
    if (model.externalTopsideEdition) ManualBottom = ManualSpeed = ManualDepth = ManualLayback = 0;
    switch (model.remoteDiagnostics) {
    case RemoteDiagnostics::AsSet: break;
    case RemoteDiagnostics::Forced:
        RemoteDiagnostic = 1;
        HalvernPort = 0;
        break;
    case RemoteDiagnostics::Off: noDiagnostics(); break;
    }
    // Must precede the sediment copy: with both flags set, the sediment speed becomes 1435.608
    // too, not the file's water speed.
    if (model.iceProfiling) WaterSoundSpeed = kFreshWaterSoundSpeed;
    if (model.sedimentSpeedIsWater) sedimentIsWater();
    // Must precede publishTimeSyncSource below, which would otherwise hand on the file's source in
    // place of 3.
    if (model.timeFromSonar) TimeSyncSource = 3;
    const int32_t d = model.clockSetByDefault ? 1 : 0;

    // 7.
    const int32_t timeSetAllowed = readInt("TimeSetAllowed", d);
    if (sync_) sync_->setAllowSetClock(timeSetAllowed != 0);
    publishTimeSyncSource();
    // From here changeCount is above 0 and loadIfNeverChanged no longer loads. kLoaded follows
    // last, so a save during the first load returns without writing a half-read record.
    changeCount.fetch_add(1);
    flags.fetch_or(kLoaded);
}

void GeneralSettings::saveSettings() {
    if (!(flags & kLoaded)) return;
    const SonarTraits& model = app_.traits();
    settings::ProfileSection ps(app_.profile(), kSection);
    auto writeInt = [&](const char* key, int32_t v) { ps.writeInt(key, v); };
    auto writeFloat = [&](const char* key, float v) { ps.writeFloat(key, v); };

    writeFloat("WaterSoundSpeed", WaterSoundSpeed);
    writeFloat("SedimentSoundSpeed", SedimentSoundSpeed);
    writeFloat("HeaveSensorAftOffset", HeaveSensorAftOffset);
    writeFloat("HeaveSensorStarboardOffset", HeaveSensorStarboardOffset);
    writeInt("HeaveSource", HeaveSource);
    writeInt("MarkNumber", MarkNumber);
    writeInt("MarkPort", MarkPort);
    writeInt("HalvernPort", HalvernPort);
    writeInt("ExpandedSerialOptions", ExpandedSerialOptions);
    writeInt("CableCounterPort", CableCounterPort);
    writeInt("CableCounterBaud", CableCounterBaud);
    // Stored as the operator's choice, not the code: code 5 is written as 4 and loads as 5 again.
    writeInt("CableCounterParser", cableCounterParserToFile(CableCounterParser));
    writeInt("KPBaud", KPBaud);
    writeInt("KPPort", KPPort);
    writeInt("KPParser", KPParser);
    writeInt("USBLBaud", USBLBaud);
    writeInt("USBLPort", USBLPort);
    writeInt("RemoteDiagnostic", RemoteDiagnostic);
    writeInt("TrackSource", TrackSource);
    writeInt("SpeedOverride", SpeedOverride);
    writeInt("AltitudeOverride", AltitudeOverride);
    writeFloat("ManualBottom", ManualBottom);
    writeFloat("ManualSpeed", ManualSpeed);
    writeInt("PressureSource", PressureSource);
    writeInt("TargetLogging", TargetLogging);
    writeInt("TargetWindow", TargetWindow);
    writeInt("FishType", FishType);
    writeInt("CoverageMapping", CoverageMapping);
    writeInt("CoverageHeadingSource", CoverageHeadingSource);
    writeInt("ExternalTopside", ExternalTopside);
    writeInt("SBExternalTopside", SBExternalTopside);
    writeInt("SBTopsideType", SBTopsideType);
    writeInt("KARVExternalTopside0", KARVExternalTopside[0]);
    writeInt("KARVExternalTopside1", KARVExternalTopside[1]);
    writeInt("KARVExternalTopside2", KARVExternalTopside[2]);
    writeInt("TimeSyncSource", TimeSyncSource);
    if (model.iceProfiling) {
        writeFloat("arrayOffset", arrayOffset);
        writeFloat("pressureSensorOffset", pressureSensorOffset);
    }
    if (model.controllerBottomTrackOption)
        writeInt("noTrackBottomGantorController", noTrackBottomGantorController);
    writeInt("depthOutput", depthOutput);
    writeInt("depthOutput2", depthOutput2);
    writeInt("altitudeOutput", altitudeOutput);
    writeInt("altitudeOutput2", altitudeOutput2);
    writeInt("headingOutput", headingOutput);
    writeInt("LaybackSource", LaybackSource);
    writeFloat("CatenaryFactor", CatenaryFactor);
    writeFloat("ManualLayback", ManualLayback);
    writeInt("DepthSource", DepthSource);
    writeFloat("ManualDepth", ManualDepth);
    writeInt("CableOutSource", CableOutSource);
    writeFloat("ManualCableOut", ManualCableOut);
    writeInt("BottleTempDisplay", BottleTempDisplay);
    writeInt("MotionTolerantProcessing", MotionTolerantProcessing);
    // Asked of the time synchronisation at the moment of saving, since it may have changed there
    // after the load. Without one the key is not written.
    if (sync_) writeInt("TimeSetAllowed", sync_->getAllowSetClock() ? 1 : 0);
}

// Tests changeCount, not kLoaded. Must not run inside modify: at 0 it would load, and the load
// would lock writeMutex_ a second time.
void GeneralSettings::loadIfNeverChanged() {
    if (changeCount == 0) loadSettings();
}

void GeneralSettings::markChanged() {
    loadIfNeverChanged();
    changeCount.fetch_add(1);
    publishTimeSyncSource();
    // One copy, so that the test and the assignment use the same number even if another thread
    // changes MarkNumber between them.
    int32_t mark = MarkNumber;
    // 1048499 is the highest number taken; from 1048500 up lastMarkNumber keeps its old value.
    if (mark < kMarkNumberLimit && mark != lastMarkNumber) lastMarkNumber = mark;
}

float GeneralSettings::getWaterSoundSpeed() {
    loadIfNeverChanged();
    return WaterSoundSpeed;
}

float GeneralSettings::getSedimentSoundSpeed() {
    loadIfNeverChanged();
    return SedimentSoundSpeed;
}

int32_t GeneralSettings::getTrackSource() {
    loadIfNeverChanged();
    return TrackSource;
}

// trackerMode has no key, so the load leaves it as it was and saving does not keep it.
int32_t GeneralSettings::getTrackerMode() {
    loadIfNeverChanged();
    return trackerMode;
}

void GeneralSettings::setWaterSoundSpeed(float v) {
    // Both ends count as valid. Anything outside is ignored without notice and the old speed
    // stays; NaN fails both comparisons and is ignored too.
    if (v >= kMinWaterSoundSpeed && v <= kMaxWaterSoundSpeed) WaterSoundSpeed = v;
}

void GeneralSettings::setSedimentSoundSpeed(float v) {
    if (v > 0) SedimentSoundSpeed = v;
}

void GeneralSettings::setTrackSource(int32_t v) {
    TrackSource = v;
}

void GeneralSettings::setTrackerMode(int32_t v) {
    // The cast folds two tests into one: -1 becomes 4294967295 and fails, as does 6.
    if (static_cast<uint32_t>(v) <= 5) trackerMode = v;
}

}  // namespace qv
