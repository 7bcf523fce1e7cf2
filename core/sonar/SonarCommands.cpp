// The command builders of the sonar controller: configuration, responder, pulse selection,
// sample counts, trigger coupling and the single commands the facade passes on.

#include <algorithm>
#include <cstring>

#include "common/messages/SubsystemNumbers.h"
#include "common/numeric/SaturatingInt.h"
#include "core/app/COkarn2App.h"
#include "core/sonar/SonarCalculations.h"
#include "core/sonar/SonarController.h"
#include "core/sonar/TransmitState.h"
#include "core/settings/GeneralSettings.h"

namespace qv {

namespace {

constexpr int kAuxChannelCount = 16;
constexpr int kResponderChannels = 17;  // channels 0..16 of subsystems 100 and 101
constexpr int kMaxPulseCalibrationChannel = 64;
constexpr uint32_t kSampleCountRecordCode = 0x00010001;

// A little-endian body being built at fixed offsets.
template <size_t N>
struct Body {
    // Starts zeroed, so bytes that no put call covers go out as zeros. put does not check bounds:
    // offset plus size must stay within N.
    std::array<uint8_t, N> bytes{};
    void put(size_t offset, const void* value, size_t size) {
        std::memcpy(bytes.data() + offset, value, size);
    }
    void i32(size_t offset, int32_t v) { put(offset, &v, 4); }
    void u32(size_t offset, uint32_t v) { put(offset, &v, 4); }
    void f32(size_t offset, float v) { put(offset, &v, 4); }
    // Text longer than the field is cut, and a text that fills the field has no terminating zero.
    // Shorter text is followed by the zeros the body started with.
    void text(size_t offset, std::string_view t, size_t field) {
        put(offset, t.data(), std::min(t.size(), field));
    }
};


// Keeps a count from the configuration within the per-channel arrays, so the loops over channels
// and transducers cannot index past them. A negative count becomes 0 and the loops do nothing.
int tableCount(int32_t n) { return std::clamp<int32_t>(n, 0, kSonarChannelCount); }

// A pass chooses the pulse on its copy of the record and holds no lock while it posts: a
// writer on another thread (a topside peer choosing a pulse, a reply asking for a new choice)
// may change the record meanwhile. The pass's choice goes back only into a record whose pulse
// and request are still those it started from; a writer's stands (its change raised the
// change counter, so the next pass sends it).
bool pulseChoiceUntouched(const SubsystemConfig& stored, const SubsystemConfig& taken) {
    return stored.PulseReselect == taken.PulseReselect &&
           std::memcmp(stored.Pulse, taken.Pulse, sizeof(stored.Pulse)) == 0;
}

template <typename T, size_t N>
bool differs(const T (&a)[N], const T (&b)[N], int i) {
    return a[i] != b[i];
}

}  // namespace

// The common exit for the commands built here. subsystem and channel must fit in a byte, because
// the casts keep only the low 8 bits.
void SonarController::post(uint16_t type, uint8_t commandType, int subsystem, int channel,
                           std::span<const uint8_t> body) {
    // A refused command is not retried here: the next forced pass or change resends it.
    (void)commands_.postSonarCommand(type, commandType, static_cast<uint8_t>(subsystem),
                                     static_cast<uint8_t>(channel), body);
}

void SonarController::postValue(uint16_t type, int subsystem, int channel, int32_t value) {
    Body<4> b;
    b.i32(0, value);
    post(type, CommandSet, subsystem, channel, b.bytes);
}

void SonarController::query(uint16_t type, int subsystem, int channel) {
    post(type, CommandGet, subsystem, channel);
}

// The result points into list, so the caller must hold the list's snapshot for as long as it uses
// the entry. It is null without a list or when the configured name is not in it.
const PulseEntry* SonarController::selectedPulse(const PulseList* list,
                                                 const SubsystemConfig& config) const {
    return list ? findPulse(*list, fixedText(config.Pulse)) : nullptr;
}

// Sends what differs between the slot's current record and the one last sent, or nearly everything
// when forced. It works on a snapshot, posts in the order written, and takes the record lock at
// the end to store the result. The blocks for control commands depend on EnableControl, those for
// channel enables and queries on Present.
void SonarController::applySubsystemConfig(int slot, bool force) {
    if (slot < 0 || slot >= kSonarSlotCount) return;
    Snapshot s = snapshot(slot);
    SubsystemConfig& cur = s.current;
    const SubsystemConfig& last = s.lastSent;
    if (!s.inUse || !isSonarSubsystem(cur.SubSystem)) return;
    // Kept from before selectPulseIn alters cur; the end of the pass compares the stored record
    // with it to see whether another writer stepped in.
    const SubsystemConfig taken = cur;

    const SonarTraits& model = app_.traits();
    const int sub = cur.SubSystem;
    // A change of subsystem, channel counts or control means that what was sent earlier no longer
    // describes this set of channels, so everything is sent again as in a forced pass.
    const bool forced = force || cur.Transducers != last.Transducers ||
                        cur.InputChannels != last.InputChannels ||
                        cur.SubSystem != last.SubSystem || cur.EnableControl != last.EnableControl;
    const int channels = tableCount(cur.InputChannels);
    const int transducers = tableCount(cur.Transducers);

    // Opens a full pass on a controlled subsystem: the configuration start goes first, then the
    // requests for both pulse replies. The external topside edition skips this.
    if (forced && cur.EnableControl && !model.externalTopsideEdition) {
        postValue(ConfigurationStartMessage, sub, 0, 0);
        Body<4> q;
        q.i32(0, static_cast<int32_t>(kPulseListQueryValue));
        post(PulseListMessage, CommandGet, sub, 0, q.bytes);
        post(PulseTableMessage, CommandGet, sub, 0, q.bytes);
    }

    // Sonar-side recording names and the extended mode go out only when they really changed.
    if (slot == 0) {
        // The file name alone decides whether to send; the base name is put in front of it. The
        // text is cut one byte short of the body, so a terminating zero always remains.
        if (fixedText(cur.RemoteFileName) != fixedText(last.RemoteFileName)) {
            std::string path(fixedText(cur.RemoteBaseName));
            path += fixedText(cur.RemoteFileName);
            Body<kPathBodySize> b;
            b.text(0, path, kPathBodySize - 1);
            post(RemoteFileNameMessage, CommandSet, 0, 0, b.bytes);
        }
        if (cur.ExtendedMode != last.ExtendedMode)
            postValue(ExtendedModeMessage, 0, 0, cur.ExtendedMode);
    }

    // Must run before the pulse comparison further down: it may put a new name in cur.Pulse, which
    // then goes out in this same pass.
    const bool pulseTouched = selectPulseIn(slot, cur, last, forced);

    auto enableChanged = [&](int c) { return forced || differs(cur.Enable, last.Enable, c); };
    // Does not depend on EnableControl, so a subsystem that is present but not controlled still
    // gets its channel enables. Starting the channels does need control.
    if (cur.Present) {
        for (int c = 0; c < channels; ++c) {
            if (enableChanged(c)) postValue(ChannelEnableMessage, sub, c, cur.Enable[c]);
            if (forced && cur.EnableControl) postValue(ChannelStartMessage, sub, c, 1);
        }
    }

    bool healthTouched = false;
    if (cur.EnableControl) {
        if (forced || cur.PingRate != last.PingRate || cur.PingRateDivisor != last.PingRateDivisor ||
            cur.RangeOrRate != last.RangeOrRate) {
            // PingRate holds either a rate or a range; RangeOrRate says which, 0 meaning a rate.
            // That is why a change of RangeOrRate alone also sends the value again.
            if (cur.RangeOrRate == 0)
                postValue(PingRateMessage, sub, 0, pingRateCommandValue(cur));
            else
                postValue(RangeMessage, sub, 0, rangeCommandValue(cur));
        }
        // The overall power is a factor in each transducer's value, so changing it resends them
        // all, while a change of one PulsePower resends that one.
        for (int n = 0; n < transducers; ++n) {
            if (forced || differs(cur.PulsePower, last.PulsePower, n) ||
                cur.OverallPulsePower != last.OverallPulsePower)
                postValue(PulsePowerMessage, sub, n,
                          pulsePowerCommandValue(cur.PulsePower[n], cur.OverallPulsePower));
        }
        for (int c = 0; c < channels; ++c) {
            // Gain and AGC go out as a pair: a change of either one sends both for that channel.
            if (forced || differs(cur.AGC, last.AGC, c) || differs(cur.ADCGain, last.ADCGain, c)) {
                postValue(AdcGainMessage, sub, c, saturatingInt<int32_t>(cur.ADCGain[c] * 1000.0));
                postValue(AgcMessage, sub, c, cur.AGC[c]);
            }
            if (enableChanged(c)) postValue(ChannelEnableMessage, sub, c, cur.Enable[c]);
            // A negative DataType is not sent, not even by a forced pass.
            if (cur.DataType >= 0 && (forced || cur.DataType != last.DataType))
                postValue(DataTypeMessage, sub, c, cur.DataType);
        }
        if (forced || cur.DirectPath != last.DirectPath) {
            postValue(DirectPathMessage, sub, 0, cur.DirectPath);
            postValue(DirectPathMessage, sub, 1, cur.DirectPath);
        }
        // One-shot orders: sent on a real change only, never by a forced pass.
        if (cur.OptionTrigger != last.OptionTrigger && cur.OptionTrigger > 0)
            postValue(OptionTriggerMessage, 0, 0, 1);
        if (cur.AuxChannelCommand != last.AuxChannelCommand && !model.externalTopsideEdition) {
            for (int c = 0; c < kAuxChannelCount; ++c)
                post(AuxChannelCommandMessage, CommandSet, SubsystemLocalSerial, c);
        }
        // With automatic triggering on, the record's own trigger and coupling are held back,
        // because sendCoupling and sendUncoupled post the same two message types with values of
        // their own.
        if (s.trigger.AutoTriggering == 0) {
            if (forced || cur.Trigger != last.Trigger)
                postValue(TriggerModeMessage, sub, 0, cur.Trigger);
            if (forced || cur.CouplingSystem != last.CouplingSystem ||
                cur.CouplingDelay != last.CouplingDelay ||
                cur.CouplingDecimator != last.CouplingDecimator) {
                // Layout: master subsystem, ping ratio, then the delay x 1000, so a CouplingDelay
                // of 0.25 goes out as 250.
                Body<kCouplingBodySize> b;
                b.i32(0, cur.CouplingSystem);
                b.i32(4, cur.CouplingDecimator);
                b.i32(8, saturatingInt<int32_t>(static_cast<double>(cur.CouplingDelay) * 1000.0));
                post(CouplingMessage, CommandSet, sub, 0, b.bytes);
            }
        }
        if (slot == 0 && cur.PulseMode != last.PulseMode)
            postValue(PulseModeMessage, sub, 0, cur.PulseMode);
        // An empty name means no pulse is chosen, and even a forced pass sends nothing for it. For
        // slot 0 a calibration query on channel 0 follows, since that value may differ with the
        // new pulse.
        if (!fixedText(cur.Pulse).empty() &&
            (forced || fixedText(cur.Pulse) != fixedText(last.Pulse))) {
            Body<kPulseSelectBodySize> b;
            b.text(0, fixedText(cur.Pulse), kPulseNameChars);
            post(PulseSelectMessage, CommandSet, sub, 0, b.bytes);
            if (slot == 0) query(PulseCalibrationMessage, 0, 0);
        }
        // Unlike the main pulse, an empty name is sent here, as a body of zeros, so that clearing
        // the alternate pulse reaches the sonar. Its calibration is asked for on channel 1.
        if ((forced || fixedText(cur.AlternatePulse) != fixedText(last.AlternatePulse)) &&
            model.dualFrequencySubBottom) {
            Body<kPulseSelectBodySize> b;
            b.text(0, fixedText(cur.AlternatePulse), kPulseNameChars);
            post(AlternatePulseSelectMessage, CommandSet, sub, 0, b.bytes);
            query(PulseCalibrationMessage, 0, 1);
        }
        if (forced || cur.SonarOn != last.SonarOn) {
            // This preparation is for switching on or a forced pass; a plain switch-off goes
            // straight to the ping enable.
            if (cur.SonarOn || forced) {
                if (model.dualFrequencySubBottom) {
                    if (slot == 0) {
                        const bool single = cur.SonarOn && fixedText(cur.AlternatePulse).empty();
                        if (transmit_) transmit_->setSinglePulseDisplay(single);
                    }
                } else if (app_.bathyFrequency >= 2 && app_.bathyFrequency <= 4) {
                    if (bathymetry_) bathymetry_->clearSonarArrayFlags();
                    const int bathySubsystem = sideScanOfBathyFrequency(app_.bathyFrequency);
                    // Every slot that gets here clears the array flags above, but only the slot
                    // whose subsystem matches the bathymetry frequency asks for the array
                    // information and both calibrations.
                    if (sub == bathySubsystem) {
                        query(ArrayInfoMessage, bathySubsystem, 0);
                        query(ArrayCalibrationMessage, sub, 0);
                        query(ArrayCalibrationMessage, sub, 1);
                    }
                }
            }
            // Posted after range, power, gain and pulse, so that a sonar being switched on has
            // received its settings before the order to ping.
            postValue(PingEnableMessage, sub, 0, cur.SonarOn);
        }
        // A one-time request: it is cleared in cur here and in the stored record at the end, or
        // the next pass would query again. Playback-only models clear it without asking.
        if (cur.HealthQueryRequest == 1) {
            cur.HealthQueryRequest = 0;
            healthTouched = true;
            if (!model.playbackOnly) {
                query(SonarHealthMessage, 0, 0);
                if (cur.ExtendedMode != 0 || forced) query(ExtendedStatusMessage, 0, 0);
            }
        }
        // The sample counts follow from the sonar's next ADC rate reply.
        if (forced || cur.ADCDepth != last.ADCDepth || cur.ADCDelay != last.ADCDelay)
            sampleCountRequest_[slot].store(1);
    }

    // The sample count request above is raised before the ADC rate is asked for, so even a quick
    // reply finds it set.
    if (cur.Present) {
        query(PingRateMessage, sub, 0);
        query(AdcRateMessage, sub, 0);
    }

    // Only the pulse, its request and the health request are written back. Copying the whole of
    // cur would undo changes other threads made to the record while this pass was posting.
    std::lock_guard lock(recordMutex_);
    SubsystemConfig& stored = current_[slot];
    if (pulseTouched && pulseChoiceUntouched(stored, taken)) {
        std::memcpy(stored.Pulse, cur.Pulse, sizeof(cur.Pulse));
        stored.PulseReselect = cur.PulseReselect;
    }
    if (healthTouched) stored.HealthQueryRequest = 0;
    // Stores what this pass worked from, including its own pulse choice. If a writer's pulse was
    // kept above, it now differs from this record, and that difference makes the next pass send
    // it.
    lastSent_[slot] = cur;
}

// A forced call first enables the serial and system channels, then sends the responder record.
// Without force, the record goes out only when one of the three compared fields has changed.
void SonarController::applyResponderConfig(bool force) {
    if (force) {
        for (int c = 0; c < kResponderChannels; ++c) {
            postValue(ChannelEnableMessage, SubsystemSonarSerial, c, 1);
            postValue(ChannelEnableMessage, SubsystemLocalSerial, c, 1);
        }
        postValue(ChannelEnableMessage, SubsystemSonarSystem, 0, 1);
    }
    ResponderConfig cur, last;
    {
        std::lock_guard lock(recordMutex_);
        cur = responder_;
        last = lastSentResponder_;
    }
    // These three fields decide whether to send, but the message carries the whole record, so
    // other fields travel with them.
    const bool send = force || cur.Active != last.Active || cur.TriggerMode != last.TriggerMode ||
                      cur.TriggerRate != last.TriggerRate;
    if (send) {
        cur.recordCode = kResponderRecordCode;
        std::array<uint8_t, sizeof(ResponderConfig)> body;
        std::memcpy(body.data(), &cur, sizeof(cur));
        post(ResponderConfigMessage, CommandSet, SubsystemResponder, 0, body);
    }
    std::lock_guard lock(recordMutex_);
    // Only the record code is written back, which keeps changes made to responder_ while the lock
    // was free. Since the copy taken earlier becomes the last sent record, such changes still show
    // up as differences in the next call.
    if (send) responder_.recordCode = kResponderRecordCode;
    lastSentResponder_ = cur;
}

// Chooses a pulse for cur and returns true when cur was touched, even if the name stayed the same.
// Slot 0 is left out, and a negative PulseReselect turns the automatic choice off. The caller must
// write the result back, since only its copy is changed.
bool SonarController::selectPulseIn(int slot, SubsystemConfig& cur, const SubsystemConfig& last,
                                    bool force) {
    if (slot == 0 || cur.PulseReselect < 0) return false;
    const bool unchanged = cur.PingRate == last.PingRate && cur.RangeOrRate == last.RangeOrRate &&
                           cur.AutoPulseLimit == last.AutoPulseLimit &&
                           cur.MultiPulseLimit == last.MultiPulseLimit &&
                           cur.SonarOn == last.SonarOn && cur.PulseMode == last.PulseMode &&
                           cur.manualPulseOverride == last.manualPulseOverride;
    // A positive PulseReselect asks for a new choice even when none of the compared settings
    // changed.
    if (unchanged && cur.PulseReselect <= 0 && !force) return false;
    // Leaves before PulseReselect is reset, so a waiting request survives until the manual
    // override is gone and the sonar is on.
    if (cur.manualPulseOverride != 0 || cur.SonarOn == 0) return false;

    const PulseListSnapshot entries = pulsesOf(slot);
    // The request counts as served from here on, even if the list is missing or empty or no entry
    // qualifies; cur.Pulse then keeps its name.
    cur.PulseReselect = 0;
    if (!entries || entries->empty()) return true;
    const int chosen =
        autoSelectPulse(*entries, cur.PingRate, cur.MultiPulseLimit, cur.AutoPulseLimit);
    if (chosen >= 0) setFixedText(cur.Pulse, (*entries)[chosen].nameText());
    return true;
}

// Makes the same choice outside a configuration pass and posts nothing. The new name goes out once
// applySubsystemConfig finds that it differs from the last one sent.
void SonarController::selectPulse(int slot, bool force) {
    slot = sonarSlot(slot);
    Snapshot s = snapshot(slot);
    const SubsystemConfig taken = s.current;
    if (!selectPulseIn(slot, s.current, s.lastSent, force)) return;
    std::lock_guard lock(recordMutex_);
    // The lock was free during the choice, so a pulse or request that another writer has set since
    // then takes precedence and this choice is dropped.
    if (!pulseChoiceUntouched(current_[slot], taken)) return;
    std::memcpy(current_[slot].Pulse, s.current.Pulse, sizeof(s.current.Pulse));
    current_[slot].PulseReselect = s.current.PulseReselect;
}

// Serves the request that applySubsystemConfig raises and returns at once when there is none. It
// needs the reported ADC rate: with a rate of 0 the window is 0 and the default buffer size is
// sent. The request is cleared at the end even if the slot is not controlled or not present.
void SonarController::sendSampleCount(int slot) {
    slot = sonarSlot(slot);
    if (sampleCountRequest_[slot].load() == 0) return;
    const SubsystemConfig cur = getSubsystemConfig(slot);
    if (cur.EnableControl && isSonarSubsystem(cur.SubSystem)) {
        const SampleCountValues v =
            sampleCountValues(app_.systemType.load(), slot, cur, reportedAdcRate_[slot].load(),
                              general_.getWaterSoundSpeed());
        if (cur.Present) {
            const int sub = cur.SubSystem;
            // For the system types that need it, the ADC window is posted ahead of the sample
            // counts that rely on the same delay and depth.
            if (v.adcWindowFirst) {
                Body<kAdcWindowSonarBodySize> b;
                b.u32(0, saturatingInt<uint32_t>(cur.ADCDelay));
                b.u32(4, saturatingInt<uint32_t>(cur.ADCDepth));
                post(AdcWindowMessage, CommandSet, sub, 0, b.bytes);
            }
            Body<kSampleCountBodySize> b;
            b.u32(0, kSampleCountRecordCode);
            b.u32(4, v.start);
            b.u32(8, v.window);
            b.u32(12, v.bufferSize);
            // The counts belong to the slot as a whole, so each input channel receives the same
            // body.
            for (int c = 0; c < tableCount(cur.InputChannels); ++c)
                post(SampleCountMessage, CommandSet, sub, c, b.bytes);
            query(PingRateMessage, sub, 0);
        }
    }
    sampleCountRequest_[slot].store(0);
}

// Collects the inputs for the free function of the same name; the qv:: prefix is needed because
// this member would otherwise hide it. Slot 0's pulse is passed along whichever slots are coupled,
// as it limits slot 0 when that is one of the two.
int32_t SonarController::couplingRatio(int masterSlot, int slaveSlot) const {
    const int m = sonarSlot(masterSlot), s = sonarSlot(slaveSlot);
    const SubsystemConfig master = getSubsystemConfig(m);
    const SubsystemConfig slave = getSubsystemConfig(s);
    const SubsystemConfig slot0 = getSubsystemConfig(0);
    // These snapshots must stay in local variables: the pulse pointers taken below point into the
    // lists they keep alive.
    const PulseListSnapshot masterList = pulsesOf(m);
    const PulseListSnapshot list0 = pulsesOf(0);
    const PulseEntry* masterPulse = selectedPulse(masterList.get(), master);
    // Uses pulseCount, which is 1 in entries built from a pulse list, so a higher count can come
    // only from a pulse table.
    const int n = masterPulse ? std::max<int>(1, masterPulse->pulseCount) : 1;
    return qv::couplingRatio({m, master.RangeOrRate, master.PingRate},
                             {s, slave.RangeOrRate, slave.PingRate}, n,
                             selectedPulse(list0.get(), slot0));
}

// Ties the slave to the master with the computed ratio and no delay. The coupling is posted before
// trigger mode 2, so that the slave has its master and ratio when the mode changes.
void SonarController::sendCoupling(int masterSlot, int slaveSlot) {
    const SubsystemConfig master = getSubsystemConfig(masterSlot);
    const SubsystemConfig slave = getSubsystemConfig(slaveSlot);
    if (!isSonarSubsystem(slave.SubSystem)) return;
    Body<kCouplingBodySize> b;
    b.i32(0, master.SubSystem);
    b.i32(4, couplingRatio(masterSlot, slaveSlot));
    b.i32(8, 0);
    post(CouplingMessage, CommandSet, slave.SubSystem, 0, b.bytes);
    postValue(TriggerModeMessage, slave.SubSystem, 0, 2);
}

// Undoes a coupling by naming the slot's own subsystem as master with ratio 1 and delay 0. The
// trigger mode that follows is 1 under an external trigger and 0 otherwise.
void SonarController::sendUncoupled(int slot) {
    const SubsystemConfig cur = getSubsystemConfig(slot);
    if (!isSonarSubsystem(cur.SubSystem)) return;
    const TriggerSelection trigger = getSelectedSubsystem();
    Body<kCouplingBodySize> b;
    b.i32(0, cur.SubSystem);
    b.i32(4, 1);
    b.i32(8, 0);
    post(CouplingMessage, CommandSet, cur.SubSystem, 0, b.bytes);
    postValue(TriggerModeMessage, cur.SubSystem, 0, trigger.ExternalTrigger ? 1 : 0);
}

// Fills a fixed layout whose offsets must not move. Numbers take 4 bytes, the two pulse names 80
// each from 48 and 128, and the two remote names 256 each from 248 and 504. TriggerMaster and
// ExternalTrigger come from the shared trigger selection, the other values from the slot's record.
std::array<uint8_t, kSubsystemSummaryBodySize> SonarController::subsystemSummaryBody(int slot) const {
    const SubsystemConfig c = getSubsystemConfig(slot);
    const TriggerSelection t = getSelectedSubsystem();
    Body<kSubsystemSummaryBodySize> b;
    b.i32(0, 2);
    b.i32(4, c.SubSystem);
    b.f32(8, c.ADCDelay);
    b.f32(12, c.ADCDepth);
    b.f32(16, c.PingRate);
    b.i32(20, c.RangeOrRate);
    b.i32(24, c.SonarOn);
    b.i32(28, t.TriggerMaster);
    b.i32(32, c.InternalCouplingDecimator);
    b.i32(36, c.ExternalCouplingDecimator);
    b.i32(40, c.ExternalCouplingDelay);
    b.i32(44, t.ExternalTrigger ? 1 : 0);
    b.text(48, fixedText(c.Pulse), kPulseNameChars);
    b.text(128, fixedText(c.AlternatePulse), kPulseNameChars);
    b.i32(208, c.DataType);
    b.i32(212, c.PulseMode);
    b.i32(216, c.DirectPath);
    b.i32(220, c.MultiPulseLimit);
    b.i32(224, c.AutoPulseLimit);
    b.i32(228, c.manualPulseOverride);
    b.f32(232, c.PingRateDivisor);
    b.f32(236, c.RetardationFactor);
    b.f32(240, c.CalibrationOffset);
    b.f32(244, c.CalibrationRegion);
    b.text(248, fixedText(c.RemoteFileName), kRemoteNameChars);
    b.text(504, fixedText(c.RemoteBaseName), kRemoteNameChars);
    b.i32(760, c.ExtendedMode);
    b.i32(764, c.AuxChannelCommand);
    b.i32(768, c.OptionTrigger);
    return b.bytes;
}

void SonarController::sendSubsystemSummary(int slot) {
    slot = sonarSlot(slot);
    // Slots beyond the number the host has are not reported, even though a record exists for them.
    if (slot >= host_.subsystemCount()) return;
    const SubsystemConfig c = getSubsystemConfig(slot);
    if (!isSonarSubsystem(c.SubSystem)) return;
    post(SubsystemSummaryMessage, CommandSet, c.SubSystem, 0, subsystemSummaryBody(slot));
}

void SonarController::sendVehicleConnect() { post(VehicleConnectMessage, CommandSet, 0, 0); }

void SonarController::sendBathyProcessingState(
    std::span<const uint8_t, kBathyProcessingStateBodySize> parameters) {
    post(BathyProcessingStateMessage, CommandSet, 0, 0, parameters);
}

void SonarController::sendDisplayTrackState(float trackThreshold, float holdoff,
                                            int32_t trackSource) {
    Body<kDisplayTrackStateBodySize> b;
    b.f32(0, trackThreshold);
    b.f32(4, holdoff);
    b.i32(8, trackSource);
    post(DisplayTrackStateMessage, CommandSet, 0, 0, b.bytes);
}

void SonarController::sendNavigationOverride(const NavigationOverride& v) {
    Body<kNavigationOverrideBodySize> b;
    // Bit 1 marks the speed override and bit 0 the altitude override, so both together give 3. The
    // three values below are sent whatever the flags say.
    b.u32(0, (v.speedOverride ? 2u : 0u) | (v.altitudeOverride ? 1u : 0u));
    b.f32(4, v.waterSoundSpeed);
    b.f32(8, v.manualBottom);
    b.f32(12, v.manualSpeed);
    post(NavigationOverrideMessage, CommandSet, 0, 0, b.bytes);
}

// The set is followed by a query for the same channel, so the reply tells which value the sonar
// now holds. Channels 0 to 64 are accepted; others are ignored without a message.
void SonarController::applyPulseCalibration(int32_t value, int channel) {
    if (channel < 0 || channel > kMaxPulseCalibrationChannel) return;
    postValue(PulseCalibrationMessage, 0, channel, value);
    query(PulseCalibrationMessage, 0, channel);
}

void SonarController::setHeaveInversion(int32_t value) {
    if (value != 0 && value != 1) return;
    postValue(HeaveInversionMessage, 0, 0, value);
    query(HeaveInversionMessage, 0, 0);
}

// Accepts 0, 1 and 2 and drops other values silently. As with the heave inversion, the value is
// asked for again right after it is set.
void SonarController::setOnePpsEdge(int32_t value) {
    if (value < 0 || value > 2) return;
    postValue(OnePpsEdgeMessage, 0, 0, value);
    query(OnePpsEdgeMessage, 0, 0);
}

}  // namespace qv
