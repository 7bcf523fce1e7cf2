/*
 * Matches bathymetry messages of equal ping number and turns each pair into display lists and a
 * binned pair. addBathymetry() holds at most one message between calls; when its match comes, the
 * two copies go through the quality bits, the gates, the binning and the feeds of unbinned data,
 * in that order. binPair() feeds the displays that take binned data and then gives the result to
 * the bus. roll_ and soundSpeed_ come from attitude and environment messages and apply to pairs
 * completed after them.
 */
#include "display/dataproc/OkarnBathyProcessor.h"

#include "common/engineresults/BathySensorMessages.h"
#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "display/store/DisplaySettings.h"
#include "platform/MessageBoxService.h"

#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

void outOfMemory(const char* caption, int code) {
    platform::MessageBoxService::instance().fatalExit(caption, "Memory Allocation Error", code);
}

uint32_t pingNumberOf(const SonarMessage& m) {
    const auto body = BathymetryBody::parse(m.body());
    return body ? body->head().pingNumber : 0;
}

}  // namespace

OkarnBathyProcessor::OkarnBathyProcessor(const DataProcessorServices& services)
    : services_(services) {}

// A held ping can itself be numbered 0, so holding() is what tells whether a side is held.
uint32_t OkarnBathyProcessor::heldPingNumber() const {
    return held_ ? pingNumberOf(*held_) : 0;
}

// A body that yields no roll leaves the last value in place; binPair() hands it to the binning by
// distance.
void OkarnBathyProcessor::setAttitude(const SonarMessage& message) {
    if (const auto roll = bathyAttitudeRoll(message.body())) roll_ = *roll;
}

// Keeps the last speed when the body yields none. gateSide() scales both the sounding distances
// and the altitude with it.
void OkarnBathyProcessor::setEnvironment(const SonarMessage& message) {
    if (const auto c = bathyEnvironmentSoundSpeed(message.body())) soundSpeed_ = *c;
}

// Without a parameter source all limits are 0.
BathyProcessingLimits OkarnBathyProcessor::limits() const {
    return services_.bathyParameters ? services_.bathyParameters->limits() : BathyProcessingLimits{};
}

// True means only that the body was well formed; the message may have been ignored or merely held.
bool OkarnBathyProcessor::addBathymetry(const SonarMessage& message, int32_t source) {
    const auto body = BathymetryBody::parse(message.body());
    if (!body) return false;

    // One snapshot serves this whole call, including the feeds inside binPair().
    services_.processing.displaySettings.copyBathyDisplay(display_);
    const BathyBinningSettings& binning = services_.binning;
    const int32_t method = binning.binningMethod.load();
    const bool interferometry = display_.interferometryOpen == 1 && display_.interferometryArea.usable();
    const bool uncertainty = display_.uncertaintyMode != 0 && display_.uncertaintyArea.usable();
    const bool binned = display_.binningOpen == 1 && display_.binningArea.usable();
    // The seafloor display needs no test here: it is fed only from binned pairs, which already
    // require a non-zero method.
    if (!interferometry && !uncertainty && !binned && method == 0) return true;

    const uint32_t ping = body->head().pingNumber;
    if (!held_) {
        held_ = copyMessage(message);
        if (!held_) outOfMemory("No Available Memory", -700);
        return true;
    }
    // With ping 12 held, 11 is ignored, 13 replaces it and 12 completes the pair.
    const uint32_t heldPing = heldPingNumber();
    if (heldPing > ping) return true;  // an older side: the newer one stays held
    SonarMessagePtr copy = copyMessage(message);
    if (!copy) {
        outOfMemory("No Available Memory", -700);
        return true;
    }
    if (heldPing < ping) {
        held_ = std::move(copy);
        return true;
    }

    // Taking the side out leaves nothing held, so the next ping starts afresh.
    SonarMessagePtr partner = std::move(held_);
    if (binning.WaterColumnFilter.load() == 0) {
        clearQualityBits(*copy);
        clearQualityBits(*partner);
    }
    // Gating comes before binning and the feeds, so that both receive the marks.
    gateSoundings(*copy, *partner);
    if (method != 0) binPair(*copy, *partner);
    // Mode 1 takes the unbinned pair; mode 2 is served in binPair().
    if (display_.uncertaintyMode == 1 && display_.uncertaintyArea.usable() && source != MessageSourceDisplay)
        feedUncertainty(*copy, *partner);
    if (interferometry && source != MessageSourceDisplay) feedInterferometry(*copy, *partner);
    return true;
}

// Flags of 0xC3 become 0x41: the gated mark 0x40 survives the mask.
void OkarnBathyProcessor::clearQualityBits(SonarMessage& message) {
    const auto body = BathymetryBody::parse(message.body());
    if (!body) return;
    for (uint32_t i = 0; i < body->count(); ++i)
        setSoundingFlags(message.body(), i, soundingFlags(message.body(), i) & kQualityBitsMask);
}

// Both pointers are set even when the result is false, so the result must be tested before the
// bodies are used.
bool OkarnBathyProcessor::orderPair(const SonarMessage& a, const SonarMessage& b,
                                    const SonarMessage*& port, const SonarMessage*& starboard) {
    port = a.header.channel == 0 ? &a : &b;
    starboard = a.header.channel == 0 ? &b : &a;
    return BathymetryBody::parse(a.body()) && BathymetryBody::parse(b.body());
}

// Marks soundings beyond the limits but leaves them in the body, and removes no mark already
// there. The comparisons are strict: a sounding exactly on a limit passes.
void OkarnBathyProcessor::gateSide(SonarMessage& message, float angleLimit, float swathLimit) const {
    const auto body = BathymetryBody::parse(message.body());
    if (!body) return;
    const BathyBinningSettings& binning = services_.binning;
    // Metres of one-way range per nanosecond of two-way time: 7.5e-7 at 1500 m/s, so 40000000 ns
    // is 30 m.
    const double k = soundSpeed_ / 2e9;
    const bool swathGate = binning.EnableMaxSwathGate.load() == 1;
    // The gate is a full swath width in multiples of the altitude, halved for one side: 30 m of
    // altitude and a gate of 8 allow 120 m.
    const double maxSwath = body->head().altitudeTimeNs * k * binning.maxSwathGate.load() * 0.5;
    for (uint32_t i = 0; i < body->count(); ++i) {
        const BathymetrySounding s = body->sounding(i);
        const double a = s.angle * static_cast<double>(body->head().degreesPerAngleUnit);
        bool gated = a > angleLimit;
        if (!gated) {
            // Horizontal distance from the slant range: 60 degrees at 30 m gives about 26 m.
            const double x = std::sin(a * kRadiansPerDegree) * body->twoWayTimeNs(s.sampleIndex) * k;
            gated = x > swathLimit || (swathGate && x > maxSwath);
        }
        if (gated) setSoundingFlags(message.body(), i, s.flags | kGatedFlag);
    }
}

// The two sides may come in either order; the channel decides which limits apply.
void OkarnBathyProcessor::gateSoundings(SonarMessage& a, SonarMessage& b) const {
    SonarMessage& port = a.header.channel == 0 ? a : b;
    SonarMessage& starboard = a.header.channel == 0 ? b : a;
    const BathyBinningSettings& binning = services_.binning;
    gateSide(port, binning.angleLimitPort.load(), binning.swathLimitPort.load());
    gateSide(starboard, binning.angleLimitStbd.load(), binning.swathLimitStbd.load());
}

void OkarnBathyProcessor::binPair(const SonarMessage& a, const SonarMessage& b) {
    const SonarMessage* port = nullptr;
    const SonarMessage* starboard = nullptr;
    if (!orderPair(a, b, port, starboard)) return;
    SonarMessagePtr outPort = allocateMessage(kBinnedBodySize);
    SonarMessagePtr outStarboard = allocateMessage(kBinnedBodySize);
    if (!outPort || !outStarboard) {
        outOfMemory("Out of Memory", -701);
        return;
    }
    outPort->header = port->header;
    // The copied header brings the body size of the unbinned message, so the size of the new body
    // must be set again.
    outPort->header.bodySize = kBinnedBodySize;
    outStarboard->header = starboard->header;
    outStarboard->header.bodySize = kBinnedBodySize;

    PairBinning* binner = services_.binner;
    // Stays non-zero without a binner or with a method other than 1 and 2, so nothing is fed or
    // posted.
    int result = -1;
    const int32_t method = services_.binning.binningMethod.load();
    if (binner && method == 1)
        result = binner->binByDistance(port->body(), starboard->body(), outPort->body(),
                                       outStarboard->body(), soundSpeed_, roll_);
    else if (binner && method == 2)
        result = binner->binByAngle(port->body(), starboard->body(), outPort->body(), outStarboard->body());
    if (result != 0) return;

    // The feeds run before the posting, which gives both messages away.
    if (display_.uncertaintyMode == 2 && display_.uncertaintyArea.usable()) feedUncertainty(*outPort, *outStarboard);
    if (display_.binningOpen == 1 && display_.binningArea.usable()) feedBinning(*outPort, *outStarboard);
    if (display_.seafloorOpen == 1 && display_.seafloorArea.usable()) feedSeafloor(*outPort, *outStarboard);
    MessageProcessor* bus = services_.processing.displayBus;
    if (!bus) return;
    // Waits while the bus is full; a block a stopping bus does not take is freed here.
    bus->postWhenRoom(std::move(outPort), MessageSourceDisplay, 0);
    bus->postWhenRoom(std::move(outStarboard), MessageSourceDisplay, 0);
}

}  // namespace qv
