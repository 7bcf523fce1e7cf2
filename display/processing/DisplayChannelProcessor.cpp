/*
 * Holds the steps that turn one ping of a display channel into a display record and pass it on to
 * the printer, the capture and the navigation file. The steps compute from settings_, a working
 * copy of the channel's stored settings. Writes go to the store through change, which leaves
 * settings_ as it was, so a method that needs the new value at once calls recopy or sets the field
 * itself. Per-side work shares sides_: applyTvg reads the float trace there and fills the record's
 * bytes, which compress then maps in place.
 */
#include "display/processing/DisplayChannelProcessor.h"

#include <algorithm>
#include <cmath>

#include "common/messages/MessageTypes.h"
#include "common/messages/PingValues.h"
#include "core/app/COkarn2App.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/AltitudeUnits.h"
#include "display/store/DisplaySettings.h"
#include "display/store/ProgramClockPause.h"

namespace qv {

BottomSettings bottomSettings(const GeneralSettings& general) {
    return general.read([](const GeneralSettings& g) {
        return BottomSettings{g.AltitudeOverride.load() != 0, g.ManualBottom.load(), g.TrackSource.load(),
                              g.noTrackBottomGantorController.load() != 0};
    });
}

DisplayChannelProcessor::DisplayChannelProcessor(int displayChannel,
                                                 const ProcessingServices& services,
                                                 display::BottomTracker& tracker)
    : channel_(DisplaySettings::channelIndex(displayChannel)), services_(services), tracker_(tracker) {
    lastMarkNumber_ = services_.general.MarkNumber;
    recopy();
}

void DisplayChannelProcessor::recopy() {
    services_.displaySettings.copyChannelIfChanged(settings_, channel_);
}

void DisplayChannelProcessor::change(const std::function<void(DisplayChannelSettings&)>& write) {
    services_.displaySettings.changeChannel(channel_, [&](DisplayChannelSettings& c) { write(c); });
}

void DisplayChannelProcessor::storeBottom(float range) {
    services_.displaySettings.updateChannel(channel_, [range](DisplayChannelSettings& c) { c.TVGStart = range; });
    // The working copy is set by hand as well, so tvgParams sees the new bottom without a recopy.
    settings_.TVGStart = range;
}

// Two-way travel: 15 m at 1500 m/s and 25000 Hz give 15 x 25000 x 2 / 1500 = 500 samples. The
// fraction is cut off, the result is held to the int32 range, and a sound speed of 0 gives 1
// instead of a division by zero.
int64_t DisplayChannelProcessor::samplesForRange(double range) const {
    if (settings_.soundSpeed == 0) return 1;
    const double samples = range * settings_.sampleRate * 2.0 / settings_.soundSpeed;
    return clampedTruncation(samples);
}

// The inverse of samplesForRange without its truncation: the 500 samples of that example are 15 m
// again. The sample rate must not be 0.
double DisplayChannelProcessor::rangeForSamples(double samples) const {
    return samples * settings_.soundSpeed / (settings_.sampleRate * 2.0);
}

GainParams DisplayChannelProcessor::gainParams(int side, const SonarDataHeader& header) const {
    GainParams p;
    if (sampleLayout(header) == SampleLayout::Float32) {
        // Float data carry neither offsets nor a per-side reference.
        p.gainDb = settings_.Gain;
        p.refGainDb = settings_.RefGain0;
    } else if (side == 0) {
        p.gainDb = static_cast<double>(settings_.Gain) + settings_.gainOffset;
        p.refGainDb = settings_.RefGain0;
    } else {
        p.gainDb = static_cast<double>(settings_.Gain2) + settings_.gainOffset2;
        p.refGainDb = settings_.RefGain1;
    }
    p.byteTraceMode = settings_.byteTraceMode;
    p.tvgDbPer100m = settings_.TVG;  // the port TVG for both sides
    p.sampleRate = settings_.sampleRate;
    p.soundSpeed = settings_.soundSpeed;
    return p;
}

void DisplayChannelProcessor::takeSampleRate(SonarDataHeader& header) {
    // The header itself is changed, so later steps that read it find 1000 as well.
    if (header.sampleInterval == 0) header.sampleInterval = 1000;
    // Narrowed before the comparison, so that the value compared is the one stored; otherwise a
    // rate with no exact float form would look changed on each ping.
    const float fs = static_cast<float>(headerSampleRate(header));
    if (fs != settings_.sampleRate) {
        change([&](DisplayChannelSettings& s) { s.sampleRate = fs; });
        recopy();
    }
}

void DisplayChannelProcessor::takeSoundSpeed(const SonarDataHeader& header) {
    // A sound speed from the sonar is used when it says it is valid and it is one the
    // settings would take; the ranges and samples of the processing are made from it.
    const float c = usableSoundSpeed(header).value_or(services_.general.getWaterSoundSpeed());
    if (c != settings_.soundSpeed) {
        change([&](DisplayChannelSettings& s) { s.soundSpeed = c; });
        recopy();
    }
}

void DisplayChannelProcessor::normalize(const SonarDataHeader& header,
                                        std::span<const uint8_t> samples, int side) {
    const Peak peak = rawPeak(header, samples);  // the scan stays outside the lock
    // Works on the stored values, since settings_ may be behind. The reference gains only go down.
    // With RefGain0 at -10 and RefGain1 at -4, side 0 finding -12 stores -12; side 1 finding -6
    // first stores -6, then both take the lower, -12.
    services_.displaySettings.changeChannel(channel_, [&](DisplayChannelSettings& s) {
        const double tvg = s.pairFlag == 1 ? s.TVG : 0.0;
        const float f = static_cast<float>(
            normalizedRefGain(peak, header.weightingFactor, tvg, s.sampleRate, s.soundSpeed));
        bool changed = false;
        if (side == 0) {
            if (s.RefGain0 > f) {
                s.RefGain0 = s.autoGainLevel = f;
                changed = true;
            }
        } else {
            if (s.RefGain1 > f) {
                s.RefGain1 = s.autoGainLevel = f;
                changed = true;
            }
            // Both sides take the lower base; a change only when a side went lower above.
            const float lower = std::min(s.RefGain0, s.RefGain1);
            s.RefGain0 = s.RefGain1 = s.autoGainLevel = lower;
        }
        return changed;
    });
}

void DisplayChannelProcessor::removeDirectPath(int side) {
    DirectPathParams p;
    const bool port = side == 0;
    const double start = port ? settings_.DirectPath0 : settings_.DirectPath02;
    const double end = port ? settings_.DirectPathn : settings_.DirectPathn2;
    // A window whose start is at or beyond its end turns the removal off.
    p.enable = (port ? settings_.DirectPathEnable : settings_.DirectPathEnable2) != 0 && start < end;
    p.freeze = (port ? settings_.DirectPathFreeze : settings_.DirectPathFreeze2) != 0;
    p.traces = port ? settings_.DirectPathTraces : settings_.DirectPathTraces2;
    p.startSample = samplesForRange(start);
    // The window never reaches beyond the longest trace, however far the ranges are set.
    p.endSample = std::min<int64_t>(samplesForRange(end), p.startSample + kMaxTraceSamples);
    SideArrays& a = sides_[side];
    qv::removeDirectPath(p, a.trace, a.direct);
}

// A pending request goes before the continuous mode and is met by one estimate. settings_ is not
// renewed here, so recopy must run before the next call, or the same request would be answered
// twice.
void DisplayChannelProcessor::takeAutomaticTvg(const std::function<int32_t()>& estimate) {
    if (settings_.autoTvgRequest != settings_.autoTvgDone) {
        const int32_t t = estimate();
        // autoTvgDone stays behind, so the request is tried again on a later call.
        if (t == kNoTvgEstimate) return;
        change([&](DisplayChannelSettings& s) {
            s.autoTvgDone += 1;
            s.TVG = s.TVG2 = t;
            s.RefTVG = static_cast<float>(t);
        });
    } else if (settings_.AutoTvgOn == 1) {
        const int32_t t = estimate();
        if (t == kNoTvgEstimate) return;
        change([&](DisplayChannelSettings& s) {
            // A stored value that is no number starts the smoothing afresh.
            const double previous = std::isfinite(s.RefTVG) ? s.RefTVG : t;
            // RefTVG keeps the fraction that TVG loses. From 20, with estimates of 30, it becomes
            // 20.2, then 20.396, and TVG reaches 21 at the sixth call; smoothing the whole number
            // itself would stay at 20.
            s.RefTVG = static_cast<float>(t * 0.02 + previous * 0.98);
            s.TVG = s.TVG2 = static_cast<int32_t>(clampedTruncation(s.RefTVG));
        });
    }
}

TvgParams DisplayChannelProcessor::tvgParams(const DisplayMessage& record, int side) const {
    TvgParams p;
    p.sedimentSoundSpeed = services_.general.getSedimentSoundSpeed();
    p.sampleRate = settings_.sampleRate;
    p.tvgDbPer100m = side == 0 ? settings_.TVG : settings_.TVG2;
    if (services_.app.traits().rangesInYards) p.tvgDbPer100m *= kMetresPerYard;
    p.limitDb = side == 0 ? settings_.TVGLimit : settings_.TVGLimit2;
    // An index within the record, not from the start of the ping: a bottom at sample 500 in a
    // record starting at 200 gives 300, and a bottom before the record gives a negative index.
    // fabs drops the sign of the stored range.
    p.startIndex = settings_.tvgFromFirstSample == 1
                       ? 0
                       : samplesForRange(std::fabs(settings_.TVGStart)) - record.startSample;
    return p;
}

void DisplayChannelProcessor::applyTvg(DisplayMessage& record, int side) {
    if (!record.trace) return;
    const std::vector<float>& trace = sides_[side].trace;
    qv::applyTvg(tvgParams(record, side), trace,
                 std::span<uint8_t>(record.trace.get(), static_cast<size_t>(record.sampleCount)));
}

void DisplayChannelProcessor::compress(DisplayMessage& record, int side) {
    if (!record.trace) return;
    // Never past the record, whatever its header says.
    const size_t n = std::min<size_t>(record.header.fullSampleCount(),
                                      static_cast<size_t>(record.sampleCount));
    compressTrace(side == 0 ? settings_.Compression : settings_.Compression2,
                  std::span<uint8_t>(record.trace.get(), n));
}

std::unique_ptr<DisplayMessage> DisplayChannelProcessor::newRecord(size_t samples,
                                                                   const SonarDataHeader& header,
                                                                   int32_t source, int32_t side, bool filled) {
    auto record = filled ? std::make_unique<DisplayMessage>(static_cast<int32_t>(samples), DisplayMessage::Unfilled{})
                         : std::make_unique<DisplayMessage>(static_cast<int32_t>(samples));
    record->source = source;
    record->header = header;
    record->startSample = startSampleOf(header);
    record->startFrequency = static_cast<float>(header.fullStartFrequency() / 100.0);
    record->endFrequency = static_cast<float>(header.fullEndFrequency() / 100.0);
    record->subsystemCode = settings_.subsystemCode;
    record->displayChannel = channel_;
    record->side = side;
    return record;
}

// Live pings are thinned to one print per interval, except marked ones; playback prints each ping
// and may wait for the printer.
void DisplayChannelProcessor::print(const DisplayMessage& first, const DisplayMessage* second,
                                    int32_t source, bool marked) {
    if (settings_.printEnable != 1 || !services_.printer || !services_.printerControl) return;
    PrinterControl& control = *services_.printerControl;
    const int32_t idx = control.modelIndex();
    // The index selects from kPrintIntervalMs, so a model outside 0 to 12 prints nothing.
    if (idx < 0 || idx > 12) return;
    const uint32_t interval = static_cast<uint32_t>(kPrintIntervalMs[idx]);
    const uint32_t now = first.header.millisecondsToday;
    // Unsigned, so it wraps when the time of day starts again at midnight: from 86399900 to 500
    // gives 4208567896, which passes the interval and prints at once.
    const uint32_t elapsed = now - lastPrintTime_;
    const bool playback = source == MessageSourcePlayback;
    if (elapsed < interval && !playback && !marked) return;
    lastPrintTime_ = now;
    const int32_t lines = control.linesPerPing();
    // Each queued line owns its copies, since queueLine takes the record by move; a copy that
    // fails ends the printing of this ping.
    auto item = [&]() -> std::unique_ptr<HardCopyLineRecord> {
        auto it = std::make_unique<HardCopyLineRecord>();
        it->Kind = second ? HardCopyLineRecord::kSideScanPair : HardCopyLineRecord::kSingleChannel;
        it->First = newDisplayMessage(first);
        if (second) it->Second = newDisplayMessage(*second);
        if (!it->First || (second && !it->Second)) return nullptr;
        return it;
    };
    if (playback) {
        // Lines must not be lost in playback: the printer may wait, and the file waits for it.
        const int32_t count = second ? std::max(lines, 1) : 1;
        for (int32_t i = 0; i < count; ++i) {
            auto it = item();
            if (!it) return;
            const bool refused =
                services_.printer->queueLine(std::move(it), true) == HardCopySink::kRefused;
            if (refused) {
                control.disablePrinting();
                settings_.printEnable = 0;
            }
            pauseOnProgramClock(kPlaybackPrintPauseMs);
            if (refused) return;
        }
        return;
    }
    // A ping that fires the print (interval reached or marked) gives at least one line.
    int64_t count = 1;
    // Covers the time since the last print: at an interval of 40 ms, 130 ms give 3 lines when
    // lines is 4, and a mark after 10 ms gives 0, raised to 1. The test for 2 or more also keeps
    // the bounds of clamp in order.
    if (second && lines >= 2) count = std::clamp<int64_t>(elapsed / interval, 1, lines);
    for (int64_t i = 0; i < count; ++i) {
        auto it = item();
        if (!it) return;
        if (services_.printer->queueLine(std::move(it), false) != HardCopySink::kRefused) {
            printFailures_ = 0;
            continue;
        }
        // Counts refusals in a row, also across pings; an accepted line sets it back to 0.
        if (++printFailures_ >= kFailuresBeforePrinterOff) {
            control.disablePrinting();
            settings_.printEnable = 0;
            // Written to the store too, or a later recopy could turn printing on again.
            change([](DisplayChannelSettings& s) { s.printEnable = 0; });
            return;
        }
    }
}

void DisplayChannelProcessor::capture(const DisplayMessage& first, const DisplayMessage* second) {
    if (settings_.captureEnable == 0 || !services_.capture) return;
    const int32_t copies =
        services_.captureControl ? services_.captureControl->replicationCount(channel_) : 1;
    for (int32_t i = 0; i < copies; ++i) {
        auto it = std::make_unique<HardCopyLineRecord>();
        it->Kind = second ? HardCopyLineRecord::kSideScanPair : HardCopyLineRecord::kSingleChannel;
        it->First = newDisplayMessage(first);
        if (second) it->Second = newDisplayMessage(*second);
        if (!it->First || (second && !it->Second)) return;
        // Unlike live printing, the first refusal ends the capture. With captureEnable cleared in
        // settings_, the next call returns at its first test unless a recopy has set it again.
        if (services_.capture->queueLine(std::move(it), false) == HardCopySink::kRefused) {
            if (services_.captureControl) services_.captureControl->deactivate(channel_);
            settings_.captureEnable = 0;
            return;
        }
    }
}

// The record holds its own copy of the header, so it can outlive the ping it came from.
void DisplayChannelProcessor::queueNavRecord(const SonarDataHeader& header, float value) {
    if (!services_.navFile) return;
    auto record = std::make_unique<NavFileRecord>();
    record->header = header;
    record->displayChannel = channel_;
    record->value = value;
    services_.navFile->enqueue(std::move(record));  // a record not taken is freed here
}

}  // namespace qv
