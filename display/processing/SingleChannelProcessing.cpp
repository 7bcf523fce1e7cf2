// The single-channel (sub-bottom) half of DisplayChannelProcessor.

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/AltitudeUnits.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/processing/ReflectionCoefficientMessage.h"
#include "display/store/DisplayDataQueues.h"

namespace qv {

namespace {

constexpr double kReflectionWindowBefore = 0.1;  // m
constexpr double kReflectionWindowAfter = 0.5;   // m

// The header's heave in metres; a value that is no number counts as none.
double headerHeave(const SonarDataHeader& header) {
    // The clamps in the callers would stop an infinity but let a NaN through to the rounding.
    return std::isfinite(header.heave) ? header.heave : 0.0;
}

}  // namespace

// Each step works on what the one before left in sides_[0], so the order matters: gain yields the
// trace, the direct path goes before detection and the TVG estimate read it, and the bottom must
// be settled before the ramp, the heave shift and the reflection level use it.
void DisplayChannelProcessor::processSingleChannel(const SonarMessageHeader& message,
                                                   SonarDataHeader& header,
                                                   std::span<const uint8_t> samples,
                                                   int32_t source) {
    // Rate and sound speed of the ping.
    recopy();
    takeSampleRate(header);
    takeSoundSpeed(header);
    // Read after takeSampleRate, which may edit the header's interval.
    const double fs = headerSampleRate(header);

    // Normalisation and gain.
    if (settings_.normalizeRequest != settings_.normalizeDone) {
        // Serves one request per ping: with normalizeRequest 3 and normalizeDone 1, this ping and
        // the next each normalise once.
        change([](DisplayChannelSettings& s) {
            s.normalizeDone += 1;
            s.RefGain0 = 400;
        });
        normalize(header, samples, 0);
    }
    const GainResult gain = applyGain(gainParams(0, header), header, samples, sides_[0]);
    // A ping without a level keeps the earlier one, and automatic normalisation goes on from that.
    if (gain.hasLevel) level_[0] = static_cast<float>(gain.levelDb);
    if (settings_.AutoNormalizeOn == 1) {
        const float level = level_[0];
        // A slow average, so one loud ping hardly moves the gain: an average of 50 and a level of
        // 60 give 1.2 + 49 = 50.2, and the reference gains become 50. This ping's gain is already
        // applied, so they count from the next one.
        change([&](DisplayChannelSettings& s) {
            s.Gain = s.Gain2 = 0;
            s.autoGainLevel = level * 0.02f + s.autoGainLevel * 0.98f;
            s.RefGain0 = s.RefGain1 = std::floor(s.autoGainLevel);
        });
    }

    // The record.
    const size_t n = sides_[0].trace.size();
    if (n < 2) return;
    removeDirectPath(0);
    // Made without `filled`: with a negative TVGStart the TVG branch below writes neither trace,
    // so the record has to start out cleared.
    std::unique_ptr<DisplayMessage> record = newRecord(n, header, source, message.channel);
    record->traceScale = static_cast<float>(gain.traceScale);
    if (header.adcGain != 0) record->traceScale /= header.adcGain;
    record->markNumber = static_cast<int32_t>(header.fullMarkNumber());
    record->displayKind = settings_.displayKind;

    // The bottom: from the header, detected on the tracking channel, or the current one.
    GeneralSettings& general = services_.general;
    const BottomSettings chosen = bottomSettings(general);
    if (header.validityFlags & ValidAltitude) {
        settings_.TVGStart = static_cast<float>(header.altitude / 1000.0);
    } else if (settings_.TrackEnable != 0) {
        if (channel_ == chosen.trackSource) {
            // Playback may always detect; other sources only while noTrackBottomGantorController
            // is off. A refused or failed detection leaves TVGStart and both headers as they were.
            const bool allowed = source == MessageSourcePlayback || !chosen.noTrackBottomGantorController;
            if (allowed && detectSingleBottom(*record, header)) {
                const int32_t mm = altitudeMillimetres(settings_.TVGStart);
                // The record has a header of its own, so the altitude is written to both; the
                // received one is what later readers of the ping see.
                setHeaderAltitude(record->header, mm);
                setHeaderAltitude(header, mm);
                record->altitudeSource = 2;
                // Publishes the detected bottom: channels that do not detect take it from here as
                // their TVGStart.
                general.currentAltitude = settings_.TVGStart;
                general.markChanged();
            }
        } else {
            settings_.TVGStart = general.currentAltitude;
            const int32_t mm = altitudeMillimetres(settings_.TVGStart);
            setHeaderAltitude(record->header, mm);
            setHeaderAltitude(header, mm);
        }
    } else {
        settings_.TVGStart = general.currentAltitude;
    }

    // TVG from the bottom, compression.
    if (settings_.TVGStart >= 0) {
        // Sets the value only and leaves validityFlags alone; measureReflection goes by the
        // ValidAltitude flag, not by this number.
        record->header.altitude = altitudeMillimetres(settings_.TVGStart);
        const RangeScale scale{settings_.sampleRate, settings_.soundSpeed};
        // The trace begins at startSample, so a bottom at sample 1,200 with a start of 200 is
        // index 1,000.
        const int64_t bottomIndex =
            samplesForRange(std::fabs(settings_.TVGStart)) - record->startSample;
        takeAutomaticTvg(
            [&] { return estimateSingleTvg(sides_[0].trace, bottomIndex, scale, settings_.TVGLimit); });
        applyTvg(*record, 0);
        compress(*record, 0);
        std::copy(sides_[0].bytes.begin(), sides_[0].bytes.end(), record->byteTrace.get());
        record->bottomRange = settings_.TVGStart;
        record->bottomSample = static_cast<int32_t>(samplesForRange(settings_.TVGStart));
    }

    // Heave. It moves the display trace and the bottom shown with it; the received samples
    // stay where they are, and the bottom among them is the one before the shift.
    const int64_t receivedBottom = record->bottomSample;
    // Both traces take the same shift, so they stay aligned with each other.
    shiftForHeave(header, std::span<uint8_t>(record->trace.get(), n));
    shiftForHeave(header, std::span<uint8_t>(record->byteTrace.get(), n));
    if (settings_.HeaveSource > 0) {
        const double d = headerHeave(header);
        // The limit of 1e9 either way fits an int32_t, so the narrowing for heaveShift below
        // cannot overflow.
        const int64_t shift = clampedTruncation(
            static_cast<double>(roundHalfAway(std::clamp(heaveSamples(d, fs), -1e9, 1e9))));
        record->heaveShift = static_cast<int32_t>(shift);
        // Added as doubles, so the sum cannot overflow before it is brought back to an integer.
        record->bottomSample = static_cast<int32_t>(
            clampedTruncation(static_cast<double>(record->bottomSample) + shift));
        // With a heave of -0.2 a bottom at -4 becomes 0; with +0.2 it stays at -4.
        if (d <= 0 && record->bottomSample < 0) record->bottomSample = 0;
    }

    // Bottom reflection.
    measureReflection(*record, samples, receivedBottom);

    // Hand-overs.
    print(*record, nullptr, source, header.markNumber != 0);
    capture(*record, nullptr);
    if (general.CoverageMapping == 1 && services_.coverage) {
        services_.coverage->feedCoverage(*record, nullptr, settings_);
    }
    if (settings_.navFileEnable != 0) queueNavRecord(header, record->reflectionLevel);
    // Comes last because it gives the record away; every hand-over above still reads it.
    services_.displayQueues.queueDisplayMessage(std::move(record));
}

// Measures on the received samples, not the display trace, so the TVG, compression and heave shift
// do not colour the level. That is why `bottom` must be the position before the heave shift.
void DisplayChannelProcessor::measureReflection(DisplayMessage& record,
                                                std::span<const uint8_t> samples,
                                                int64_t bottom) {
    // `smoothed` is not cleared with the rest: the average carries on across pings that give no
    // level.
    reflection_.valid = false;
    reflection_.level = 0;
    reflection_.timeMs = 0;
    record.reflectionLevel = 0;
    const int64_t n = record.sampleCount;
    const int64_t start = record.startSample;
    // With a start of 200 and 1,000 samples, bottoms 200 to 1,199 are accepted.
    if (bottom < start || bottom >= n + start || !(record.header.validityFlags & ValidAltitude)) {
        return;
    }
    const ReflectionResult r = reflectionLevel(
        record.header, samples, bottom - start, samplesForRange(kReflectionWindowBefore),
        samplesForRange(kReflectionWindowAfter), settings_.rcCalValue, reflectionWork_);
    if (!r.valid) return;
    const double t = settings_.rcTimeConst;
    double smoothed = r.levelDb;
    if (t > 0) {
        // An old level's weight falls to 0.37 after rcTimeConst pings. For 10, a is about 0.905,
        // so a smoothed -20 dB followed by a ping of -10 dB gives about -19.05 dB. Zero or less
        // turns smoothing off.
        const double a = std::pow(0.37, 1.0 / t);
        smoothed = (1.0 - a) * r.levelDb + a * reflection_.smoothed;
    }
    reflection_.smoothed = static_cast<float>(smoothed);
    reflection_.level = static_cast<float>(r.levelDb);
    reflection_.valid = true;
    // Sample 1,000 with a start of 200 at 20,000 ns is 1,200 * 20,000 / 1e6 = 24 ms.
    reflection_.timeMs =
        static_cast<float>((r.sampleIndex + start) * record.header.sampleIntervalNs() / 1e6);
    record.reflectionLevel = reflection_.smoothed;
}

bool DisplayChannelProcessor::detectSingleBottom(const DisplayMessage& record,
                                                 const SonarDataHeader& header) {
    // A jump in time, another start offset or hold-off starts the detector afresh.
    const int32_t seconds = header.pingTime;
    const int32_t ms = static_cast<int32_t>(header.millisecondsToday % 1000);
    // From 100 s 900 ms to 101 s 50 ms is 1000 + 50 - 900 = 150 ms. The 64-bit seconds keep wild
    // header times from overflowing.
    const int64_t elapsed =
        (int64_t{seconds} - detectorSeconds_) * 1000 + ms - detectorMilliseconds_;
    // The absolute value makes a jump back in time, as when a playback is rewound, reset the
    // detector too.
    if (!detectorSeen_ || std::llabs(elapsed) > kDetectorResetMs ||
        record.startSample != detectorStart_ || settings_.Holdoff != detectorHoldoff_) {
        detector_.reset();
    }
    // Updated on every ping, found or not, so the elapsed time is the gap between successive pings
    // and not the time since a reset.
    detectorSeen_ = true;
    detectorSeconds_ = seconds;
    detectorMilliseconds_ = ms;
    detectorStart_ = record.startSample;
    detectorHoldoff_ = settings_.Holdoff;

    // Detection, past the hold-off.
    bool found = false;
    const double start = rangeForSamples(record.startSample);
    const double end = rangeForSamples(static_cast<double>(sides_[0].trace.size()));
    // The hold-off must leave more than 1 m of trace to search: with an end of 50, a hold-off of
    // 49 already skips detection.
    if (settings_.Holdoff < end - 1) {
        const std::optional<float> r =
            detector_.detect(sides_[0].trace, settings_.sampleRate, settings_.soundSpeed,
                             settings_.Holdoff, settings_.TrackThreshold);
        // The range past the start offset; beyond what a float range holds (an absurd sound
        // speed or rate in the header) it is no detection.
        const double bottom = r ? *r + start : 0.0;
        if (r && std::isfinite(bottom) && std::fabs(bottom) <= std::numeric_limits<float>::max()) {
            // Also sets the TVGStart of the private copy, which the caller reads back after a true
            // result.
            storeBottom(static_cast<float>(bottom));
            found = true;
        }
    }
    // The heave ring follows the bottom whether or not this ping found it.
    if (settings_.HeaveSource == 1) {
        // Added before shiftForHeave runs, so the mean it compares with already includes this
        // ping.
        heave_.add(static_cast<int32_t>(samplesForRange(std::fabs(settings_.TVGStart))),
                   settings_.HeaveTimeConst);
    }
    return found;
}

void DisplayChannelProcessor::shiftForHeave(const SonarDataHeader& header,
                                            std::span<uint8_t> values) {
    int64_t p = 0;
    if (settings_.HeaveSource == 2) {
        if (header.sampleInterval == 0) return;
        // At 20,000 ns and a heave of 0.3 m this is 50,000 * 0.3 / 750 = 20, so p is -20.
        const double x = 1e9 / header.sampleIntervalNs() * headerHeave(header) / 750.0;
        p = -roundHalfAway(std::clamp(x, -1e9, 1e9));
    } else if (settings_.HeaveSource == 1) {
        const int64_t a = samplesForRange(settings_.TVGStart);
        if (!heave_.inUse() || heave_.mean() == a) return;
        // The bottom's distance from its running mean: 1,030 against a mean of 1,000 gives 30.
        p = a - heave_.mean();
    }
    shiftTrace(values, p);
}

// Reads the reflection state left by the latest ping, so it has to be called with that ping's
// headers before the next one is processed. It sends the unsmoothed level, while the display
// record carries the smoothed one.
bool DisplayChannelProcessor::postDisplayValues(const SonarMessageHeader& message,
                                                const SonarDataHeader& header) {
    if (!reflection_.valid || !services_.displayBus) return false;
    SonarMessagePtr m = makeReflectionCoefficientMessage(
        message, header, reflection_.level, reflection_.timeMs, settings_.rcCalValue);
    if (!m) return false;
    // Recorded with the pings: waits for room like the traces it belongs to. Not queued:
    // freed here with m.
    return services_.displayBus->postWhenRoom(std::move(m), MessageSourceSonarData, 0) ==
           kPostQueued;
}

}  // namespace qv
