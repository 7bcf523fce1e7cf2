#pragma once
// The processing of one display channel: a completed side-scan pair becomes two display
// records, a single (sub-bottom) channel's ping one. The steps: reference gain and gain,
// normalisation and automatic TVG, direct-path removal, the bottom (manual, header, tracked
// or detected, or the current altitude), the TVG ramp, compression, heave correction and the
// bottom reflection level; then the hand-overs to the printer, image capture, the coverage
// feed, the navigation file and the display queue.
//
// One processor per display channel, owned by the display data processor and called on the
// sonarInputBus worker only. The side-scan channels share the one bottom tracker of the
// program, so that every side-scan frequency's tracks are fused into one altitude. It works on a private copy of the channel's settings, taken
// again whenever the shared record's change count moved; values it derives from the data are
// written to the shared record as one step of the display settings.
//
// Raw sides are never shortened: the pair's smaller sample count shapes the display records
// only, so whatever forwards the received sides to the displayBus (and so to recording)
// forwards every sample the sonar sent. The received headers get only what the processing
// settles for the ping: a zero sample interval taken as 1000 ns, the pair's common mark and
// the altitude used.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessageHeader.h"
#include "display/kernels/BottomTracker.h"
#include "display/kernels/FirstReturnDetector.h"
#include "display/processing/ProcessingServices.h"
#include "display/processing/TraceSteps.h"
#include "display/store/DisplayChannelSettings.h"
#include "display/store/DisplayMessage.h"

namespace qv {

class GeneralSettings;

// The general settings that choose a ping's bottom, taken as one consistent set.
struct BottomSettings {
    bool altitudeOverride = false;
    float manualBottom = 0;
    int32_t trackSource = 0;
    bool noTrackBottomGantorController = false;
};
BottomSettings bottomSettings(const GeneralSettings& general);

class DisplayChannelProcessor {
public:
    // Print intervals (ms) by printer model index.
    static constexpr int32_t kPrintIntervalMs[13] = {150, 100, 150, 150, 150, 150, 150,
                                                      150, 150, 150, 750, 750, 50};
    static constexpr int kFailuresBeforePrinterOff = 5;
    static constexpr int64_t kPlaybackPrintPauseMs = 50;
    static constexpr uint32_t kMinPairSamples = 50;
    static constexpr int64_t kDetectorResetMs = 5000;
    static constexpr uint16_t kReflectionRecordTag = 259;

    // One side of a ping as received: its header (edited in place, see above) and the sample
    // bytes that follow it in the message body.
    struct PingSide {
        SonarDataHeader* header = nullptr;
        std::span<const uint8_t> samples;
    };

    // `tracker` is the program's one bottom tracker, shared by every display channel; it
    // outlives the processor.
    DisplayChannelProcessor(int displayChannel, const ProcessingServices& services,
                            display::BottomTracker& tracker);

    // One completed pair (first = port, the lower sonar channel). Pairs with fewer than
    // kMinPairSamples samples on either side are ignored.
    void processSideScanChannel(const SonarMessageHeader& message, PingSide first,
                                PingSide second, int32_t source);

    // One ping of a single channel; `header` is the received ping's header.
    void processSingleChannel(const SonarMessageHeader& message, SonarDataHeader& header,
                              std::span<const uint8_t> samples, int32_t source);

    // After processSingleChannel: posts the ReflectionCoefficientMessage of the ping on the
    // displayBus when its reflection level is valid. Returns whether one was queued.
    bool postDisplayValues(const SonarMessageHeader& message, const SonarDataHeader& header);

    int displayChannel() const { return channel_; }
    const DisplayChannelSettings& settings() const { return settings_; }
    // metres <-> samples with the settings copy's rate and sound speed.
    int64_t samplesForRange(double range) const;
    double rangeForSamples(double samples) const;

    // Reflection state of the latest single-channel ping.
    struct Reflection {
        float smoothed = 0;
        bool valid = false;
        float level = 0;
        float timeMs = 0;
    };
    const Reflection& reflection() const { return reflection_; }
    const HeaveRing& heaveRing() const { return heave_; }

private:
    // Takes the shared record again when it changed.
    void recopy();
    // A change of the shared record as one step, with markChanged.
    void change(const std::function<void(DisplayChannelSettings&)>& write);
    // The bottom range into the shared record and the copy, without counting as a change.
    void storeBottom(float range);

    GainParams gainParams(int side, const SonarDataHeader& header) const;
    void takeSampleRate(SonarDataHeader& header);
    void takeSoundSpeed(const SonarDataHeader& header);
    void normalize(const SonarDataHeader& header, std::span<const uint8_t> samples, int side);
    void removeDirectPath(int side);
    void applyTvg(DisplayMessage& record, int side);
    void compress(DisplayMessage& record, int side);
    // A pending automatic TVG request is served by one valid estimate; with automatic TVG
    // on, every valid estimate is smoothed into the TVG. An invalid one changes nothing.
    void takeAutomaticTvg(const std::function<int32_t()>& estimate);
    TvgParams tvgParams(const DisplayMessage& record, int side) const;
    bool trackPairBottom(const DisplayMessage& a, const DisplayMessage& b);
    bool detectSingleBottom(const DisplayMessage& record, const SonarDataHeader& header);
    void shiftForHeave(const SonarDataHeader& header, std::span<uint8_t> values);
    // The bottom reflection level around `bottom`, the bottom sample in the received
    // (unshifted) samples.
    void measureReflection(DisplayMessage& record, std::span<const uint8_t> samples,
                           int64_t bottom);

    // Hand-overs. second is null for single channels.
    void print(const DisplayMessage& first, const DisplayMessage* second, int32_t source,
               bool marked);
    void capture(const DisplayMessage& first, const DisplayMessage* second);
    void queueNavRecord(const SonarDataHeader& header, float value);

    // A record of the ping; `filled`: the caller writes every byte of both its traces.
    std::unique_ptr<DisplayMessage> newRecord(size_t samples, const SonarDataHeader& header,
                                              int32_t source, int32_t side, bool filled = false);

    const int channel_;
    ProcessingServices services_;
    DisplayChannelSettings settings_;

    int32_t lastMarkNumber_ = 0;
    int32_t printFailures_ = 0;
    uint32_t lastPrintTime_ = 0;
    float level_[2]{};
    Reflection reflection_;
    HeaveRing heave_;
    SideArrays sides_[2];
    std::vector<std::pair<float, uint32_t>> reflectionWork_;
    display::BottomTracker& tracker_;
    display::FirstReturnDetector detector_;
    bool detectorSeen_ = false;
    int32_t detectorSeconds_ = 0;
    int32_t detectorMilliseconds_ = 0;
    int32_t detectorStart_ = 0;
    float detectorHoldoff_ = 0;
};

}  // namespace qv
