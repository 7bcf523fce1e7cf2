#pragma once
// The settings and working state of one display channel: routing, gains, TVG, normalisation,
// bottom and layer tracking, heave, direct-path removal, zoom and reflection calibration,
// with the change count through which readers notice changes.
//
// The six shared records live in the DisplaySettings and are written only as one step of it
// (DisplaySettings::changeChannel, updateChannel). Readers keep a copy of their own and refresh it
// with DisplaySettings::copyChannelIfChanged. A copy is a plain value: the held samples are an
// immutable shared block, so a copy can never free or change what the shared record holds.
//
// The change count also follows the general settings: the record remembers the general
// change count it last saw (generalEpoch), and reading its count while that differs counts as
// one more change, so a change of e.g. the general water sound speed makes every channel's
// readers copy once.

#include <cstdint>
#include <memory>

#include "common/messages/SonarDataHeader.h"
#include "core/app/SystemType.h"

namespace qv::settings {
class Profile;
}

namespace qv {

struct DisplayChannelSettings {
    static constexpr int kChannelCount = 6;
    static constexpr const char* kSectionFormat = "DisplayProcessing%d";
    // Bottom-track threshold: dB for the sub-bottom channels 0 and 1 (the bottom-track page holds
    // them to settings::kSubBottomTrackThreshold), percent for the others.
    static constexpr float kDbThresholdDefault = -10.0f;
    static constexpr float kPercentThresholdDefault = 0.0f;
    // The survey edition's towfish needs a fixed hold-off instead of the stored one.
    static constexpr float kFixedHoldoff = 1.0f;
    // The operator's compression range in dB; value / 5 picks one of the seven curves, and a
    // value outside would pick none and blank the trace.
    static constexpr int32_t kCompressionMin = 0, kCompressionMax = 30;

    // Side held for pairing the two sides of one ping.
    SonarDataHeader heldHeader{};
    std::shared_ptr<const uint8_t[]> heldSamples;
    int32_t heldChannel = -1;
    int32_t heldSampleBytes = 0;
    uint8_t holding = 0;

    int32_t printEnable = 0;
    int32_t captureEnable = 0;
    int32_t navFileEnable = 0;
    uint8_t pairFlag = 0;  // shows sonar channels n (port) and n + 1 (starboard)

    // Side 0 is a single channel's only side and the port side of a pair; side 1 starboard.
    int32_t TVG = 0;  // dB per 100 m
    int32_t TVG2 = 0;
    int32_t TVGLimit = 60;  // dB
    int32_t TVGLimit2 = 60;
    float RefTVG = 0;
    uint8_t tvgFromFirstSample = 1;
    int32_t Gain = 0;  // dB
    int32_t Gain2 = 0;
    int32_t gainOffset = 0;
    int32_t gainOffset2 = 0;
    float RefGain0 = 0;  // dB: 32767 x 10^(-RefGain0/20) maps to 255 before gain
    float RefGain1 = 0;
    float autoGainLevel = 0;
    int32_t Compression = 0;  // level = value / 5
    int32_t Compression2 = 0;
    uint8_t AutoNormalizeOn = 0;
    int32_t normalizeRequest = 0;  // a request is pending while it differs from normalizeDone
    int32_t normalizeDone = 0;
    uint8_t AutoTvgOn = 0;
    int32_t autoTvgRequest = 0;
    int32_t autoTvgDone = 0;

    // Routing.
    int32_t sonarChannel = -1;
    int32_t subsystemCode = -1;
    int32_t displayKind = -1;
    int32_t byteTraceMode = 2;  // 1 magnitude without gain, 2 with gain, other none

    float TVGStart = 0;  // bottom range (m)
    float TrackRange = 0;
    float TrackThreshold = 0;
    int32_t TrackEnable = 0;
    // Set by the bottom-track pages with every threshold or minimum-altitude change.
    uint8_t trackChanged = 0;
    float Holdoff = 0;  // m
    float LayerStart = 0;
    float LayerRange = 0;
    float LayerThreshold = 0;
    int32_t LayerEnable = 0;
    int32_t LayerHoldOff = 0;
    float rcTimeConst = 0;  // pings
    float rcCalValue = 0;  // dB
    double Zoom = 1.0;
    int32_t ZoomAverage = 0;
    int32_t HeaveTimeConst = 0;  // pings, 1..499 in use
    int32_t HeaveSource = 0;  // 1 bottom track, 2 header, other none
    float sampleRate = 25000;  // Hz
    float soundSpeed = 1500;  // m/s

    float DirectPath0 = 0;  // m
    float DirectPathn = 0;
    int32_t DirectPathTraces = 0;
    int32_t DirectPathFreeze = 0;
    int32_t DirectPathEnable = 0;
    float DirectPath02 = 0;
    float DirectPathn2 = 0;
    int32_t DirectPathTraces2 = 0;
    int32_t DirectPathFreeze2 = 0;
    int32_t DirectPathEnable2 = 0;

    int32_t generalEpoch = -1;  // general settings change count seen at the last change
    int32_t changeCount = -1;

    // One change made: raises the count and takes the general count in force.
    void markChanged(int32_t generalChangeCount);
    // The count, first raised once when the general settings changed since it was last read.
    int32_t currentChangeCount(int32_t generalChangeCount);

    // Section "DisplayProcessing<channel>" of the application profile; each raises the count.
    void loadSettings(const settings::Profile& profile, int channel, SystemType systemType);
    void saveSettings(const settings::Profile& profile, int channel);
};

}  // namespace qv
