#include "display/dataproc/OkarnDisplaysDataProcessor.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "display/store/DisplayDataQueues.h"

namespace qv {

namespace {

// What the routing of every sonar message reads of a display channel: three words, taken
// without copying the record (this runs for every channel of every message).
struct ChannelRoute {
    int32_t subsystemCode;
    int32_t sonarChannel;
    uint8_t pairFlag;
};

ChannelRoute routeOf(const DisplaySettings& settings, int channel) {
    return settings.inspectChannel(channel, [](const DisplayChannelSettings& s) {
        return ChannelRoute{s.subsystemCode, s.sonarChannel, s.pairFlag};
    });
}

bool isStreamSource(int32_t source) {
    return source == MessageSourceSonarData || source == MessageSourcePlayback ||
           source == MessageSourceBathyEngine || source == MessageSourceBathyEnginePlayback;
}

}  // namespace

OkarnDisplaysDataProcessor::OkarnDisplaysDataProcessor(const DataProcessorServices& services)
    : services_(services), bathy_(services), pairer_(services.processing.displayBus) {
    for (int d = 0; d < kChannels; ++d)
        channels_[static_cast<size_t>(d)] = std::make_unique<DisplayChannelProcessor>(d, services_.processing, bottomTracker_);
    publish(motionTolerantOfBathyFrequency(services_.app.bathyFrequency));
    if (XtfOutput* xtf = services_.xtf) {
        pairer_.setPairHook([xtf](const SonarMessage& port, const SonarMessage& starboard) {
            if (xtf->sideScanWanted()) xtf->writeSideScan(port, starboard);
        });
    }
    if (services_.sonarInputBus) services_.sonarInputBus->addObserver(this);
}

OkarnDisplaysDataProcessor::~OkarnDisplaysDataProcessor() {
    if (services_.sonarInputBus) services_.sonarInputBus->removeObserver(this);
    pairer_.flush();
}

void OkarnDisplaysDataProcessor::stop() { pairer_.flush(); }

void OkarnDisplaysDataProcessor::publish(uint8_t motionTolerant) {
    lastPublished_ = motionTolerant;
    replacedSideScan_.store(sideScanOfMotionTolerant(motionTolerant));
    motionTolerant_.store(motionTolerant);
}

void OkarnDisplaysDataProcessor::forward(const SonarMessage& message, int32_t source, int32_t extra) {
    MessageProcessor* bus = services_.processing.displayBus;
    if (!bus) return;
    SonarMessagePtr copy = copyMessage(message);
    // Sonar data waits for room on the display bus; a copy a stopping bus does not take is
    // freed here with its pointer.
    if (copy) bus->postWhenRoom(std::move(copy), source, extra);
}

void OkarnDisplaysDataProcessor::postProcess(const SonarMessage* message, int32_t source, int32_t extra) {
    // The idle pass: the displayBus makes idle passes of its own.
    if (!message) return;
    if (!isStreamSource(source)) {
        forward(*message, source, extra);
        return;
    }
    switch (message->header.type) {
        case SonarDataMessage:
            routeSonarData(*message, source, extra);
            break;
        case SystemInfoMessage:
            handleSystemInfo(*message, source, extra);
            break;
        case BathymetryMessage:
            handleBathymetry(*message, source, extra);
            break;
        case BathyAttitudeMessage:
            bathy_.setAttitude(*message);
            forward(*message, source, extra);
            break;
        case BathyEnvironmentMessage:
            bathy_.setEnvironment(*message);
            forward(*message, source, extra);
            break;
        default:
            forward(*message, source, extra);
            break;
    }
}

void OkarnDisplaysDataProcessor::routeSonarData(const SonarMessage& message, int32_t source, int32_t extra) {
    if (!sonarDataHeader(message)) {
        drop();
        return;
    }
    // While a file plays back the displays show the file alone: live pings mixed in would
    // draw a break line at every change of ping number and pair a live side with a played one.
    // They still go on to the recorder.
    if (source == MessageSourceSonarData && services_.processing.displayQueues.playbackPlaying()) {
        forward(message, source, extra);
        return;
    }
    const uint8_t k = message.header.subsystem;
    if (isElementSubsystem(k)) {
        handleElements(message, source, extra);
        return;
    }
    // Every motion-tolerant subsystem shows on the display channels of subsystem 70.
    const uint8_t shown = (k == SubsystemBathyChannel1 || k == SubsystemBathyChannel2) ? uint8_t{SubsystemBathyChannel0} : k;
    const int32_t c = message.header.channel;
    bool handled = false;
    for (int d = 0; d < kChannels; ++d) {
        const ChannelRoute s = routeOf(services_.processing.displaySettings, d);
        if ((s.subsystemCode & 0xFF) != shown) continue;
        const int32_t n = s.sonarChannel;
        if (s.pairFlag != 0) {
            if (c == n || c == n + 1) {
                pairer_.addSide(*channels_[static_cast<size_t>(d)], n, message, source);
                handled = true;
            }
        } else if (c == n) {
            processSingle(d, message, source, extra);
            handled = true;
        }
    }
    if (!handled) forward(message, source, extra);
}

void OkarnDisplaysDataProcessor::processSingle(int d, const SonarMessage& message, int32_t source, int32_t extra) {
    // The processing settles values of the ping in its header: it works on the copy that
    // goes on.
    SonarMessagePtr copy = copyMessage(message);
    if (!copy) return;
    SonarDataHeader& header = *sonarDataHeader(*copy);
    DisplayChannelProcessor& processor = *channels_[static_cast<size_t>(d)];
    processor.processSingleChannel(copy->header, header, copy->body().subspan(kSonarDataHeaderSize), source);
    if (services_.xtf && services_.xtf->subBottomWanted()) services_.xtf->writeSubBottom(*copy);
    const SonarMessageHeader messageHeader = copy->header;
    const SonarDataHeader dataHeader = header;
    if (MessageProcessor* bus = services_.processing.displayBus) bus->postWhenRoom(std::move(copy), source, extra);
    processor.postDisplayValues(messageHeader, dataHeader);
}

void OkarnDisplaysDataProcessor::handleElements(const SonarMessage& message, int32_t source, int32_t extra) {
    if (services_.app.bathyFrequency == 0) {
        forward(message, source, extra);
        return;
    }
    const uint8_t motionTolerant = motionTolerantOfElements(message.header.subsystem);
    if (motionTolerant != lastPublished_) publish(motionTolerant);
    for (SonarMessagePtr& side : elements_.capture(message, motionTolerant)) {
        const int32_t c = side->header.channel;
        for (int d = 0; d < kChannels; ++d) {
            const ChannelRoute s = routeOf(services_.processing.displaySettings, d);
            if (s.subsystemCode != SubsystemBathyChannel0) continue;
            if (c == s.sonarChannel || c == s.sonarChannel + 1)
                pairer_.addSide(*channels_[static_cast<size_t>(d)], s.sonarChannel, *side, source);
        }
    }
    forward(message, source, extra);
}

void OkarnDisplaysDataProcessor::handleBathymetry(const SonarMessage& message, int32_t source, int32_t extra) {
    BathyParameterSource* parameters = services_.bathyParameters;
    if (!parameters || parameters->processingMode() == 0) return;  // processing off: not passed on
    if (!bathy_.addBathymetry(message, source)) {
        drop();
        return;
    }
    // With binning on, the binned pair goes on instead.
    if (services_.binning.binningMethod.load() == 0) forward(message, source, extra);
}

void OkarnDisplaysDataProcessor::handleSystemInfo(const SonarMessage& message, int32_t source, int32_t extra) {
    forward(message, source, extra);
    SystemInfoHandler* handler = services_.systemInfo;
    if (!handler) return;
    handler->storeSystemInfo(message, source);
    if (source != MessageSourcePlayback && services_.app.dataArrived.load() == 0) {
        handler->verifySystemType(message);
        services_.app.dataArrived = 1;
    }
}

}  // namespace qv
