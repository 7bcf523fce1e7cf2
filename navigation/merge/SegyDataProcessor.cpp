#include "navigation/merge/SegyDataProcessor.h"

#include "common/messages/MessageTypes.h"
#include "navigation/merge/NavigationNeighbours.h"

namespace qv {

SegyDataProcessor::SegyDataProcessor(NavigationNeighbours& neighbours,
                                     std::function<NavSettings()> settingsCopy)
    : neighbours_(neighbours), settingsCopy_(std::move(settingsCopy)) {}

void SegyDataProcessor::requestEventNumberReset(uint32_t markNumber) {
    resetMark_.store(markNumber);
    resetRequested_.store(true);
}

std::optional<NavRoute> SegyDataProcessor::route(const SonarMessage& message, int32_t source,
                                                 int timePort) {
    switch (source) {
    case MessageSourcePlayback:
    case MessageSourceBathyEnginePlayback:
        return NavRoute::Playback;
    case MessageSourceSensor:
        if (message.header.type == MessageType::NmeaTextMessage && timePort != 0 &&
            message.header.channel == timePort) {
            return NavRoute::TimePort;
        }
        return NavRoute::Live;
    case MessageSourceSonarCommand:
    case MessageSourceSonarData:
    case MessageSourceLocal:
    case MessageSourceDisplay:
    case MessageSourceBathyEngine:
        return NavRoute::Live;
    default:
        return std::nullopt;
    }
}

void SegyDataProcessor::preProcess(SonarMessage* message, int32_t source, int32_t) {
    if (changeCounter_.exchange(0) != 0) settings_ = settingsCopy_();
    if (resetRequested_.exchange(false)) completion_.resetEventNumbers(resetMark_.load());
    if (!message) return;
    auto r = route(*message, source, settings_.navTimePort().port);
    if (!r) return;
    if (message->header.type == MessageType::SonarDataMessage) {
        PingCompletionSettings s = neighbours_.pingSettings();
        s.heightOffset = settings_.activeOffsets[kOffsetHeight];
        PingCompletionEffects fx = completion_.complete(*message, s, neighbours_.lastBathyElementChannel());
        if (fx.settingsChanged) neighbours_.applyPingEffects(fx);
    }
}

}  // namespace qv
