#include "display/dataproc/OkarnDisplaysDataProcessor.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/DisplayBusMarks.h"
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
    // The bus's one taker; should another have taken that place, a plain observer that copies.
    if (MessageProcessor* bus = services_.sonarInputBus; bus && !bus->addObserver(this, ObserverRole::Taker))
        bus->addObserver(this);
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

SonarMessagePtr OkarnDisplaysDataProcessor::pass(Passing& message) {
    if (message.owned()) passedWithoutCopy_.fetch_add(1, std::memory_order_relaxed);
    return message.take();
}

void OkarnDisplaysDataProcessor::forward(Passing& message, int32_t source, int32_t extra) {
    MessageProcessor* bus = services_.processing.displayBus;
    if (!bus) return;
    SonarMessagePtr m = pass(message);
    // Sonar data waits for room on the display bus; a message a stopping bus does not take is
    // freed here with its pointer.
    if (m) bus->postWhenRoom(std::move(m), source, extra);
}

void OkarnDisplaysDataProcessor::postProcess(const SonarMessage* message, int32_t source, int32_t extra) {
    // The idle pass: the displayBus makes idle passes of its own.
    if (!message) return;
    Passing passing(*message, nullptr);
    route(passing, source, extra);
}

void OkarnDisplaysDataProcessor::takeOver(SonarMessagePtr message, int32_t source, int32_t extra) {
    if (!message) return;
    const SonarMessage& view = *message;
    Passing passing(view, std::move(message));
    route(passing, source, extra);
}

void OkarnDisplaysDataProcessor::route(Passing& message, int32_t source, int32_t extra) {
    if (!isStreamSource(source)) {
        forward(message, source, extra);
        return;
    }
    switch (message.view().header.type) {
        case SonarDataMessage:
            routeSonarData(message, source, extra);
            break;
        case SystemInfoMessage:
            handleSystemInfo(message, source, extra);
            break;
        case BathymetryMessage:
            handleBathymetry(message, source, extra);
            break;
        case BathyAttitudeMessage:
            bathy_.setAttitude(message.view());
            forward(message, source, extra);
            break;
        case BathyEnvironmentMessage:
            bathy_.setEnvironment(message.view());
            forward(message, source, extra);
            break;
        default:
            forward(message, source, extra);
            break;
    }
}

void OkarnDisplaysDataProcessor::routeSonarData(Passing& passing, int32_t source, int32_t extra) {
    const SonarMessage& message = passing.view();
    if (!sonarDataHeader(message)) {
        drop();
        return;
    }
    // While a file plays back the displays show the file alone: live pings mixed in would
    // draw a break line at every change of ping number and pair a live side with a played one.
    // They still go on to the recorder.
    if (source == MessageSourceSonarData && services_.processing.displayQueues.playbackPlaying()) {
        forward(passing, source, extra);
        return;
    }
    const uint8_t k = message.header.subsystem;
    if (isElementSubsystem(k)) {
        handleElements(passing, source, extra);
        return;
    }
    // Every motion-tolerant subsystem shows on the display channels of subsystem 70.
    const uint8_t shown = (k == SubsystemBathyChannel1 || k == SubsystemBathyChannel2) ? uint8_t{SubsystemBathyChannel0} : k;
    const int32_t c = message.header.channel;
    // The display channels that take it, all found before the first takes it: the last one
    // gets the message itself, any before it a copy.
    struct Taker {
        int d;
        int32_t firstChannel;
        bool paired;
    };
    std::array<Taker, kChannels> takers{};
    int count = 0;
    for (int d = 0; d < kChannels; ++d) {
        const ChannelRoute s = routeOf(services_.processing.displaySettings, d);
        if ((s.subsystemCode & 0xFF) != shown) continue;
        const int32_t n = s.sonarChannel;
        if (s.pairFlag != 0 ? (c == n || c == n + 1) : c == n) takers[static_cast<size_t>(count++)] = {d, n, s.pairFlag != 0};
    }
    if (count == 0) {
        forward(passing, source, extra);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Taker& t = takers[static_cast<size_t>(i)];
        SonarMessagePtr own = i + 1 == count ? pass(passing) : copyMessage(message);
        if (!own) continue;  // out of memory: nothing to keep or post
        if (t.paired)
            pairer_.addSide(*channels_[static_cast<size_t>(t.d)], t.firstChannel, std::move(own), source);
        else
            processSingle(t.d, std::move(own), source);
    }
}

void OkarnDisplaysDataProcessor::processSingle(int d, SonarMessagePtr message, int32_t source) {
    // The processing settles values of the ping in its header, in the message that goes on.
    SonarDataHeader& header = *sonarDataHeader(*message);
    DisplayChannelProcessor& processor = *channels_[static_cast<size_t>(d)];
    processor.processSingleChannel(message->header, header, message->body().subspan(kSonarDataHeaderSize), source);
    const SonarMessageHeader messageHeader = message->header;
    const SonarDataHeader dataHeader = header;
    // Marked as a display trace: the recorder writes it to the XTF kinds that take traces.
    if (MessageProcessor* bus = services_.processing.displayBus)
        bus->postWhenRoom(std::move(message), source, DisplayBusDisplayTrace);
    processor.postDisplayValues(messageHeader, dataHeader);
}

void OkarnDisplaysDataProcessor::handleElements(Passing& passing, int32_t source, int32_t extra) {
    if (services_.app.bathyFrequency == 0) {
        forward(passing, source, extra);
        return;
    }
    const SonarMessage& message = passing.view();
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
    forward(passing, source, extra);
}

void OkarnDisplaysDataProcessor::handleBathymetry(Passing& message, int32_t source, int32_t extra) {
    BathyParameterSource* parameters = services_.bathyParameters;
    if (!parameters || parameters->processingMode() == 0) return;  // processing off: not passed on
    if (!bathy_.addBathymetry(message.view(), source)) {
        drop();
        return;
    }
    // With binning on, the binned pair goes on instead.
    if (services_.binning.binningMethod.load() == 0) forward(message, source, extra);
}

void OkarnDisplaysDataProcessor::handleSystemInfo(Passing& passing, int32_t source, int32_t extra) {
    // The information is read after it went on: a copy goes on, the view stays ours.
    const SonarMessage& message = passing.view();
    Passing copy(message, nullptr);
    forward(copy, source, extra);
    SystemInfoHandler* handler = services_.systemInfo;
    if (!handler) return;
    handler->storeSystemInfo(message, source);
    if (source != MessageSourcePlayback && services_.app.dataArrived.load() == 0) {
        handler->verifySystemType(message);
        services_.app.dataArrived = 1;
    }
}

}  // namespace qv
