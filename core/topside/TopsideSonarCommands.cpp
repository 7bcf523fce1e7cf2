/*
 * Carries out the sonar requests of a topside peer: each one is decoded, checked against the
 * sonar's present state and then applied through SonarIF, answered from it, or forwarded to the
 * sonar. Apart from the keep-alive echo, a set that succeeds gets no reply here, while most
 * refusals send a notice. Rules that involve two frequencies are tested inside the same
 * changeSlots call that makes the change, and the pinging flags are updated only after that call
 * has accepted it.
 */
#include "core/topside/TopsideSonarCommands.h"

#include <algorithm>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/app/TopsideTraits.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/sonarif/SonarIF.h"
#include "core/topside/TopsideMessageRules.h"
#include "core/topside/TopsideState.h"

namespace qv::topside {

namespace {

// The sonar types that make a pulse-pair side-scan sonar dual (both frequencies may ping
// whatever their pulse modes); the high frequency also with the last one.
constexpr uint32_t kDualSonarTypes[] = {17, 30, 50};
constexpr uint32_t kDualHighFrequencyType = 21;

constexpr int32_t kSubBottomRangeLow = 10'000, kSideScanRangeLow = 5'000;  // mm
constexpr int32_t kAutoPulseLimitMulti = 3, kAutoPulseLimitSingle = 1;
constexpr size_t kRemoteNameAt = 4;

// Meant for slots 1 and 2 only; any other slot yields 1.
int otherSideScanSlot(int slot) { return slot == 1 ? 2 : 1; }

}  // namespace

// Must name the same types as the switch in handle: a type added only here would end in that
// switch's default branch without an answer.
bool TopsideSonarCommands::handles(uint16_t type) {
    switch (type) {
    case TimeSyncMessage: case KeepAliveMessage: case ChannelEnableMessage: case PingEnableMessage:
    case PulsePowerMessage: case PulseListMessage: case PulseTableMessage: case PulseSelectMessage:
    case AlternatePulseSelectMessage: case PingRateMessage: case RangeMessage: case PulseModeMessage:
    case DataTypeMessage: case TriggerMasterMessage: case ExternalTriggerMessage: case AdcWindowMessage:
    case RemoteRecordMessage: case ExtendedStatusRequestMessage:
        return true;
    default: return false;
    }
}

void TopsideSonarCommands::handle(const SonarMessage& request, const TopsideLinkContext& link,
                                  TopsideAnswer& answer) {
    // The request is a view of the message's header and body, not a copy, so it must not outlive
    // this call.
    const Request r{request.header, TopsideRequestBody(request.body())};
    switch (request.header.type) {
    case TimeSyncMessage: timeSync(r, answer); break;
    // The peer's counter is echoed whatever the command is, always under subsystem 0.
    case KeepAliveMessage: replyWord(answer, KeepAliveMessage, 0, r.body.wordOrZero()); break;
    case ChannelEnableMessage: channelEnable(r, link, answer); break;
    case PingEnableMessage: pingEnable(r, answer); break;
    case PulsePowerMessage: pulsePower(r, answer); break;
    case PulseListMessage:
    case PulseTableMessage: passThrough(request, link, answer); break;
    case PulseSelectMessage:
    case AlternatePulseSelectMessage: pulseSelect(r, answer); break;
    case PingRateMessage: pingRate(r, answer); break;
    case RangeMessage: range(r, answer); break;
    case PulseModeMessage: pulseMode(r, answer); break;
    case DataTypeMessage: dataType(r, answer); break;
    case TriggerMasterMessage: triggerMaster(r, answer); break;
    case ExternalTriggerMessage: externalTrigger(r, answer); break;
    case AdcWindowMessage: adcWindow(r, answer); break;
    case RemoteRecordMessage: remoteRecord(r, answer); break;
    case ExtendedStatusRequestMessage: extendedStatus(r, link); break;
    default: break;
    }
}

SubsystemConfig TopsideSonarCommands::config(int slot) const { return deps_.sonar.getSubsystemConfig(slot); }

// Tells whether both side-scan frequencies may ping under the looser dual rules. The answer can
// depend on the slot: type 21 is dual for slot 2 but not for slot 1.
bool TopsideSonarCommands::dualSonar(int slot) const {
    const std::optional<uint32_t> type = deps_.sonarType();
    // While the sonar type is unknown, the stricter rules of a pulse-pair sonar apply.
    if (!type) return false;
    if (std::find(std::begin(kDualSonarTypes), std::end(kDualSonarTypes), *type) != std::end(kDualSonarTypes))
        return true;
    return slot == 2 && *type == kDualHighFrequencyType;
}

// Slots 1 to 3 map to frequencies 0 to 2. Slot 0 has no such flag and must not be passed.
void TopsideSonarCommands::setPingFlag(int slot, bool on) {
    deps_.sonar.transmitState().setPinging(TransmitState::frequencyBit(slot - 1), on);
}

void TopsideSonarCommands::timeSync(const Request& r, TopsideAnswer& answer) {
    if (!r.query()) {
        answer.notice(TimeSyncMessage, r.header.subsystem, NoticeRefused);
        return;
    }
    answerTimeQuery(answer, 0, deps_.clock, deps_.timeSync);
}

void TopsideSonarCommands::channelEnable(const Request& r, const TopsideLinkContext& link, TopsideAnswer& answer) {
    // The state pointer must be set for this request; it is used without a test.
    TopsideState& state = *link.state;
    const uint8_t s = r.header.subsystem, c = r.header.channel;
    if (r.query()) {
        replyWord(answer, ChannelEnableMessage, s, state.channelState(s, c), c);
    } else if (r.set()) {
        // The channel state changed here is what TopsideDataProcessor looks at before it copies
        // data to a link. A missing word counts as 0 and releases the channel.
        if (r.body.word(0).value_or(0) != 0) state.requestChannel(s, c);
        else state.releaseChannel(s, c);
    }
}

void TopsideSonarCommands::pingEnable(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    const std::optional<int> slot = sonarSlotOf(sub);
    if (r.query()) {
        // A query for a subsystem without a sonar slot gets no answer here, unlike in pulsePower
        // or dataType, which send a notice.
        if (slot) replyWord(answer, PingEnableMessage, sub, config(*slot).SonarOn);
        return;
    }
    if (!r.set()) return;
    const bool on = r.body.word(0).value_or(0) != 0;
    // Switching on stops playback first, whatever follows.
    if (on) stopPlayback(deps_.storage);
    if (!slot) return;
    if (*slot == 0) {
        // The sub-bottom depends on no other frequency and has no pinging flag, so its record is
        // the only thing to change.
        deps_.sonar.changeSlot(0, [&](SubsystemConfig& c) { c.SonarOn = on ? 1 : 0; });
    } else if (*slot == 3) {
        const bool threeFrequency = deps_.app.traits().threeFrequency;
        // The third frequency pings only while one of the two side-scan frequencies is off;
        // checked in the same step as the change.
        const uint32_t changed = deps_.sonar.changeSlots([&](SonarIF::SlotRecords& r) -> uint32_t {
            if (!threeFrequency || (r[1].SonarOn != 0 && r[2].SonarOn != 0)) return 0;
            r[3].SonarOn = on ? 1 : 0;
            return SonarIF::slotBit(3);
        });
        // A result of 0 means that the step above altered no slot, which here stands for a
        // refusal.
        if (changed == 0) {
            answer.notice(PingEnableMessage, sub, NoticeRefused);
            return;
        }
        setPingFlag(3, on);
    } else {
        pingEnableSideScan(*slot, on, sub, answer);
    }
}

// Switches slot 1 or 2 under the rules for the pair. The step returns the bits of the slots it
// altered, which tells the code after it whose pinging flags must follow.
void TopsideSonarCommands::pingEnableSideScan(int slot, bool on, uint8_t sub, TopsideAnswer& answer) {
    const int otherSlot = otherSideScanSlot(slot);
    const bool threeFrequency = deps_.app.traits().threeFrequency;
    const bool dual = dualSonar(slot);
    // The checks read the other frequencies in the same step as the change, so a page
    // switching the other frequency meanwhile is never undone nor missed.
    bool refused = false;
    const uint32_t changed = deps_.sonar.changeSlots([&](SonarIF::SlotRecords& r) -> uint32_t {
        SubsystemConfig& own = r[static_cast<size_t>(slot)];
        SubsystemConfig& other = r[static_cast<size_t>(otherSlot)];
        // On a three-frequency model only two may ping together: a request for slot 1 is refused
        // while slots 2 and 3 are both on.
        if (threeFrequency && other.SonarOn != 0 && r[3].SonarOn != 0) {
            refused = true;
            return 0;
        }
        // Switching off is settled before the pulse mode rules, which matter only when a frequency
        // starts.
        if (!on) {
            own.SonarOn = 0;
            return SonarIF::slotBit(slot);
        }
        if (!dual) {
            // A pulse-pair sonar pings one frequency in multi-pulse mode at a time.
            if (other.SonarOn == 1 && other.PulseMode == 1) {
                refused = true;
                return 0;
            }
            own.SonarOn = 1;
            // The rule is not symmetric. If the other frequency already pings in multi-pulse mode,
            // the request is refused above; if it pings in single-pulse mode and this one is
            // multi-pulse, the other is switched off to make way.
            if (other.SonarOn == 1 && own.PulseMode == 1) {
                other.SonarOn = 0;
                return SonarIF::slotBit(slot) | SonarIF::slotBit(otherSlot);
            }
            return SonarIF::slotBit(slot);
        }
        const bool ownMulti = own.PulseMode == 1, otherMulti = other.PulseMode == 1;
        // Mixed means that one frequency is in mode 1 and the other in mode 0. On a dual sonar
        // this blocks the start only while the other frequency is on; with the other one off, any
        // mode may start.
        const bool mixed = (ownMulti && other.PulseMode == 0) || (otherMulti && own.PulseMode == 0);
        if (other.SonarOn != 0 && mixed) {
            refused = true;
            return 0;
        }
        own.SonarOn = 1;
        return SonarIF::slotBit(slot);
    });
    if (refused) {
        answer.notice(PingEnableMessage, sub, NoticeRefused);
        return;
    }
    setPingFlag(slot, on);
    // The other frequency's flag is cleared only when its bit is in the result, that is when the
    // step switched it off.
    if ((changed & SonarIF::slotBit(otherSlot)) != 0) setPingFlag(otherSlot, false);
}

void TopsideSonarCommands::pulsePower(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    const std::optional<int> slot = sonarSlotOf(sub);
    if (r.query()) {
        // The reply is taken from the first transducer alone and travels in tenths: 75.5 percent
        // is sent as 755.
        if (slot) replyWord(answer, PulsePowerMessage, sub, scaledInt(config(*slot).PulsePower[0], 10));
        else answer.notice(PulsePowerMessage, sub, NoticeRefused);
        return;
    }
    if (!r.set()) return;
    // A body too short for the word becomes 1001, one above the limit, so the next test refuses
    // it. Reading the word as unsigned also turns a negative value into a large one that is
    // refused.
    const uint32_t v = r.body.unsignedWord(0).value_or(kPowerLimit + 1);
    if (v > kPowerLimit || !slot) {
        answer.notice(PulsePowerMessage, sub, NoticeRefused);
        return;
    }
    const float percent = static_cast<float>(v) / 10.0f;
    // Only side-scan slots heed this trait. Without it, 999 sets them to 0 percent and 1000 to 100
    // percent, whereas the sub-bottom takes 755 as 75.5 percent on each model.
    const bool asRequested = topsideTraits(deps_.app.systemType.load()).pulsePowerAsRequested;
    deps_.sonar.changeSlot(*slot, [&](SubsystemConfig& c) {
        if (*slot == 0) {
            setTransducerPower(c, v);
        } else if (asRequested) {
            c.PulsePower[0] = c.PulsePower[1] = percent;
        } else {
            // These side-scan transmitters are either off or at full power.
            c.PulsePower[0] = c.PulsePower[1] = v >= static_cast<uint32_t>(kPowerLimit) ? 100.0f : 0.0f;
        }
    });
}

void TopsideSonarCommands::passThrough(const SonarMessage& request, const TopsideLinkContext& link,
                                       TopsideAnswer& answer) {
    // Neither command is answered or applied here, so anything that is accepted must reach the
    // sonar to have an effect.
    const uint8_t command = request.header.commandType;
    if (command != CommandGet && command != CommandSet) return;
    if (request.header.subsystem != SubsystemSubBottom) {
        answer.notice(request.header.type, request.header.subsystem, NoticeRefused);
        return;
    }
    // Its session byte is this link's: the sonar's answer comes back here.
    link.forwardToSonar(request);
}

void TopsideSonarCommands::pulseSelect(const Request& r, TopsideAnswer& answer) {
    const uint16_t type = r.header.type;
    const uint8_t sub = r.header.subsystem;
    if (!r.query() && !r.set()) return;
    if (sub != SubsystemSubBottom) {
        answer.notice(type, sub, NoticeRefused);
        return;
    }
    if (r.query()) {
        const SubsystemConfig c = config(0);
        // Both pulse select types share this handler; the message type alone decides which of the
        // two names is read or written.
        const auto& field = type == PulseSelectMessage ? c.Pulse : c.AlternatePulse;
        uint8_t body[kPulseField];
        // The buffer starts uninitialised. putText fills all of it, with zeros after the name,
        // before it is sent.
        putText(body, 0, fixedText(field), kPulseField);
        answer.reply(type, sub, body);
        return;
    }
    // One character less than the field is kept, which leaves room for the NUL. A name that fills
    // the field without a NUL is cut, not refused.
    const auto pulse = r.body.text(0, kPulseField, kPulseField - 1);
    deps_.sonar.changeSlot(0, [&](SubsystemConfig& c) {
        setFixedText(type == PulseSelectMessage ? c.Pulse : c.AlternatePulse, pulse);
    });
}

void TopsideSonarCommands::pingRate(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    if (!r.query() && !r.set()) return;
    const std::optional<int> slot = sonarSlotOf(sub);
    // While the multi-ping control sets the sub-bottom rate, a peer neither reads nor sets it.
    if (!slot || (*slot == 0 && deps_.multiping.algorithm() != 0)) {
        answer.notice(PingRateMessage, sub, NoticeRefused);
        return;
    }
    if (r.query()) {
        answerPingRate(answer, sub, config(*slot));
        return;
    }
    // A missing word becomes 0, which lies below the lowest rate and is refused. The accepted
    // values run from 100 to 100000, or 0.1 to 100 Hz.
    const int32_t v = r.body.word(0).value_or(0);
    if (v < kRateLow || v > kRateHigh) {
        answer.notice(PingRateMessage, sub, NoticeRefused);
        return;
    }
    // A rate set also takes the slot out of range mode, so range queries are refused from then on.
    deps_.sonar.changeSlot(*slot, [&](SubsystemConfig& c) { setRateOrRange(c, false, v); });
}

void TopsideSonarCommands::range(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    if (!r.query() && !r.set()) return;
    const std::optional<int> slot = sonarSlotOf(sub);
    if (!slot) {
        answer.notice(RangeMessage, sub, NoticeRefused);
        return;
    }
    // Unlike a rate query, a range query is answered even while the multi-ping control is active;
    // only a set is held back by it.
    if (r.query()) {
        answerRange(answer, sub, config(*slot));
        return;
    }
    const int32_t v = r.body.word(0).value_or(0);
    // The lower limit depends on the slot: 5000 mm is accepted for a side-scan slot, but the
    // sub-bottom needs at least 10000 mm.
    const bool allowed = *slot == 0 ? v >= kSubBottomRangeLow && v <= kRangeHigh && deps_.multiping.algorithm() == 0
                                    : v >= kSideScanRangeLow && v <= kRangeHigh;
    if (!allowed) {
        answer.notice(RangeMessage, sub, NoticeRefused);
        return;
    }
    deps_.sonar.changeSlot(*slot, [&](SubsystemConfig& c) { setRateOrRange(c, true, v); });
}

// Sets single (0) or multi-pulse (1) mode. Slot 3 and unknown subsystems are passed over in
// silence, both for a query and for a set with a valid value.
void TopsideSonarCommands::pulseMode(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    const std::optional<int> slot = sonarSlotOf(sub);
    const bool known = slot && *slot <= 2;  // the sub-bottom and the two side-scan frequencies
    if (r.query()) {
        if (known) replyWord(answer, PulseModeMessage, sub, config(*slot).PulseMode);
        return;
    }
    if (!r.set()) return;
    // The default is -1 and not 0, because 0 is a valid mode and a missing word must not select
    // it.
    const int32_t v = r.body.word(0).value_or(-1);
    if (v != 0 && v != 1) {
        answer.notice(PulseModeMessage, sub, NoticeRefused, r.header.channel);
        return;
    }
    if (!known) return;
    // The sub-bottom is not paired with another frequency, so no conflict is checked. While the
    // algorithm is not 0, pingRate and adcWindow refuse the sub-bottom, and so does a range set.
    if (*slot == 0) {
        // Multi-pulse hands the sub-bottom rate to the multi-ping control; single pulse takes
        // it back and opens the acquisition window again.
        deps_.multiping.setAlgorithm(v);
        deps_.sonar.changeSlot(0, [&](SubsystemConfig& c) {
            c.PulseMode = v;
            if (v == 0) c.ADCDelay = c.ADCDepth = 0;
        });
        return;
    }
    const int otherSlot = otherSideScanSlot(*slot);
    // Slot 1 is asked about whichever slot is being set, so type 21 does not count as dual here. A
    // model trait can also bring in the dual rules.
    const bool dual = dualSonar(1) || topsideTraits(deps_.app.systemType.load()).dualSideScanPulseMode;
    // The checks read the other frequency in the same step as the change.
    bool refused = false;
    deps_.sonar.changeSlots([&](SonarIF::SlotRecords& r) -> uint32_t {
        SubsystemConfig& own = r[static_cast<size_t>(*slot)];
        SubsystemConfig& other = r[static_cast<size_t>(otherSlot)];
        if (!dual) {
            // Without a dual sonar only one frequency may hold multi-pulse mode, whether it pings
            // or not. Going back to 0 passes at any time.
            if (other.PulseMode != 0 && v != 0) {
                refused = true;
                return 0;
            }
            own.PulseMode = v;
            if (v != 1) {
                own.AutoPulseLimit = kAutoPulseLimitSingle;
                return SonarIF::slotBit(*slot);
            }
            own.AutoPulseLimit = kAutoPulseLimitMulti;
            // If both were pinging, the frequency just put in multi-pulse mode stays on and the
            // other one is switched off in its record.
            if (other.SonarOn == 1 && own.SonarOn == 1) {
                other.SonarOn = 0;
                return SonarIF::slotBit(*slot) | SonarIF::slotBit(otherSlot);
            }
            return SonarIF::slotBit(*slot);
        }
        // With v = 1 and the other frequency in mode 0, the comparison gives true != false, which
        // is mixed.
        const bool mixed = (v == 1) != (other.PulseMode == 1);
        // Differing modes matter only while both frequencies ping. If one is off, the mode is
        // accepted, and pingEnableSideScan checks the pair again when that frequency is switched
        // on.
        if (own.SonarOn != 0 && other.SonarOn != 0 && mixed) {
            refused = true;
            return 0;
        }
        own.PulseMode = v;
        own.AutoPulseLimit = v == 1 ? kAutoPulseLimitMulti : kAutoPulseLimitSingle;
        return SonarIF::slotBit(*slot);
    });
    if (refused) {
        answer.notice(PulseModeMessage, sub, NoticeRefused);
        return;
    }
}

void TopsideSonarCommands::dataType(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    const std::optional<int> slot = sonarSlotOf(sub);
    if (r.query()) {
        if (slot) replyWord(answer, DataTypeMessage, sub, config(*slot).DataType);
        else answer.notice(DataTypeMessage, sub, NoticeRefused);
        return;
    }
    if (!r.set()) return;
    // Since 0 is a valid data type, a missing word becomes -1 and is refused. Slot 3 is accepted
    // here, unlike in pulseMode.
    const int32_t v = r.body.word(0).value_or(-1);
    if (!slot || v < 0 || v > 3) {
        answer.notice(DataTypeMessage, sub, NoticeRefused);
        return;
    }
    deps_.sonar.changeSlot(*slot, [&](SubsystemConfig& c) { c.DataType = v; });
}

void TopsideSonarCommands::triggerMaster(const Request& r, TopsideAnswer& answer) {
    if (r.query()) {
        replyWord(answer, TriggerMasterMessage, 0, deps_.sonar.getSelectedSubsystem().TriggerMaster);
        return;
    }
    if (!r.set()) return;
    // The value is a subsystem number and not a slot. A missing word must become -1, because 0
    // would select the sub-bottom.
    const int32_t v = r.body.word(0).value_or(-1);
    if (v != SubsystemSubBottom && v != SubsystemSideScan0 && v != SubsystemSideScan1 && v != SubsystemSideScan2) {
        answer.notice(TriggerMasterMessage, 0, NoticeRefused);
        return;
    }
    deps_.sonar.changeSelectedSubsystem([v](TriggerSelection& t) { t.TriggerMaster = v; });
}

void TopsideSonarCommands::externalTrigger(const Request& r, TopsideAnswer& answer) {
    if (r.query()) {
        replyWord(answer, ExternalTriggerMessage, 0, deps_.sonar.getSelectedSubsystem().ExternalTrigger);
        return;
    }
    if (!r.set()) return;
    // A missing word becomes -1 and is refused; a default of 0 would switch the trigger off.
    const int32_t v = r.body.word(0).value_or(-1);
    if (v != 0 && v != 1) {
        answer.notice(ExternalTriggerMessage, 0, NoticeRefused);
        return;
    }
    // The peer sets the whole word: external trigger on or off, automatic triggering off.
    deps_.sonar.changeSelectedSubsystem([v](TriggerSelection& t) {
        t.ExternalTrigger = static_cast<uint8_t>(v);
        t.AutoTriggering = 0;
        t.spare[0] = t.spare[1] = 0;
    });
}

void TopsideSonarCommands::adcWindow(const Request& r, TopsideAnswer& answer) {
    const uint8_t sub = r.header.subsystem;
    if (!r.query() && !r.set()) return;
    // While the multi-ping control sets the window, a peer neither reads nor sets it.
    if (sub != SubsystemSubBottom || deps_.multiping.algorithm() != 0) {
        answer.notice(AdcWindowMessage, sub, NoticeRefused);
        return;
    }
    if (r.query()) {
        const SubsystemConfig c = config(0);
        // The window is stored as floats but travels as two unsigned words, the delay first and
        // the depth after it.
        replyWords(answer, AdcWindowMessage, sub, {saturatingInt<uint32_t>(c.ADCDelay), saturatingInt<uint32_t>(c.ADCDepth)});
        return;
    }
    const std::optional<uint32_t> delay = r.body.unsignedWord(0), depth = r.body.unsignedWord(4);
    // Both words must be present and in range before either is stored: a body of 7 bytes lacks the
    // depth and is refused. The limit itself, 10000, is accepted and 10001 is not.
    if (!delay || !depth || *delay > kAdcWindowLimit || *depth > kAdcWindowLimit) {
        answer.notice(AdcWindowMessage, sub, NoticeRefused);
        return;
    }
    // Delay and depth are written in one change, so the window is not stored half updated.
    deps_.sonar.changeSlot(0, [&](SubsystemConfig& c) {
        c.ADCDelay = static_cast<float>(*delay);
        c.ADCDepth = static_cast<float>(*depth);
    });
}

// Reads or sets the extended mode word and the remote file name, both kept in the record of slot 0
// whatever subsystem the request names.
void TopsideSonarCommands::remoteRecord(const Request& r, TopsideAnswer& answer) {
    if (r.query()) {
        const SubsystemConfig c = config(0);
        uint8_t body[kRecordControlReplyBodySize];
        bytes::putLe<int32_t>(body, 0, c.ExtendedMode);
        putText(body, kRemoteNameAt, fixedText(c.RemoteFileName), kRemoteNameChars);
        answer.reply(RemoteRecordMessage, 0, body);
        return;
    }
    if (!r.set()) return;
    // Any nonzero word is stored as 1, so a peer that sends 7 reads back 1.
    const int32_t extended = r.body.word(0).value_or(0) != 0 ? 1 : 0;
    const std::string name = r.body.text(kRemoteNameAt, kRemoteNameChars, kRemoteNameChars - 1);
    // Both fields are written on every set. A body without a name therefore clears the stored one,
    // and a missing word turns the extended mode off.
    deps_.sonar.changeSlot(0, [&](SubsystemConfig& c) {
        c.ExtendedMode = extended;
        setFixedText(c.RemoteFileName, name);
    });
}

// Sends no answer itself. Anything but a query is ignored, and so is a query on a link without a
// sonar.
void TopsideSonarCommands::extendedStatus(const Request& r, const TopsideLinkContext& link) {
    if (!r.query() || !link.sonar) return;
    // A query of our own for the sonar, with this link's session: its reply comes back here.
    SonarMessageHeader h;
    // The initialisation must come first, because the fields set below would otherwise be
    // overwritten.
    initMessageHeader(&h);
    // TopsideControlProcessor picks the link from the session byte of the reply, so a wrong value
    // here would send the status to another peer.
    h.session = r.header.session;
    h.type = ExtendedStatusMessage;
    h.commandType = CommandGet;
    h.sequence = r.header.sequence;
    SonarMessagePtr query = makeMessage(h, {});
    // If no message could be made, nothing is forwarded and the peer gets no notice.
    if (query) link.forwardToSonar(*query);
}

}  // namespace qv::topside
