/*
 * Holds the process-wide bathymetry binning settings, loads and saves them in a profile section,
 * and exchanges them as the body of the 7003 message. Values from the profile and from a peer go
 * through the same rule functions, which replace what is out of range. After changing fields, a
 * caller uses markChanged, which raises the change count and sends the message on systems with
 * bathymetry. The poster has to be set before anything can be sent, and the swath width source
 * before loading if the swath limits are to come from it.
 */
#include "display/general/BathyBinningSettings.h"

#include <cmath>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "display/general/CommandPoster.h"

namespace qv {

namespace {

constexpr float kDefaultDistanceBinSize = 0.3f;
constexpr float kDefaultAngleBinSize = 0.5f;
constexpr float kDefaultMaxSwathGate = 10.0f;
constexpr float kMaxRangeDisplay = 200.0f;
constexpr float kAngleLimit = 100.0f;

int32_t ruleBinningMethod(int32_t v) { return v == 1 || v == 2 ? v : 1; }
// NaN fails both comparisons, so it too yields the default; the same holds for the other float
// rules.
float ruleDistanceBinSize(float v) { return v >= 0.025f && v <= 4.0f ? v : kDefaultDistanceBinSize; }
float ruleAngleBinSize(float v) { return v >= 0.25f && v <= 2.0f ? v : kDefaultAngleBinSize; }
float ruleMaxSwathGate(float v) { return v >= 2.0f && v <= 24.0f ? v : kDefaultMaxSwathGate; }
// Unknown values fall to opposite sides in these two switches: a 2 turns the swath gate off here
// but the water column filter on below.
int32_t ruleEnableMaxSwathGate(int32_t v) { return v == 1 ? 1 : 0; }
int32_t ruleWaterColumnFilter(int32_t v) { return v == 0 ? 0 : 1; }

void putU32(uint8_t* p, uint32_t v) {
    // Shifting out the bytes makes the message little-endian whatever the host's byte order.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putI32(uint8_t* p, int32_t v) { putU32(p, static_cast<uint32_t>(v)); }
void putF32(uint8_t* p, float v) {
    uint32_t bits;
    // Copies the bit pattern; reading the float through an integer pointer would break the
    // aliasing rules.
    std::memcpy(&bits, &v, 4);
    putU32(p, bits);
}
uint32_t getU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t getI32(const uint8_t* p) { return static_cast<int32_t>(getU32(p)); }
float getF32(const uint8_t* p) {
    uint32_t bits = getU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Body offsets of the 7003 message.
enum Offset : size_t {
    // Each field takes four bytes. Bytes 0 to 3 have no entry: messageBody leaves them zero and
    // setFromMessage does not read them.
    kOffMethod = 4,
    kOffBins = 8,
    kOffDistanceBinSize = 12,
    kOffSwathWidth = 16,
    kOffAngleBinSize = 20,
    kOffMaxRangeDisplay = 24,
    kOffSwathLimitPort = 28,
    kOffSwathLimitStbd = 32,
    kOffAngleLimitPort = 36,
    kOffAngleLimitStbd = 40,
    kOffMaxSwathGate = 44,
    kOffEnableMaxSwathGate = 48,
    kOffWaterColumnFilter = 52,
    // Also the shortest body setFromMessage accepts; further bytes are ignored.
    kOffEnd = 56,
};

}  // namespace

BathyBinningSettings& getBathyBinningSettings() {
    // Built on the first call; the language guarantees a single construction even when threads
    // race here.
    static BathyBinningSettings settings;
    return settings;
}

void BathyBinningSettings::setCommandPoster(CommandPoster* poster) { poster_ = poster; }

void BathyBinningSettings::setSwathWidthSource(std::function<float()> source) {
    swathWidthSource_ = std::move(source);
}

void BathyBinningSettings::start() {
    // fetch_or returns the flags as they were before, so only the first caller gets past this
    // line.
    if (flags.fetch_or(kStarted) & kStarted) return;
    // Skipped when loadSettings was already called directly, so that values changed since then are
    // not overwritten.
    if (!(flags & kLoaded)) loadSettings();
}

void BathyBinningSettings::loadSettings() {
    settings::ProfileSection ps(kSection);
    binningMethod = ruleBinningMethod(ps.readIntOrStore("binningMethod", 1, false));
    AutoDistanceBinningDepth = ps.readIntOrStore("AutoDistanceBinningDepth", 0, false) != 0;
    distanceBinSize =
        ruleDistanceBinSize(ps.readFloatOrStore("distanceBinSize", kDefaultDistanceBinSize, false));
    // Derived, not stored: the bin size times the bins of both sides. It must follow the distance
    // bin size, which has just been checked.
    swathWidth = distanceBinSize * static_cast<float>(kBinsPerSide * 2);
    angleBinSize = ruleAngleBinSize(ps.readFloatOrStore("angleBinSize", kDefaultAngleBinSize, false));
    maxSwathGate = ruleMaxSwathGate(ps.readFloatOrStore("maxSwathGate", kDefaultMaxSwathGate, false));
    EnableMaxSwathGate = ruleEnableMaxSwathGate(ps.readIntOrStore("EnableMaxSwathGate", 0, false));
    WaterColumnFilter = ruleWaterColumnFilter(ps.readIntOrStore("WaterColumnFilter", 1, false));
    // The display range and the angle limits are not in the profile; a load puts them back to
    // fixed values, even over ones a peer sent.
    maxRangeDisplay = kMaxRangeDisplay;
    // Half the swath goes to each side, so a width of 100 gives limits of 50. Without a source the
    // limits keep their values.
    if (swathWidthSource_) {
        float half = swathWidthSource_() / 2.0f;
        swathLimitPort = half;
        swathLimitStbd = half;
    }
    angleLimitPort = kAngleLimit;
    angleLimitStbd = kAngleLimit;
    flags.fetch_or(kLoaded);
    // Raised after the fields are written, so that a reader who notices the new count finds the
    // new values.
    changeCount.fetch_add(1);
}

// Stores the same seven keys that loadSettings reads; the derived and fixed values are left out.
void BathyBinningSettings::saveSettings() {
    settings::ProfileSection ps(kSection);
    ps.writeInt("binningMethod", binningMethod);
    ps.writeInt("AutoDistanceBinningDepth", AutoDistanceBinningDepth);
    ps.writeFloat("distanceBinSize", distanceBinSize);
    ps.writeFloat("angleBinSize", angleBinSize);
    ps.writeFloat("maxSwathGate", maxSwathGate);
    ps.writeInt("EnableMaxSwathGate", EnableMaxSwathGate);
    ps.writeInt("WaterColumnFilter", WaterColumnFilter);
}

void BathyBinningSettings::markChanged() {
    // The count rises on systems without bathymetry too, so local readers still notice the change.
    changeCount.fetch_add(1);
    if (hasBathymetry(application().systemType)) send();
}

std::array<uint8_t, BathyBinningSettings::kBodySize> BathyBinningSettings::messageBody() const {
    // Zeroed first, so bytes that no field covers go out as 0. AutoDistanceBinningDepth has no
    // place in the message and stays local.
    std::array<uint8_t, kBodySize> body{};
    uint8_t* b = body.data();
    putI32(b + kOffMethod, binningMethod);
    putI32(b + kOffBins, kBinsPerSide);
    putF32(b + kOffDistanceBinSize, distanceBinSize);
    putF32(b + kOffSwathWidth, swathWidth);
    putF32(b + kOffAngleBinSize, angleBinSize);
    putF32(b + kOffMaxRangeDisplay, maxRangeDisplay);
    putF32(b + kOffSwathLimitPort, swathLimitPort);
    putF32(b + kOffSwathLimitStbd, swathLimitStbd);
    putF32(b + kOffAngleLimitPort, angleLimitPort);
    putF32(b + kOffAngleLimitStbd, angleLimitStbd);
    putF32(b + kOffMaxSwathGate, maxSwathGate);
    putI32(b + kOffEnableMaxSwathGate, EnableMaxSwathGate);
    putI32(b + kOffWaterColumnFilter, WaterColumnFilter);
    return body;
}

bool BathyBinningSettings::setFromMessage(std::span<const uint8_t> body) {
    // Checked before any field is touched, so a short body changes nothing.
    if (body.size() < kOffEnd) return false;
    const uint8_t* b = body.data();
    // A peer's values pass the same rules as the file's; a value that is not a finite number
    // leaves the field as it was.
    auto takeFinite = [](std::atomic<float>& field, float v) {
        if (std::isfinite(v)) field = v;
    };
    binningMethod = ruleBinningMethod(getI32(b + kOffMethod));
    distanceBinSize = ruleDistanceBinSize(getF32(b + kOffDistanceBinSize));
    // Taken as sent rather than recomputed from the distance bin size as loadSettings does.
    takeFinite(swathWidth, getF32(b + kOffSwathWidth));
    angleBinSize = ruleAngleBinSize(getF32(b + kOffAngleBinSize));
    takeFinite(maxRangeDisplay, getF32(b + kOffMaxRangeDisplay));
    takeFinite(swathLimitPort, getF32(b + kOffSwathLimitPort));
    takeFinite(swathLimitStbd, getF32(b + kOffSwathLimitStbd));
    takeFinite(angleLimitPort, getF32(b + kOffAngleLimitPort));
    takeFinite(angleLimitStbd, getF32(b + kOffAngleLimitStbd));
    maxSwathGate = ruleMaxSwathGate(getF32(b + kOffMaxSwathGate));
    EnableMaxSwathGate = ruleEnableMaxSwathGate(getI32(b + kOffEnableMaxSwathGate));
    WaterColumnFilter = ruleWaterColumnFilter(getI32(b + kOffWaterColumnFilter));
    // Raises the count directly instead of through markChanged, which would send the peer's own
    // settings out again.
    changeCount.fetch_add(1);
    return true;
}

bool BathyBinningSettings::send() {
    // Read once, so the null check and the call below use the same pointer.
    CommandPoster* poster = poster_;
    if (!poster) return false;
    SonarMessagePtr message = makeMessage(BathyBinningSettingsMessage, kBodySize, CommandSet);
    if (!message) return false;
    auto body = messageBody();
    std::memcpy(message->body().data(), body.data(), body.size());
    // A message the bus did not take is freed here when the pointer goes.
    return poster->postMessage(std::move(message), MessageSourceLocal) == 0;
}

}  // namespace qv
