/*
 * Turns each peer request into a local change, an answer or a message passed to the sonar. One
 * switch in handle picks the path by message type, and a type it does not name goes to the sonar
 * as it came. The record appliers test the body length first, then read at fixed byte offsets and
 * write through the collaborators in deps_. Numbers outside their range are gathered in a list
 * while the change is made, and tellOutside reports that list once the change is done.
 */
#include "core/topside/EmbeddedTopsideCommands.h"

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/settings/HeldNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "core/topside/TopsideMessageRules.h"

namespace qv::topside {

namespace {

// TimeSync gives its mode as a plain integer, hence the cast. Only in this mode do the peer's time
// and offset reach a clock; in the others they are just noted.
constexpr int32_t kTopsideTimeSource = static_cast<int32_t>(TimeSyncMode::Topside);
constexpr int32_t kSummaryKind = 2;  // word 0 of a summary of one subsystem's settings

}  // namespace

// Frequencies 3 and 4 have the display channel of the same number. Any other value, 0 and
// negatives included, falls back to channel 2, so the result is 2, 3 or 4.
int EmbeddedTopsideCommands::bathyDisplayChannel(int bathyFrequency) {
    if (bathyFrequency == 3) return 3;
    if (bathyFrequency == 4) return 4;
    return 2;
}

// Each case returns by itself, so only a type without a case reaches the forward at the end. A
// case that returns without forwarding keeps its message from the sonar.
void EmbeddedTopsideCommands::handle(const SonarMessage& request, const TopsideLinkContext& link,
                                     TopsideAnswer& answer) {
    const TopsideRequestBody body(request.body());
    switch (request.header.type) {
    case TimeSyncMessage: timeSync(request, answer); return;
    case TimeOffsetMessage: timeOffset(request, answer); return;
    // The reply names subsystem 0, whatever subsystem the request carried.
    case KeepAliveMessage: replyWord(answer, KeepAliveMessage, 0, body.wordOrZero()); return;
    // Applied here, then on to the sonar after what the apply sent (the door sends it first):
    // the peer's value is the last the sonar takes.
    case PulsePowerMessage:
        pulsePower(request);
        link.forwardToSonar(request);
        return;
    case PulseCalibrationMessage:
        pulseCalibration(request);
        link.forwardToSonar(request);
        return;
    case NmeaTextMessage:
        // The hook to the input bus is optional: on a link without one the text is dropped.
        if (link.postToInputBus) link.postToInputBus(request);
        return;
    // Consumed without effect or answer. The empty case is needed, since the default would pass
    // the message to the sonar.
    case VehicleConnectMessage: return;
    case SubsystemSummaryMessage: subsystemSummary(request); return;
    case BathyProcessingStateMessage: bathyParameters(request); return;
    case BathyBinningSettingsMessage: deps_.binning.setFromMessage(request.body()); return;
    case DisplayTrackStateMessage: trackState(request); return;
    case NavigationOverrideMessage: navigationOverride(request); return;
    default: break;
    }
    link.forwardToSonar(request);
}

// A get is answered with the time, a set takes the peer's time, and any other command type is
// ignored.
void EmbeddedTopsideCommands::timeSync(const SonarMessage& request, TopsideAnswer& answer) {
    if (request.header.commandType == CommandGet) {
        answerTimeQuery(answer, 0, deps_.clock, deps_.timeSync);
        return;
    }
    if (request.header.commandType != CommandSet) return;
    std::optional<TimeStamp> time = decodeTimeStamp(request.body());
    if (!time) return;
    // Noted before the mode is looked at, so the topside's time is on record even while another
    // source drives the clock.
    deps_.timeSync.noteTopsideTime(*time);
    // The topside is this program's time reference: the computer clock follows it (without
    // the privilege to set it, the program clock runs free of it).
    if (deps_.timeSync.mode() == kTopsideTimeSource) deps_.clock.setComputerClock(*time);
}

// The offset can be set but not read: a get earns a refusal notice. A set is noted in every mode,
// but it moves the program clock only where the topside is the time source; timeSync hands its
// value to the computer clock instead.
void EmbeddedTopsideCommands::timeOffset(const SonarMessage& request, TopsideAnswer& answer) {
    if (request.header.commandType == CommandGet) {
        answer.notice(TimeOffsetMessage, request.header.subsystem, NoticeRefused);
        return;
    }
    if (request.header.commandType != CommandSet) return;
    const std::optional<int32_t> offset = TopsideRequestBody(request.body()).word(0);
    if (!offset) return;
    deps_.timeSync.noteTopsideOffset(*offset);
    if (deps_.timeSync.mode() == kTopsideTimeSource) deps_.clock.slewProgramClock(*offset);
}

void EmbeddedTopsideCommands::pulsePower(const SonarMessage& request) {
    const std::optional<int> slot = sonarSlotOf(request.header.subsystem);
    // Read as unsigned so that one comparison covers both ends: a sent -1 arrives as 4294967295
    // and lies above the limit. A value turned down changes nothing here and brings no notice.
    const std::optional<uint32_t> v = TopsideRequestBody(request.body()).unsignedWord(0);
    if (request.header.commandType != CommandSet || !slot || !v || *v > static_cast<uint32_t>(kPowerLimit)) return;
    deps_.sonar.changeSlot(*slot, [&](SubsystemConfig& c) { setTransducerPower(c, *v); });
}

void EmbeddedTopsideCommands::pulseCalibration(const SonarMessage& request) {
    const std::optional<int> slot = sonarSlotOf(request.header.subsystem);
    const std::optional<int32_t> v = TopsideRequestBody(request.body()).word(0);
    // The records keep one value per channel of the sonar's twelve.
    if (request.header.commandType != CommandSet || !slot || !v || request.header.channel >= kSonarChannelCount)
        return;
    deps_.sonar.changeSlot(*slot, [&](SubsystemConfig& c) {
        // The slot was found from the subsystem number, but its record says which subsystem it
        // holds at this moment. Where the two differ, the value would land in another subsystem's
        // calibration, so the record is left as it is.
        if (c.SubSystem != request.header.subsystem) return false;
        // The channel comes from the peer and is used directly as the index; the test above keeps
        // it to 0..11.
        c.CalibrationValue[request.header.channel] = *v;
        return true;
    });
}

// Changes the trigger selection first and the slot second, then reports the refused numbers of
// both in one line.
void EmbeddedTopsideCommands::subsystemSummary(const SonarMessage& request) {
    const TopsideRequestBody b(request.body());
    // One length test covers all the reads below, which dereference their words without asking
    // again. The last field starts at 768 and takes four bytes, which gives the 772. A new field
    // further on must raise that constant too.
    if (request.header.commandType != CommandSet || !b.holds(kSummaryFieldsEnd)) return;
    if (*b.word(0) != kSummaryKind) return;
    const int32_t subsystem = *b.word(4);
    // The range is tested before the cast to a byte; otherwise 256 would wrap to subsystem 0 and
    // the summary would change the wrong slot.
    const std::optional<int> slot = subsystem >= 0 && subsystem <= 255 ? sonarSlotOf(static_cast<uint8_t>(subsystem))
                                                                         : std::nullopt;
    if (!slot) return;
    const int32_t externalTrigger = *b.word(44);
    std::vector<settings::OutsideField> outside;
    const auto summary = [&](SubsystemConfig& c) {
        // Copied inside the change, so the value a refused number falls back to is the slot's at
        // this moment and not one read earlier.
        const SubsystemConfig inForce = c;
        c.ADCDelay = *b.real(8);
        c.ADCDepth = *b.real(12);
        c.PingRate = *b.real(16);
        c.RangeOrRate = *b.word(20);
        c.SonarOn = *b.word(24);
        c.InternalCouplingDecimator = *b.word(32);
        c.ExternalCouplingDecimator = *b.word(36);
        c.ExternalCouplingDelay = *b.word(40);
        c.Trigger = externalTrigger;
        // The pulse names start at 48 and 128, the remote names at 248 and 504. One character less
        // than the field is read from each, which leaves room for an end mark.
        setFixedText(c.Pulse, b.text(48, kPulseField, kPulseField - 1));
        setFixedText(c.AlternatePulse, b.text(128, kPulseField, kPulseField - 1));
        c.DataType = *b.word(208);
        c.PulseMode = *b.word(212);
        c.DirectPath = *b.word(216);
        c.MultiPulseLimit = *b.word(220);
        c.AutoPulseLimit = *b.word(224);
        c.manualPulseOverride = *b.word(228);
        c.PingRateDivisor = *b.real(232);
        c.RetardationFactor = *b.real(236);
        c.CalibrationOffset = *b.real(240);
        c.CalibrationRegion = *b.real(244);
        setFixedText(c.RemoteFileName, b.text(248, kRemoteNameChars, kRemoteNameChars - 1));
        setFixedText(c.RemoteBaseName, b.text(504, kRemoteNameChars, kRemoteNameChars - 1));
        c.ExtendedMode = *b.word(760);
        c.AuxChannelCommand = *b.word(764);
        c.OptionTrigger = *b.word(768);
        // Runs after all fields are written, because it compares the new values in c with the
        // copy. It assigns the list and does not append to it.
        outside = holdSummary(c, inForce, *slot);
    };

    deps_.sonar.changeSelectedSubsystem([&](TriggerSelection& trigger) {
        // Held as a local number, so that a refused master does not enter the selection even for a
        // moment.
        int32_t master = *b.word(28);
        settings::holdField("TriggerMaster", master, trigger.TriggerMaster,
                            settings::FieldRange::ofKey("Trigger", "TriggerMaster"), outside);
        trigger.TriggerMaster = master;
        // The slot's Trigger keeps the peer's word as sent, while the selection takes it as a
        // flag: 1 gives 1, and 0, 2 or -1 give 0.
        trigger.ExternalTrigger = externalTrigger == 1 ? 1 : 0;
    });
    // The summary change overwrites the list, so the trigger's entry is set aside here and put
    // back in front afterwards. Without this a refused TriggerMaster would go unreported.
    const std::vector<settings::OutsideField> master = std::exchange(outside, {});
    deps_.sonar.changeSlot(*slot, summary);
    outside.insert(outside.begin(), master.begin(), master.end());
    tellOutside("the sonar summary a topside peer sent", " for subsystem " + std::to_string(subsystem), outside);
}

// On entry c already holds the peer's values and f those from before. Fields not named here, such
// as DataType and DirectPath, stay as the peer sent them.
std::vector<settings::OutsideField> EmbeddedTopsideCommands::holdSummary(SubsystemConfig& c, const SubsystemConfig& f,
                                                                        int slot) {
    using settings::FieldRange;
    using settings::holdField;
    std::vector<settings::OutsideField> out;
    const std::string section = "SBSonar" + std::to_string(slot);
    // Looks the range up in the slot's own section. It is generic because the fields are partly
    // floats and partly integers.
    const auto key = [&](std::string_view name, auto& field, auto inForce, std::string_view variant = {}) {
        holdField(name, field, inForce, FieldRange::ofKey(section, name, variant), out);
    };
    key("ADCDelay", c.ADCDelay, f.ADCDelay);
    key("ADCDepth", c.ADCDepth, f.ADCDepth);
    // Must be held before the ping rate: the row chosen below depends on the value that survives.
    // If the peer's word is refused, the kind in force decides between range and rate.
    key("RangeOrRate", c.RangeOrRate, f.RangeOrRate);
    key("PulseMode", c.PulseMode, f.PulseMode);
    key("CalibrationOffset", c.CalibrationOffset, f.CalibrationOffset);
    key("CalibrationRegion", c.CalibrationRegion, f.CalibrationRegion);
    // The rate or range as RangeOrRate says; the sub-bottom slot's key is its rate, and a
    // range of it is held as the side-scan slots' ranges are.
    const bool range = c.RangeOrRate == 1;
    // For example, slot 0 with a rate uses the row of SBSonar0, while slot 0 with a range, or slot
    // 2 with either, uses the SBSonar1 row in its "range" or "rate" variant.
    const FieldRange pingRate = slot == 0 && !range
                                    ? FieldRange::ofKey(section, "PingRate")
                                    : FieldRange::ofKey("SBSonar1", "PingRate", range ? "range" : "rate");
    holdField("PingRate", c.PingRate, f.PingRate, pingRate, out);
    // The trigger coupling's keys stand in the first side-scan slot's section; they mean the
    // same in every slot.
    for (const auto& [name, field, inForce] :
         {std::tuple{"InternalCouplingDecimator", &c.InternalCouplingDecimator, f.InternalCouplingDecimator},
          std::tuple{"ExternalCouplingDecimator", &c.ExternalCouplingDecimator, f.ExternalCouplingDecimator},
          std::tuple{"ExternalCouplingDelay", &c.ExternalCouplingDelay, f.ExternalCouplingDelay}})
        holdField(name, *field, inForce, FieldRange::ofKey("SBSonar1", name), out);
    // The inverse of "FurtherRetardation" (0.25..1) multiplies the range; the divisor is taken
    // only within 1..4 where the range is sent, and must be a number.
    holdField("RetardationFactor", c.RetardationFactor, f.RetardationFactor, FieldRange::own(1, 4), out);
    // The limits are the ends of the finite floats, so an infinity is put back to the value in
    // force while ordinary numbers pass.
    holdField("PingRateDivisor", c.PingRateDivisor, f.PingRateDivisor,
              FieldRange::own(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()), out);
    return out;
}

// The first argument of sayAbout is built from the kind alone and leaves out what stands beside
// it. Summaries for two different subsystems therefore count as one kind, though the text still
// names the subsystem.
void EmbeddedTopsideCommands::tellOutside(const char* kind, const std::string& beside,
                                          const std::vector<settings::OutsideField>& fields) {
    if (fields.empty()) return;
    refusals_.sayAbout(std::string("held: ") + kind, kind + beside + " holds " + settings::outsideFieldsText(fields));
}

void EmbeddedTopsideCommands::bathyParameters(const SonarMessage& request) {
    const std::span<const uint8_t> body = request.body();
    // This guards both the single byte read at kTvgAt and the fixed-size view at the end, which
    // requires at least that many bytes.
    if (body.size() < kBathyProcessingStateBodySize) return;
    // The remote operator's TVG of the bathymetry display goes to this program's display.
    if (deps_.display) {
        const int channel = bathyDisplayChannel(deps_.app.bathyFrequency);
        const int32_t tvg = body[kTvgAt];
        // Set only on a difference, so a peer repeating the same record does not set the display
        // each time.
        if (tvg != deps_.display->tvg(channel)) deps_.display->setTvg(channel, tvg);
    }
    // The record is taken whether or not there is a display; bytes beyond its size are left out.
    deps_.bathymetry.takeParameters(body.first<kBathyProcessingStateBodySize>());
}

void EmbeddedTopsideCommands::trackState(const SonarMessage& request) {
    const TopsideRequestBody b(request.body());
    if (!b.holds(kDisplayTrackStateBodySize)) return;
    // The source and the lock are stored even without a display; only the threshold and the
    // holdoff need one.
    deps_.general.setTrackSource(*b.word(8));
    // The remote operator tracks the bottom: this program's bottom-track controls are locked.
    deps_.general.remoteTrackLock.store(1);
    if (!deps_.display) return;
    // Held to the rows of the side-scan channels' keys; a value outside leaves each channel's.
    std::vector<settings::OutsideField> outside;
    // There is no single value in force to fall back on, as each channel has its own. A refused
    // number therefore becomes an empty optional, and the other one still goes through.
    const auto held = [&](const char* name, float value, const settings::FieldRange& range) -> std::optional<float> {
        if (range.holds(value)) return value;
        outside.push_back({name, value, std::nullopt, range.text()});
        return std::nullopt;
    };
    const std::optional<float> threshold =
        held("TrackThreshold", *b.real(0), settings::FieldRange::ofKey("DisplayProcessing0", "TrackThreshold"));
    const std::optional<float> holdoff =
        held("Holdoff", *b.real(4), settings::FieldRange::ofKey("DisplayProcessing0", "Holdoff"));
    deps_.display->setTrackState(threshold, holdoff);
    tellOutside("the bottom tracking a topside peer sent", "", outside);
}

void EmbeddedTopsideCommands::navigationOverride(const SonarMessage& request) {
    const TopsideRequestBody b(request.body());
    if (!b.holds(kNavigationOverrideBodySize)) return;
    // Bit 0 switches the altitude override and bit 1 the speed override: flags of 2 give speed 1
    // and altitude 0, and 3 gives both. The manual numbers are taken whatever the bits say.
    const uint32_t flags = *b.unsignedWord(0);
    std::vector<settings::OutsideField> outside;
    deps_.general.modify([&](GeneralSettings& g) {
        // Each number held to its key's row in "General"; one outside keeps the value in force.
        const auto take = [&](const char* name, std::atomic<float>& field, float value) {
            // The check works on a plain copy because the field is atomic. Other threads see the
            // old value or the final one, but not a refused number in between.
            float v = value;
            settings::holdField(name, v, field.load(), settings::FieldRange::ofKey("General", name), outside);
            field.store(v);
        };
        take("WaterSoundSpeed", g.WaterSoundSpeed, *b.real(4));
        g.SpeedOverride.store((flags >> 1) & 1);
        take("ManualSpeed", g.ManualSpeed, *b.real(12));
        g.AltitudeOverride.store(flags & 1);
        take("ManualBottom", g.ManualBottom, *b.real(8));
    });
    tellOutside("the navigation override a topside peer sent", "", outside);
}

}  // namespace qv::topside
