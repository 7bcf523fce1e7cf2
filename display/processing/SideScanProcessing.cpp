// The side-scan half of DisplayChannelProcessor: one completed port/starboard pair.

#include <algorithm>
#include <cmath>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/AltitudeUnits.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/store/DisplayDataQueues.h"

namespace qv {

namespace {

// Bottom tracking follows the side-scan subsystems.
bool trackedSubsystem(int32_t code) { return isSideScanSubsystem(code); }

// Copies the mark (16-bit word and top nibble of the high bits) from one header to another.
void copyMark(const SonarDataHeader& from, SonarDataHeader& to) {
    to.markNumber = from.markNumber;
    to.highBits = static_cast<uint16_t>((to.highBits & 0x0FFFu) | (from.highBits & 0xF000u));
}

}  // namespace

void DisplayChannelProcessor::processSideScanChannel(const SonarMessageHeader& message,
                                                     PingSide first, PingSide second,
                                                     int32_t source) {
    if (!first.header || !second.header) return;
    SonarDataHeader& h0 = *first.header;
    SonarDataHeader& h1 = *second.header;
    // The pair shows the samples both sides have; the received sides keep all of theirs.
    const uint32_t n0 = samplesPresent(h0, first.samples.size());
    const uint32_t n1 = samplesPresent(h1, second.samples.size());
    if (n0 < kMinPairSamples || n1 < kMinPairSamples) return;
    const uint32_t count = std::min({n0, n1, kMaxTraceSamples});
    const auto samples0 = first.samples.first(size_t{count} * bytesPerSample(sampleLayout(h0)));
    const auto samples1 = second.samples.first(size_t{count} * bytesPerSample(sampleLayout(h1)));

    // Rate and sound speed.
    recopy();
    if (h1.sampleInterval == 0) h1.sampleInterval = 1000;
    takeSampleRate(h0);
    takeSoundSpeed(h0);

    // Marks: a mark that reached one side only is given to the other.
    uint32_t m0 = h0.fullMarkNumber(), m1 = h1.fullMarkNumber();
    if (m1 < m0 && static_cast<int32_t>(m0) != lastMarkNumber_) {
        if (m0 < kMarkNumberWrapLimit) lastMarkNumber_ = static_cast<int32_t>(m0);
        copyMark(h0, h1);
        m1 = m0;
    } else if (m0 < m1 && static_cast<int32_t>(m1) != lastMarkNumber_) {
        if (m1 < kMarkNumberWrapLimit) lastMarkNumber_ = static_cast<int32_t>(m1);
        copyMark(h1, h0);
        m0 = m1;
    }

    // A requested normalisation; the new reference gains apply from the next ping.
    if (settings_.normalizeRequest != settings_.normalizeDone) {
        change([](DisplayChannelSettings& s) {
            s.normalizeDone += 1;
            s.RefGain0 = s.RefGain1 = 400;
        });
        normalize(h0, samples0, 0);
        normalize(h1, samples1, 1);
    }

    // Gain, and the reference gain following the level when asked to.
    const GainResult g0 = applyGain(gainParams(0, h0), h0, samples0, sides_[0]);
    const GainResult g1 = applyGain(gainParams(1, h1), h1, samples1, sides_[1]);
    if (g0.hasLevel) level_[0] = static_cast<float>(g0.levelDb);
    if (g1.hasLevel) level_[1] = static_cast<float>(g1.levelDb);
    if (settings_.AutoNormalizeOn == 1) {
        const float lower = std::min(level_[0], level_[1]);
        change([&](DisplayChannelSettings& s) {
            s.Gain = s.Gain2 = 0;
            s.autoGainLevel = lower * 0.02f + s.autoGainLevel * 0.98f;
            s.RefGain0 = s.RefGain1 = std::floor(s.autoGainLevel);
        });
    }
    if (sides_[0].trace.size() < 2) return;

    // Direct path.
    removeDirectPath(0);
    removeDirectPath(1);

    // The two records, shaped to the pair's common count.
    SonarDataHeader r0 = h0, r1 = h1;
    r0.setFullSampleCount(count);
    r1.setFullSampleCount(count);
    // The TVG ramp writes every byte of each trace and the byte traces are copied whole below:
    // the records are not cleared first.
    std::unique_ptr<DisplayMessage> a = newRecord(sides_[0].trace.size(), r0, source, 0, true);
    std::unique_ptr<DisplayMessage> b = newRecord(sides_[1].trace.size(), r1, source, 1, true);
    a->markNumber = static_cast<int32_t>(m0);
    b->markNumber = static_cast<int32_t>(m1);
    a->traceScale = static_cast<float>(g0.traceScale);
    b->traceScale = static_cast<float>(g1.traceScale);
    if (h0.adcGain != 0) a->traceScale /= h0.adcGain;
    if (h1.adcGain != 0) b->traceScale /= h1.adcGain;
    a->displayKind = settings_.displayKind;
    b->displayKind = settings_.displayKind + 1;

    // The bottom: manual, from the header, tracked, or the current altitude.
    GeneralSettings& general = services_.general;
    // The override and its value as one: a dialog changing both never gives half of each.
    const BottomSettings chosen = bottomSettings(general);
    float bottom = settings_.TVGStart;
    int source2 = -1;  // altitude source to write into the headers; -1 none
    if (chosen.altitudeOverride) {
        bottom = chosen.manualBottom;
        source2 = 1;
    } else if (h0.validityFlags & ValidAltitude) {
        bottom = static_cast<float>(h0.altitude / 1000.0);
        general.currentAltitude = bottom;
        general.markChanged();
    } else if (chosen.trackSource == 2 && trackedSubsystem(settings_.subsystemCode)) {
        const bool suppressed = source != MessageSourcePlayback && chosen.noTrackBottomGantorController;
        if (!suppressed && trackPairBottom(*a, *b)) {
            bottom = settings_.TVGStart;
            general.currentAltitude = bottom;
            general.markChanged();
            source2 = 2;
        }
    } else {
        bottom = general.currentAltitude;
        source2 = 0;
    }
    settings_.TVGStart = bottom;
    if (source2 >= 0) {
        const int32_t mm = altitudeMillimetres(bottom);
        for (SonarDataHeader* h : {&a->header, &b->header, &h0, &h1}) setHeaderAltitude(*h, mm);
        a->altitudeSource = b->altitudeSource = static_cast<uint8_t>(source2);
    }

    // Automatic TVG.
    const RangeScale scale{settings_.sampleRate, settings_.soundSpeed};
    const double yards = services_.app.traits().rangesInYards ? kYardsPerMetre : 1.0;
    takeAutomaticTvg([&] {
        return estimatePairTvg(sides_[0].trace, sides_[1].trace, scale, settings_.TVGLimit, yards);
    });

    // TVG ramp, compression, byte traces, bottom.
    applyTvg(*a, 0);
    compress(*a, 0);
    applyTvg(*b, 1);
    compress(*b, 1);
    std::copy(sides_[0].bytes.begin(), sides_[0].bytes.end(), a->byteTrace.get());
    std::copy(sides_[1].bytes.begin(), sides_[1].bytes.end(), b->byteTrace.get());
    a->bottomRange = b->bottomRange = bottom;
    a->bottomSample = b->bottomSample = static_cast<int32_t>(samplesForRange(bottom));

    // Hand-overs.
    print(*a, b.get(), source, a->markNumber != 0);
    capture(*a, b.get());
    if (general.CoverageMapping == 1 && services_.coverage) {
        services_.coverage->feedCoverage(*a, b.get(), settings_);
    }
    services_.displayQueues.queueDisplayMessage(std::move(a));
    services_.displayQueues.queueDisplayMessage(std::move(b));
}

bool DisplayChannelProcessor::trackPairBottom(const DisplayMessage& a, const DisplayMessage& b) {
    if (!trackedSubsystem(settings_.subsystemCode)) return false;
    if (a.startSample != b.startSample || sides_[0].scaled.empty() || sides_[1].scaled.empty()) {
        return false;
    }
    const SonarDataHeader& h = a.header;
    display::BottomTrackPing ping;
    ping.subsystem = static_cast<uint8_t>(settings_.subsystemCode);
    ping.sampleRate = settings_.sampleRate;
    ping.soundSpeed = settings_.soundSpeed;
    ping.seconds = h.pingTime;
    ping.milliseconds = static_cast<int32_t>(h.millisecondsToday % 1000);
    ping.speed = (h.validityFlags & ValidSpeed)
                     ? static_cast<float>(h.speed / 10.0 * 0.514444)
                     : display::BottomTracker::kDefaultSpeed;
    ping.holdoff = settings_.Holdoff;
    if (services_.app.traits().rangesInYards) {
        ping.holdoff = static_cast<float>(ping.holdoff * kMetresPerYard);
    }
    const std::optional<float> altitude =
        tracker_.trackPingPair(ping, sides_[0].scaled, sides_[1].scaled);
    if (!altitude || !std::isfinite(*altitude)) return false;
    storeBottom(*altitude);
    return true;
}

}  // namespace qv
