/*
 * Observes bus messages and queues copies of them for the topside links. Replies and notices are
 * routed by their session byte, while data is routed by the channels a link has requested. On
 * models with bathymetry outputs a data message first passes through the output mode stage, which
 * may queue copies of its own, change the subsystem number used from then on, or drop the message.
 * Embedded models take a shorter path that serves link 0 alone.
 */
#include "core/topside/TopsideProcessors.h"

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/topside/TopsideDataShaping.h"
#include "core/topside/TopsideLinks.h"

namespace qv::topside {

namespace {

constexpr size_t kGridKindOffset = 69;  // a bathymetry body's byte: 0 marks a side not worth sending

bool handledSource(int32_t source) {
    switch (source) {
    case MessageSourceSonarData:
    case MessageSourceSensor:
    case MessageSourcePlayback:
    case MessageSourceDisplay:
    case MessageSourceBathyEngine:
    case MessageSourceBathyEnginePlayback: return true;
    default: return false;
    }
}

// Types that reach a peer only through the output modes, never through its requests.
bool neverRequested(uint16_t type) {
    return type == ArrayInfoMessage || type == ArrayCalibrationMessage || type == BathyResetMessage ||
           type == 1065 || (type >= BathymetryMessage && type <= SensorMessage3005) ||
           (type >= EngineStatusMessage && type <= EngineCheckStatusMessage);
}

}  // namespace

TopsideControlProcessor::TopsideControlProcessor(TopsideLinks& links) : links_(links) {}

void TopsideControlProcessor::process(const SonarMessage* message, int32_t, int32_t) {
    if (!message) return;
    const uint8_t command = message->header.commandType;
    // Sets and queries are requests, not answers, so they are not copied to any link.
    if (command == CommandSet || command == CommandGet) return;
    // A copy that cannot be had is a reply lost to the peer: postTopsideControl counts it.
    auto copyTo = [&](int link) { links_.postTopsideControl(link, copyMessage(*message)); };
    if (links_.subBottomInterface()) copyTo(1);
    if (links_.traits().links == TopsideLinkSet::Embedded) {
        copyTo(0);
        return;
    }
    // Session 0 goes to each link, and session n to link n - 1: session 2 reaches only link 1 in
    // this loop. A session above the number of links matches none.
    const uint8_t session = message->header.session;
    for (int link = 0; link < kTopsideLinkCount; ++link)
        if (session == 0 || session == link + 1) copyTo(link);
}

void TopsideControlProcessor::stop() { links_.requestStop(); }

TopsideDataProcessor::TopsideDataProcessor(TopsideLinks& links) : links_(links) {}

void TopsideDataProcessor::stop() { links_.requestStop(); }

// The subsystem is passed separately because it may differ from the one in the message; only the
// copy is changed. Without a copy nothing is queued.
void TopsideDataProcessor::copyTo(int link, const SonarMessage& message, uint8_t subsystem) {
    SonarMessagePtr copy = copyMessage(message);
    if (!copy) return;
    copy->header.subsystem = subsystem;
    links_.postTopsideData(link, std::move(copy));
}

void TopsideDataProcessor::copyToSituation(const SonarMessage& message) {
    if (SonarMessagePtr copy = copyMessage(message)) links_.postSituationData(std::move(copy));
}

void TopsideDataProcessor::process(const SonarMessage* message, int32_t source, int32_t) {
    if (!message || !handledSource(source)) return;
    if (links_.traits().links == TopsideLinkSet::Embedded) {
        embedded(*message);
        return;
    }
    uint8_t subsystem = message->header.subsystem;
    // This stage must run before the request check, because it can rewrite the subsystem. Both the
    // channel lookup and the queued copies below use the rewritten number.
    if (links_.traits().bathymetryOutputs && !bathymetric(*message, source, subsystem)) return;
    const uint16_t type = message->header.type;
    // Tested only after the output mode stage, which is where these types are sent on the
    // bathymetric models.
    if (neverRequested(type)) return;
    const uint8_t channel = message->header.channel;
    for (int link = 0; link < kTopsideLinkCount; ++link) {
        // With the sub-bottom interface in use, link 1 gets every message that comes this far,
        // requested or not.
        if (links_.state(link).channelState(subsystem, channel) != 0 || (link == 1 && links_.subBottomInterface()))
            copyTo(link, *message, subsystem);
    }
}

void TopsideDataProcessor::embedded(const SonarMessage& message) {
    if (message.header.type != SonarDataMessage) {
        const auto body = message.body();
        // The size test guards the read of byte 69: a body of 69 bytes or fewer has no such byte
        // and is sent as it is.
        if (message.header.type == BathymetryMessage && body.size() > kGridKindOffset && body[kGridKindOffset] == 0)
            return;
        copyTo(0, message, message.header.subsystem);
        return;
    }
    // Element data, other sample formats and counts the body does not hold are dropped.
    if (SonarMessagePtr packed = repackSonarData(message)) links_.postTopsideData(0, std::move(packed));
}

bool TopsideDataProcessor::bathymetric(const SonarMessage& message, int32_t source, uint8_t& subsystem) {
    const TopsideLinksDeps& deps = links_.deps();
    const uint16_t type = message.header.type;
    if (type == SonarDataMessage) {
        const int32_t mode = deps.general.MotionTolerantProcessing.load();
        const uint8_t motionTolerant = deps.motionTolerant ? deps.motionTolerant->motionTolerantSubsystem() : 0;
        const uint8_t replaced = deps.motionTolerant ? deps.motionTolerant->replacedSideScanSubsystem() : 0;
        const bool motionTolerantData = subsystem >= SubsystemBathyChannel0 && subsystem <= SubsystemBathyChannel2;
        // Mode 0 withholds these subsystems altogether. Returning false also skips the output
        // modes and the request check.
        if (mode == 0 && motionTolerantData) return false;
        if (mode == 2) {
            // The order of these two tests matters. Data of the replaced subsystem is dropped
            // first, then the motion-tolerant data takes over its number; the other way round, the
            // renamed data would be dropped as well.
            if (subsystem == replaced) return false;
            if (subsystem == motionTolerant) subsystem = replaced;  // in the copies only
        }
    }
    const int32_t outputMode = deps.app.topsideOutputMode.load();
    // An output mode outside 1 to 9 adds no stream, but the message can still go to links that
    // requested it.
    if (outputMode < 1 || outputMode > 9) return true;
    const BathyOutputState state = deps.bathymetry ? deps.bathymetry->outputState() : BathyOutputState{};
    // Results of a replay are not sent while processing makes fresh ones.
    const bool playbackHeld = source == MessageSourcePlayback && state.processing != 0;
    auto ruleB = [&] {
        if (!playbackHeld) copyTo(0, message, subsystem);
    };
    auto situation = [&] {
        if (playbackHeld) return;
        copyToSituation(message);
        copyTo(0, message, subsystem);
    };
    // Bathymetry is treated alike in output modes 1 to 9. The true returned here leads to no
    // second copy, because process then stops at neverRequested.
    if (type == BathymetryMessage) {
        if (playbackHeld) return true;
        // With a binning method chosen, only bathymetry from the display source is sent, and the
        // same type from other sources is passed over. Otherwise a nonzero sounding mask sends a
        // filtered copy, and a zero mask the whole message.
        if (deps.binning.binningMethod.load() != 0) {
            if (source == MessageSourceDisplay) copyTo(0, message, subsystem);
        } else if (state.soundingMask != 0) {
            if (SonarMessagePtr kept = filterBathymetrySoundings(message, state.soundingMask))
                links_.postTopsideData(0, std::move(kept));
        } else {
            copyTo(0, message, subsystem);
        }
        return true;
    }
    if (outputMode == 1) {
        if (type == NmeaTextMessage) {
            if (auto text = nmeaOutputText(message, (state.processingFlags & 0x8u) != 0))
                links_.postNmeaData(std::move(*text));
        } else if (type >= BathyAttitudeMessage && type <= BathyAltitudeMessage) {
            ruleB();
        } else if (type == BathyPositionMessage) {
            situation();
        }
    } else if (outputMode == 8) {
        // Unlike mode 1, this mode sends no NMEA text and also gives SensorMessage3005 to the
        // situation output.
        if (type == BathyPositionMessage || type == SensorMessage3005) situation();
        else if (type >= BathyAttitudeMessage && type <= BathyAltitudeMessage) ruleB();
    } else if (type >= BathyAttitudeMessage && type <= SensorMessage3005) {
        // Modes 2 to 7 and 9 send the whole range to link 0 alone, with nothing for the situation
        // or NMEA outputs.
        ruleB();
    }
    return true;
}

}  // namespace qv::topside
