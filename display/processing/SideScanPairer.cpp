#include "display/processing/SideScanPairer.h"

#include "common/messages/MessageTypes.h"
#include "core/bus/DisplayBusMarks.h"
#include "core/bus/MessageProcessor.h"
#include "display/store/DisplaySettings.h"

namespace qv {

namespace {

uint32_t sampleBytes(const SonarMessage& m) {
    return m.bodySize() > kSonarDataHeaderSize ? m.bodySize() - kSonarDataHeaderSize : 0;
}

std::span<const uint8_t> samplesOf(const SonarMessage& m) {
    return m.body().subspan(kSonarDataHeaderSize);
}

}  // namespace

SideScanPairer::SideScanPairer(MessageProcessor* displayBus) : displayBus_(displayBus) {}

void SideScanPairer::post(SonarMessagePtr message, int32_t source, int32_t mark) {
    if (!message || !displayBus_) return;
    // Waits while the bus is full; not queued (stopping): freed here with `message`.
    displayBus_->postWhenRoom(std::move(message), source, mark);
}

bool SideScanPairer::holding(int displayChannel) const {
    return held_[static_cast<size_t>(DisplaySettings::channelIndex(displayChannel))].message != nullptr;
}

void SideScanPairer::flush() {
    for (Held& h : held_) post(std::move(h.message), h.source);
}

SideScanPairer::Outcome SideScanPairer::addSide(DisplayChannelProcessor& processor,
                                                int32_t firstChannel, SonarMessagePtr side,
                                                int32_t source) {
    if (!side) return Outcome::PassedOn;  // out of memory: nothing to keep or post
    // The header as it came, before the side's channel becomes its place in the pair.
    const SonarMessageHeader received = side->header;
    const int32_t index = static_cast<int32_t>(received.channel) - firstChannel;
    if (index == 0 || index == 1) side->header.channel = static_cast<uint8_t>(index);
    if (sampleBytes(*side) < kMinSampleBytes || !sonarDataHeader(*side)) {
        post(std::move(side), source);
        return Outcome::PassedOn;
    }

    Held& held = held_[static_cast<size_t>(DisplaySettings::channelIndex(processor.displayChannel()))];
    if (!held.message) {
        held.message = std::move(side);
        held.source = source;
        return Outcome::Held;
    }
    if (sonarDataHeader(*held.message)->pingNumber != sonarDataHeader(*side)->pingNumber) {
        // The held side's partner never came: it goes on alone, the new side waits.
        post(std::move(held.message), held.source);
        held.message = std::move(side);
        held.source = source;
        return Outcome::Replaced;
    }

    // The lower sonar channel is the port side; with equal channels the new side is.
    SonarMessagePtr port, starboard;
    if (held.message->header.channel < side->header.channel) {
        port = std::move(held.message);
        starboard = std::move(side);
    } else {
        port = std::move(side);
        starboard = std::move(held.message);
    }
    DisplayChannelProcessor::PingSide a{sonarDataHeader(*port), samplesOf(*port)};
    DisplayChannelProcessor::PingSide b{sonarDataHeader(*starboard), samplesOf(*starboard)};
    processor.processSideScanChannel(received, a, b, source);
    post(std::move(port), source, DisplayBusPairPort);
    post(std::move(starboard), source, DisplayBusPairStarboard);
    return Outcome::Paired;
}

}  // namespace qv
