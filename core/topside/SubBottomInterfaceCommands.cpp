/*
 * Serves a peer that works the sub-bottom sonar through slot 0. handle refuses other subsystems
 * and then sorts by type: a get goes to query, which answers from a copy of the slot, and a set
 * goes to set, which checks the value and then changes the slot in one step. Of the remaining
 * types, some are swallowed and the others are passed on to the sonar.
 */
#include "core/topside/SubBottomInterfaceCommands.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/sonarif/SonarIF.h"
#include "core/topside/TopsideMessageRules.h"

namespace qv::topside {

namespace {

constexpr int32_t kRangeLow = 10'000;  // mm

// These types get no answer, change nothing and are not passed on. handle looks here only after
// its switch, so a type that gains a case there is no longer silent.
constexpr uint16_t kSilent[] = {TimeOffsetMessage, SonarHealthMessage, SampleCountMessage, ChannelEnableMessage,
                                TriggerModeMessage, CouplingMessage, ConfigurationStartMessage, AdcGainMessage,
                                AgcMessage, AdcRateMessage, SystemInfoMessage, ExtendedModeMessage,
                                ChannelStartMessage, ExtendedStatusMessage, SonarIdentityMessage, DataTypeMessage,
                                ResponderConfigMessage, SystemTableMessage};

}  // namespace

bool SubBottomInterfaceCommands::takenInSilence(uint16_t type) {
    return std::find(std::begin(kSilent), std::end(kSilent), type) != std::end(kSilent);
}

void SubBottomInterfaceCommands::handle(const SonarMessage& request, const TopsideLinkContext& link,
                                        TopsideAnswer& answer) {
    const SonarMessageHeader& h = request.header;
    // Tested before the type, so even a keep-alive for another subsystem is refused and not
    // answered.
    if (h.subsystem != SubsystemSubBottom) {
        answer.notice(h.type, h.subsystem, NoticeRefused);
        return;
    }
    switch (h.type) {
    case KeepAliveMessage:
        replyWord(answer, KeepAliveMessage, h.subsystem, TopsideRequestBody(request.body()).wordOrZero());
        return;
    case TimeSyncMessage: case DirectPathMessage: case PingEnableMessage: case PulsePowerMessage:
    case PulseSelectMessage: case AlternatePulseSelectMessage: case PingRateMessage: case RangeMessage:
    case PulseModeMessage: case ArrayChoicesMessage: case AdcWindowMessage:
        // A command type that is neither get nor set ends here without a notice.
        if (h.commandType == CommandGet) query(request, answer);
        else if (h.commandType == CommandSet) set(request, answer);
        return;
    default: break;
    }
    if (takenInSilence(h.type)) return;
    link.forwardToSonar(request);
}

void SubBottomInterfaceCommands::query(const SonarMessage& request, TopsideAnswer& answer) {
    const uint16_t type = request.header.type;
    const uint8_t sub = request.header.subsystem;
    // One copy serves the whole query, so an answer made of several fields does not mix two states
    // of the slot.
    const SubsystemConfig c = deps_.sonar.getSubsystemConfig(0);
    switch (type) {
    case TimeSyncMessage: answerTimeQuery(answer, sub, deps_.clock, deps_.timeSync); break;
    case DirectPathMessage: replyWord(answer, type, sub, c.DirectPath); break;
    case PingEnableMessage: replyWord(answer, type, sub, c.SonarOn); break;
    // Only the first entry of the slot's powers is reported.
    case PulsePowerMessage: replyWord(answer, type, sub, scaledInt(c.PulsePower[0], 10)); break;
    case PulseSelectMessage:
    case AlternatePulseSelectMessage: {
        // The reply has the full width of the field, however short the pulse name is.
        uint8_t body[kPulseField];
        putText(body, 0, fixedText(type == PulseSelectMessage ? c.Pulse : c.AlternatePulse), kPulseField);
        answer.reply(type, sub, body);
        break;
    }
    case PingRateMessage: answerPingRate(answer, sub, c); break;
    case RangeMessage: answerRange(answer, sub, c); break;
    case PulseModeMessage: replyWord(answer, type, sub, c.PulseMode); break;
    case ArrayChoicesMessage: {
        std::array<ArrayChoice, kArrayChoiceMaxEntries> choices{};
        // The count serves as loop bound and index, so it is clamped to the array: a negative
        // count gives an empty body.
        const int n = std::clamp(deps_.sonar.getArrayChoices(choices), 0, static_cast<int>(kArrayChoiceMaxEntries));
        std::vector<uint8_t> body;
        for (int i = 0; i < n; ++i) body.insert(body.end(), choices[static_cast<size_t>(i)].begin(),
                                                choices[static_cast<size_t>(i)].end());
        answer.reply(type, sub, body);
        break;
    }
    case AdcWindowMessage:
        // While a multi-ping algorithm is chosen, the ADC window is closed to the peer, for
        // reading here and for writing in set.
        if (deps_.multiping.algorithm() != 0) answer.notice(type, sub, NoticeRefused);
        else replyWords(answer, type, sub, {saturatingInt<uint32_t>(c.ADCDelay), saturatingInt<uint32_t>(c.ADCDepth)});
        break;
    default: break;
    }
}

// Sends the notice itself, so a caller that gets nothing back just returns.
std::optional<int32_t> SubBottomInterfaceCommands::setValue(const SonarMessage& request, TopsideAnswer& answer) const {
    const std::optional<int32_t> v = TopsideRequestBody(request.body()).word(0);
    if (!v) answer.notice(request.header.type, request.header.subsystem, NoticeBodyTooShort);
    return v;
}

// Every refusal returns before changeSlot, so the slot is never half changed and change holds a
// function whenever the end is reached; calling an empty one would throw. A new case must either
// fill it or return. A set that succeeds adds nothing to the answer.
void SubBottomInterfaceCommands::set(const SonarMessage& request, TopsideAnswer& answer) {
    const uint16_t type = request.header.type;
    const uint8_t sub = request.header.subsystem;
    const TopsideRequestBody body(request.body());
    // What the request changes of the sub-bottom slot, made in one step once it is checked.
    std::function<void(SubsystemConfig&)> change;
    switch (type) {
    case TimeSyncMessage: answer.notice(type, sub, NoticeRefused); return;
    // The choices can only be read; a set of them is ignored without a notice, unlike a set of the
    // time.
    case ArrayChoicesMessage: return;
    case PulseSelectMessage:
    case AlternatePulseSelectMessage: {
        // One byte is enough, since a name may be shorter than its field.
        if (body.size() == 0) {
            answer.notice(type, sub, NoticeBodyTooShort);
            return;
        }
        change = [type, pulse = body.text(0, kPulseField, kPulseField - 1)](SubsystemConfig& c) {
            setFixedText(type == PulseSelectMessage ? c.Pulse : c.AlternatePulse, pulse);
        };
        break;
    }
    case AdcWindowMessage: {
        if (deps_.multiping.algorithm() != 0) {
            answer.notice(type, sub, NoticeRefused);
            return;
        }
        // Both words must be there: a body of four bytes holds a delay but no depth, and is turned
        // down whole.
        const std::optional<uint32_t> delay = body.unsignedWord(0), depth = body.unsignedWord(4);
        if (!delay || !depth) {
            answer.notice(type, sub, NoticeBodyTooShort);
            return;
        }
        if (*delay > kAdcWindowLimit || *depth > kAdcWindowLimit) {
            answer.notice(type, sub, NoticeRefused);
            return;
        }
        change = [delay = static_cast<float>(*delay), depth = static_cast<float>(*depth)](SubsystemConfig& c) {
            c.ADCDelay = delay;
            c.ADCDepth = depth;
        };
        break;
    }
    default: {
        const std::optional<int32_t> v = setValue(request, answer);
        if (!v) return;
        switch (type) {
        case DirectPathMessage: change = [v = *v](SubsystemConfig& c) { c.DirectPath = v; }; break;
        case PingEnableMessage:
            // Switching pings on stops playback before the slot changes; switching them off leaves
            // playback alone. Any nonzero word counts as on, so 5 is stored as 1.
            if (*v != 0) stopPlayback(deps_.storage);
            change = [on = *v != 0 ? 1 : 0](SubsystemConfig& c) { c.SonarOn = on; };
            break;
        case PulsePowerMessage: {
            // The cast turns a negative power into a huge one, so a single comparison refuses both
            // -1 and values above the limit.
            if (static_cast<uint32_t>(*v) > static_cast<uint32_t>(kPowerLimit)) {
                answer.notice(type, sub, NoticeRefused);
                return;
            }
            change = [v = static_cast<uint32_t>(*v)](SubsystemConfig& c) { setTransducerPower(c, v); };
            break;
        }
        case PingRateMessage:
            if (*v < kRateLow || *v > kRateHigh) {
                answer.notice(type, sub, NoticeRefused);
                return;
            }
            change = [v = *v](SubsystemConfig& c) { setRateOrRange(c, false, v); };
            break;
        case RangeMessage:
            // Both ends are allowed: 10000 passes and 9999 is refused.
            if (*v < kRangeLow || *v > kRangeHigh) {
                answer.notice(type, sub, NoticeRefused);
                return;
            }
            // The flag tells a range (true) from a rate (false); both go through the same setter.
            change = [v = *v](SubsystemConfig& c) { setRateOrRange(c, true, v); };
            break;
        case PulseModeMessage:
            change = [v = *v](SubsystemConfig& c) {
                c.PulseMode = v;
                // Mode 0 also clears the ADC window, so a delay and depth set earlier do not stay
                // in force; other modes leave them.
                if (v == 0) c.ADCDelay = c.ADCDepth = 0;
            };
            break;
        default: return;
        }
        break;
    }
    }
    deps_.sonar.changeSlot(0, change);
}

}  // namespace qv::topside
