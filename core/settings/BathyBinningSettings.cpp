/*
 * Keeps the bathymetry binning record in step between the settings profile, the program's threads
 * and the peers on the command bus. Values from the profile and from a received body pass through
 * the same range rules before they are stored. Loading and receiving store the fields and raise
 * changeCount without sending; markChanged is the path that raises the count and also posts the
 * record. The bus and the swath width source are plugged in from outside, and both may be absent.
 */
#include "core/settings/BathyBinningSettings.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/MessageProcessor.h"

namespace qv {

namespace {

constexpr float kDefaultDistanceBinSize = 0.3f;
constexpr float kDefaultAngleBinSize = 0.5f;
constexpr float kDefaultMaxSwathGate = 10.0f;
constexpr float kMaxRangeDisplay = 200.0f;
constexpr float kAngleLimit = 100.0f;

int32_t ruleBinningMethod(int32_t v) {
    return v == 1 || v == 2 ? v : 1;
}
// An out-of-range size falls back to the default instead of the nearest limit: 5.0 gives 0.3, not
// 4.0. NaN fails both comparisons and so gives the default too.
float ruleDistanceBinSize(float v) {
    return v >= 0.025f && v <= 4.0f ? v : kDefaultDistanceBinSize;
}
float ruleAngleBinSize(float v) {
    return v >= 0.25f && v <= 2.0f ? v : kDefaultAngleBinSize;
}
float ruleMaxSwathGate(float v) {
    return v >= 2.0f && v <= 24.0f ? v : kDefaultMaxSwathGate;
}
int32_t ruleEnableMaxSwathGate(int32_t v) {
    return v == 1 ? 1 : 0;
}
// The opposite leaning to ruleEnableMaxSwathGate: a stray 5 turns this filter on but leaves the
// gate off, so each falls to its own default.
int32_t ruleWaterColumnFilter(int32_t v) {
    return v == 0 ? 0 : 1;
}

}  // namespace

void BathyBinningSettings::setCommandBus(MessageProcessor* bus) {
    commandBus_ = bus;
}

// The function is stored without a lock and loading is what calls it, so a source set later has no
// effect on the limits until the next load.
void BathyBinningSettings::setSwathWidthSource(std::function<float()> source) {
    swathWidthSource_ = std::move(source);
}

void BathyBinningSettings::start() {
    // fetch_or returns the flags as they were before, so of several callers just one gets past
    // this line.
    if (flags.fetch_or(kStarted) & kStarted) return;
    if (!(flags & kLoaded)) loadSettings();
}

void BathyBinningSettings::loadSettings() {
    settings::ProfileSection ps(app_.profile(), kSection);
    binningMethod = ruleBinningMethod(ps.readIntOrStore("binningMethod", 1, false));
    AutoDistanceBinningDepth = ps.readIntOrStore("AutoDistanceBinningDepth", 0, false) != 0;
    distanceBinSize =
        ruleDistanceBinSize(ps.readFloatOrStore("distanceBinSize", kDefaultDistanceBinSize, false));
    // Derived from the size after its rule: 0.3 m x 800 bins gives 240 m.
    swathWidth = distanceBinSize * static_cast<float>(kBinsPerSide * 2);
    angleBinSize =
        ruleAngleBinSize(ps.readFloatOrStore("angleBinSize", kDefaultAngleBinSize, false));
    maxSwathGate =
        ruleMaxSwathGate(ps.readFloatOrStore("maxSwathGate", kDefaultMaxSwathGate, false));
    EnableMaxSwathGate = ruleEnableMaxSwathGate(ps.readIntOrStore("EnableMaxSwathGate", 0, false));
    WaterColumnFilter = ruleWaterColumnFilter(ps.readIntOrStore("WaterColumnFilter", 1, false));
    maxRangeDisplay = kMaxRangeDisplay;
    if (swathWidthSource_) {
        // The source gives the full width, so 120 m becomes a limit of 60 m on each side.
        float half = swathWidthSource_() / 2.0f;
        swathLimitPort = half;
        swathLimitStbd = half;
    }
    angleLimitPort = kAngleLimit;
    angleLimitStbd = kAngleLimit;
    flags.fetch_or(kLoaded);
    // Raised after the fields are stored, so a reader that sees the new count also sees the loaded
    // values.
    changeCount.fetch_add(1);
}

// The swath width, display range and limits are not written, because loading derives them or sets
// them from constants.
void BathyBinningSettings::saveSettings() {
    settings::ProfileSection ps(app_.profile(), kSection);
    ps.writeInt("binningMethod", binningMethod);
    ps.writeInt("AutoDistanceBinningDepth", AutoDistanceBinningDepth);
    ps.writeFloat("distanceBinSize", distanceBinSize);
    ps.writeFloat("angleBinSize", angleBinSize);
    ps.writeFloat("maxSwathGate", maxSwathGate);
    ps.writeInt("EnableMaxSwathGate", EnableMaxSwathGate);
    ps.writeInt("WaterColumnFilter", WaterColumnFilter);
}

void BathyBinningSettings::markChanged() {
    changeCount.fetch_add(1);
    if (hasBathymetry(app_.systemType)) send();
}

BathyBinningSettingsBody BathyBinningSettings::messageBody() const {
    // Zero-initialised so that the zero and spare fields go out as zeros.
    BathyBinningSettingsBody body{};
    body.binningMethod = binningMethod;
    body.binsPerSide = kBinsPerSide;
    body.distanceBinSize = distanceBinSize;
    body.swathWidth = swathWidth;
    body.angleBinSize = angleBinSize;
    body.maxRangeDisplay = maxRangeDisplay;
    body.swathLimitPort = swathLimitPort;
    body.swathLimitStbd = swathLimitStbd;
    body.angleLimitPort = angleLimitPort;
    body.angleLimitStbd = angleLimitStbd;
    body.maxSwathGate = maxSwathGate;
    body.EnableMaxSwathGate = EnableMaxSwathGate;
    body.WaterColumnFilter = WaterColumnFilter;
    return body;
}

bool BathyBinningSettings::setFromMessage(std::span<const uint8_t> bytes) {
    // The trailing spare bytes are not required: 56 of the 64 body bytes are enough.
    constexpr size_t kUsed = offsetof(BathyBinningSettingsBody, spare);
    if (bytes.size() < kUsed) return false;
    BathyBinningSettingsBody b{};
    std::memcpy(&b, bytes.data(), kUsed);
    // A peer's values pass the same rules as the file's; a value that is not a finite number
    // leaves the field as it was.
    auto takeFinite = [](std::atomic<float>& field, float v) {
        if (std::isfinite(v)) field = v;
    };
    // The peer's binsPerSide is not taken; this side keeps its constant 400.
    binningMethod = ruleBinningMethod(b.binningMethod);
    distanceBinSize = ruleDistanceBinSize(b.distanceBinSize);
    takeFinite(swathWidth, b.swathWidth);
    angleBinSize = ruleAngleBinSize(b.angleBinSize);
    takeFinite(maxRangeDisplay, b.maxRangeDisplay);
    takeFinite(swathLimitPort, b.swathLimitPort);
    takeFinite(swathLimitStbd, b.swathLimitStbd);
    takeFinite(angleLimitPort, b.angleLimitPort);
    takeFinite(angleLimitStbd, b.angleLimitStbd);
    maxSwathGate = ruleMaxSwathGate(b.maxSwathGate);
    EnableMaxSwathGate = ruleEnableMaxSwathGate(b.EnableMaxSwathGate);
    WaterColumnFilter = ruleWaterColumnFilter(b.WaterColumnFilter);
    changeCount.fetch_add(1);
    return true;
}

bool BathyBinningSettings::send() {
    // Read once, so the pointer tested for null is the one used for posting even if setCommandBus
    // runs meanwhile.
    MessageProcessor* bus = commandBus_;
    if (!bus) return false;
    SonarMessagePtr message = makeMessage(BathyBinningSettingsMessage, kBodySize, CommandSet);
    if (!message) return false;
    BathyBinningSettingsBody body = messageBody();
    std::memcpy(message->body().data(), &body, sizeof body);
    // A message the bus did not take is freed here when the pointer goes.
    return bus->postMessage(std::move(message), MessageSourceLocal) == kPostQueued;
}

}  // namespace qv
