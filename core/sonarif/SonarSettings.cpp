// Loading and saving the sonar settings of the facade: sections "Responder", "Trigger",
// "Sonar", "SBSonar%d" (one per slot) and "SBSonar%d_%d" (one per slot and input channel).

#include <cstdio>
#include <string>

#include "common/messages/SubsystemNumbers.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/sonarif/SonarIF.h"
#include "core/sonarif/SonarSlotRules.h"
#include "common/survey/ActiveSurveySource.h"
#include "common/survey/SurveyUnits.h"

namespace qv {

namespace {

using settings::ProfileSection;

// Indexed by slot and used only when a slot's section has no "SubSystem" key: slot 2 without one
// loads as 21.
constexpr int kDefaultSubsystem[kSonarSlotCount] = {0, 20, 21, 22};

// Loading and saving both build their section names here and in channelSection, so the two always
// agree. Slot 2 gives "SBSonar2" and its channel 1 gives "SBSonar2_1". A changed name would leave
// settings already on file unread, and the defaults would take their place.
std::string slotSection(int slot) { return "SBSonar" + std::to_string(slot); }
std::string channelSection(int slot, int channel) {
    return "SBSonar" + std::to_string(slot) + "_" + std::to_string(channel);
}

// Supplies the trigger master for a profile that names none. Display layouts 4 and 5 take 0;
// otherwise it is the side scan that belongs to the bathymetry frequency, or SubsystemSideScan0
// where that frequency has none.
int32_t defaultTriggerMaster(const COkarn2App& app) {
    if (app.displayLayout == 4 || app.displayLayout == 5) return 0;
    const uint8_t bathySideScan = sideScanOfBathyFrequency(app.bathyFrequency);
    return bathySideScan == SubsystemNone ? int32_t{SubsystemSideScan0} : int32_t{bathySideScan};
}

// Fills c from the slot's section and its channel sections. The caller passes the same c for each
// slot, so a field that is skipped here for one slot still holds what an earlier slot left in it.
void loadSlot(const settings::Profile& profile, ProfileSection& p, int slot, const SonarTraits& model,
              SubsystemConfig& c) {
    c.EnableControl = p.readInt("EnableControl", 1);
    // This limit and the two fields after it are set on each load and not read from the profile;
    // only AutoPulseLimit depends on the model, being off for a multiplexed side scan.
    c.MultiPulseLimit = 0;
    c.PulseReselect = 1;
    c.AutoPulseLimit = model.multiplexedSideScan ? 0 : 1;
    c.SubSystem = p.readInt("SubSystem", kDefaultSubsystem[slot]);
    c.ADCDelay = p.readFloat("ADCDelay", 0.0f);
    c.ADCDepth = p.readFloat("ADCDepth", 0.0f);
    // The loader has always read this key with a small c; the store ignores case anyway.
    c.CouplingDecimator = p.readInt("couplingDecimator", 1);
    if (slot == 0) {
        // Slot 0 falls back to 6 whichever mode it is in, and its RangeOrRate defaults to 0, where
        // the other slots default to 1.
        c.PingRate = p.readFloat("PingRate", 6.0f);
        c.RangeOrRate = p.readInt("RangeOrRate", 0);
    } else {
        // A side-scan slot's "PingRate" is its range in metres, or a ping rate while the slot
        // is in rate mode: the mode decides what the number may be.
        c.RangeOrRate = p.readInt("RangeOrRate", 1);
        c.PingRate = c.RangeOrRate == 1 ? p.readFloat("PingRate", 100.0f, "range") : p.readFloat("PingRate", 6.0f, "rate");
    }
    c.SonarOn = 0;  // a load always stops transmission
    setFixedText(c.Pulse, p.readString("Pulse", " "));
    // No alternate pulse unless the file names one: a blank name would stand for a pulse and
    // rule out multiple pings, and would be sent to the sonar as a pulse name.
    setFixedText(c.AlternatePulse, p.readString("AlternatePulse", ""));
    c.Trigger = p.readInt("Trigger", 0);
    c.DirectPath = p.readInt("DirectPath", 0);
    // Only slot 1 reads these three keys. Slots 2 and 3 load after it with the same working
    // record, so they carry slot 1's values.
    if (slot == 1) {
        c.ExternalCouplingDelay = p.readInt("ExternalCouplingDelay", 0);
        c.InternalCouplingDecimator = p.readInt("InternalCouplingDecimator", 1);
        c.ExternalCouplingDecimator = p.readInt("ExternalCouplingDecimator", 1);
    }
    c.CouplingSystem = p.readInt("CouplingSystem", 0);
    c.CouplingDelay = p.readInt("CouplingDelay", 0);
    // The default for both counts: two for slots 1 to 3, while slot 0 takes the model's number of
    // sub-bottom transducers.
    int32_t channels = slot > 0 ? 2 : model.subBottomTransducers;
    c.Transducers = p.readInt("Transducers", channels);
    c.InputChannels = p.readInt("InputChannels", channels);
    c.OverallPulsePower = p.readFloat("OverallPulsePower", 100.0f);
    c.CalibrationOffset = p.readFloat("CalibrationOffset", 20.0f);
    c.CalibrationRegion = p.readFloat("CalibrationRegion", 10.0f);
    setFixedText(c.RemoteBaseName, p.readString("RemoteBaseName", "D:\\data\\"));
    setFixedText(c.RemoteFileName, p.readString("RemoteFileName", ""));
    c.PulseMode = p.readInt("PulseMode", 0);
    c.HealthQueryRequest = 0;
    c.ExtendedMode = 0;
    c.manualPulseOverride = p.readInt("manualPulseOverride", 0);
    float further = p.readFloat("FurtherRetardation", 1.0f);
    // The profile holds the reciprocal of the factor: 0.5 on file becomes a factor of 2. The
    // accepted span of 0.25 to 1 gives factors from 4 down to 1 and keeps zero out of the
    // division. A value outside it leaves the factor already in c, which for a later slot is the
    // previous slot's.
    if (further >= 0.25f && further <= 1.0f) c.RetardationFactor = 1.0f / further;

    for (int j = 0; j < kSonarChannelCount; ++j) {
        ProfileSection ch(profile, channelSection(slot, j));
        c.PulsePower[j] = ch.readFloat("PulsePower", 100.0f);
        c.ADCGain[j] = ch.readFloat("ADCGain", 32.0f);
        c.AGC[j] = ch.readInt("AGC", 1);
        c.Enable[j] = ch.readInt("Enable", 1);
    }
}

void saveSlot(const settings::Profile& profile, int slot, const SubsystemConfig& c) {
    ProfileSection p(profile, slotSection(slot));
    p.writeInt("Transducers", c.Transducers);
    p.writeInt("InputChannels", c.InputChannels);
    p.writeInt("EnableControl", c.EnableControl);
    p.writeInt("SubSystem", c.SubSystem);
    p.writeFloat("ADCDelay", c.ADCDelay);
    p.writeFloat("ADCDepth", c.ADCDepth);
    p.writeInt("CouplingDecimator", c.CouplingDecimator);
    p.writeFloat("PingRate", c.PingRate);
    p.writeInt("RangeOrRate", c.RangeOrRate);
    p.writeInt("SonarOn", c.SonarOn);
    p.writeString("Pulse", fixedText(c.Pulse));
    p.writeString("AlternatePulse", fixedText(c.AlternatePulse));
    p.writeInt("DataType", c.DataType);
    p.writeInt("DirectPath", c.DirectPath);
    p.writeFloat("OverallPulsePower", c.OverallPulsePower);
    p.writeFloat("CalibrationOffset", c.CalibrationOffset);
    p.writeFloat("CalibrationRegion", c.CalibrationRegion);
    p.writeString("RemoteBaseName", fixedText(c.RemoteBaseName));
    p.writeString("RemoteFileName", fixedText(c.RemoteFileName));
    p.writeInt("manualPulseOverride", c.manualPulseOverride);
    // Writes the reciprocal that loadSlot turns back, so a factor of 4 is stored as 0.25. The
    // condition also keeps a zero factor out of the division; below 1 the key is not written.
    if (c.RetardationFactor >= 1.0f) p.writeFloat("FurtherRetardation", 1.0f / c.RetardationFactor);
    p.writeInt("PulseMode", c.PulseMode);
    for (int j = 0; j < kSonarChannelCount; ++j) {
        ProfileSection ch(profile, channelSection(slot, j));
        ch.writeFloat("PulsePower", c.PulsePower[j]);
        ch.writeFloat("ADCGain", c.ADCGain[j]);
        ch.writeInt("AGC", c.AGC[j]);
        ch.writeInt("Enable", c.Enable[j]);
    }
}

}  // namespace

void SonarIF::start() {
    bool load = false;
    {
        // The flag is tested and set under one lock, so of two concurrent callers only one goes
        // on. The lock ends before loadSettings, which takes the same non-recursive mutex itself.
        std::lock_guard lock(mutex_);
        if (flags_ & kStarted) return;
        flags_ |= kStarted;
        load = (flags_ & kSettingsLoaded) == 0;
    }
    if (load) loadSettings();
}

void SonarIF::loadSettings() {
    COkarn2App& app = deps_.app;
    const settings::Profile& profile = app.profile();
    const SystemType type = app.systemType.load();
    const SonarTraits& model = app.traits();

    ProfileSection responder(profile, "Responder");
    // Starts from the controller's current record, so fields that are not read here keep their
    // values. Storing through the controller rather than the facade's own setter means the load
    // does not ask for a send.
    ResponderConfig r = controller_->getResponderConfig();
    r.Active = responder.readInt("Active", 0);
    r.TriggerMode = responder.readInt("TriggerMode", 0);
    r.TriggerRate = responder.readFloat("TriggerRate", 1.0f);
    controller_->setResponderConfig(r);

    ProfileSection triggerSection(profile, "Trigger");
    TriggerSelection t = controller_->getSelectedSubsystem();
    t.TriggerMaster = triggerSection.readInt("TriggerMaster", defaultTriggerMaster(app));
    t.ExternalTrigger = triggerSection.readInt("ExternalTrigger", 0) != 0;
    t.AutoTriggering = triggerSection.readInt("AutoTriggering", 1) != 0;
    int32_t mode = kModeNormal;
    // A model marked Always counts as externally triggered whatever the options say.
    // WithExternalKavrin also needs the main window's option, and an unset callback counts as off.
    const bool externallyTriggered =
        model.externalTrigger == ExternalTrigger::Always ||
        (model.externalTrigger == ExternalTrigger::WithExternalKavrin && deps_.externalKavrin && deps_.externalKavrin());
    // The model overrides what the profile said, and the first match wins: a remote topside is in
    // vehicle mode even if it is externally triggered too. The survey edition replaces all three
    // trigger values and stays in normal mode.
    if (model.remoteTopside) {
        t.AutoTriggering = 0;
        mode = kModeVehicle;
    } else if (model.surveyEdition) {
        t.ExternalTrigger = 0;
        t.AutoTriggering = 1;
        t.TriggerMaster = SubsystemSideScan1;
    } else if (externallyTriggered) {
        t.AutoTriggering = 0;
        mode = kModeExternal;
    }
    controller_->setSelectedSubsystem(t);

    ProfileSection sonar(profile, "Sonar");
    const int32_t count =
        sonar.readInt("NumSonars", kSonarSlotCount);
    {
        // Count and mode are published together, before the slots are stored. The lock is not held
        // across the controller calls, since the controller can ask this object for its slot
        // count.
        std::lock_guard lock(mutex_);
        subsystemCount_ = count;
        mode_ = mode;
    }

    std::optional<SurveyRecord> survey;
    // Read once ahead of the loop, so the slots that take their range from the survey all use the
    // same record.
    if (model.surveyEdition && deps_.surveys) survey = deps_.surveys->getActiveSurvey();

    // One working record for every slot: a field a later slot does not read keeps the
    // previous slot's value.
    SubsystemConfig c;
    c.AuxChannelCommand = 0;
    for (int slot = 0; slot < count; ++slot) {
        ProfileSection p(profile, slotSection(slot));
        loadSlot(profile, p, slot, model, c);
        SlotRule rule = slotRule(type, slot, app.noSaveMode != 0);
        // Runs after loadSlot, so whatever the rule sets wins over the profile.
        applySlotRule(rule, c);
        if (rule.rangeFromSurvey) {
            if (survey) {
                // Slot 1 takes the survey's low-frequency range, any other slot with this rule the
                // high-frequency one. If the units give no distance in metres, the PingRate
                // already in c stays.
                float range = slot == 1 ? survey->lowFrequencyRange : survey->highFrequencyRange;
                if (auto metres = distanceInMetres(range, survey->rangeUnits)) c.PingRate = *metres;
            }
            app.sonarSettingsFresh.store(1);
        }
        controller_->setSubsystemConfig(c, slot);
        std::lock_guard lock(mutex_);
        // Marked only once the controller holds the slot's record, because saveSettings writes
        // just the slots marked here.
        saveFlags_[slot] = kSaveFlagLoaded;
    }
    std::lock_guard lock(mutex_);
    // Set last, so a save that comes while the load is still running returns without writing
    // half-loaded settings over the profile.
    flags_ |= kSettingsLoaded;
}

void SonarIF::saveSettings() {
    const settings::Profile& profile = deps_.app.profile();
    int32_t count;
    std::array<int32_t, kSonarSlotCount> saveFlags;
    {
        std::lock_guard lock(mutex_);
        // Without this, a program that closes before its settings were loaded would overwrite the
        // profile with initial values.
        if ((flags_ & kSettingsLoaded) == 0) return;
        count = subsystemCount_;
        saveFlags = saveFlags_;
    }
    // Writes the selection now in force, so values that loadSettings forced for the model reach
    // the profile too, unless they were changed since.
    TriggerSelection t = controller_->getSelectedSubsystem();
    ProfileSection trigger(profile, "Trigger");
    trigger.writeInt("TriggerMaster", t.TriggerMaster);
    trigger.writeInt("ExternalTrigger", t.ExternalTrigger != 0);
    trigger.writeInt("AutoTriggering", t.AutoTriggering != 0);

    ResponderConfig r = controller_->getResponderConfig();
    ProfileSection responder(profile, "Responder");
    responder.writeInt("Active", r.Active);
    responder.writeInt("TriggerMode", r.TriggerMode);
    responder.writeFloat("TriggerRate", r.TriggerRate);

    ProfileSection(profile, "Sonar").writeInt("NumSonars", count);
    for (int slot = 0; slot < count; ++slot)
        if (saveFlags[slot] == kSaveFlagLoaded) saveSlot(profile, slot, controller_->getSubsystemConfig(slot));
}

}  // namespace qv
