/*
 * Finishes the header of one ping in place, in a fixed order: event mark, heave, manual speed and
 * altitude, depth, cable out and finally layback, which is worked out from the depth and cable
 * values set before it. The settings come in as a copy, and what must go back to them is returned
 * as effects for the caller to apply. The only state kept between pings is the table of last
 * marks, which route indexes by subsystem and channel.
 */
#include "navigation/merge/PingCompletion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "navigation/merge/TowGeometry.h"

namespace qv {

namespace {

// Settings and sensor values are floats of any size: convert without undefined behaviour.
template <class Int>
Int toIntClamped(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    // Out-of-range values stop at the limits: a cable of 7000 m gives 70000 tenths, stored as
    // 65535 in a uint16_t, and a negative one gives 0.
    return static_cast<Int>(std::clamp(v, lo, hi));
}

constexpr uint16_t kMarkHighBitsMask = 0xF000;
constexpr double kDegToRad = std::numbers::pi / 180.0;

}  // namespace

std::optional<PingRoute> PingCompletion::route(uint8_t subsystem, uint8_t channel) {
    switch (subsystem) {
    case SubsystemSubBottom: return PingRoute{0, channel, false};
    // The offsets give channels 0 and 1 of each of these subsystems entries of their own: channel
    // 1 here uses entry 3. The bathymetric subsystems share entry 8.
    case SubsystemSideScan0: return PingRoute{1, channel + 2, false};
    case SubsystemSideScan1: return PingRoute{2, channel + 4, false};
    case SubsystemSideScan2: return PingRoute{3, channel + 6, false};
    case SubsystemElements0:
    case SubsystemElements1:
    case SubsystemElements2:
    case SubsystemBathyChannel0:
    case SubsystemBathyChannel1:
    case SubsystemBathyChannel2: return PingRoute{-1, 8, true};
    default: return std::nullopt;
    }
}

void PingCompletion::resetEventNumbers(uint32_t markNumber) { entries_.fill(markNumber); }

void PingCompletion::stampEvent(SonarDataHeader& h, const PingRoute& r, uint8_t channel,
                                uint32_t mark, int lastElementChannel) {
    // Mark 0 means no event, and a channel that leads past the table, such as sub-bottom channel
    // 12, gets no stamp.
    if (r.eventEntry >= kEventEntries || mark == 0) return;
    uint32_t& entry = entries_[static_cast<size_t>(r.eventEntry)];
    if (mark == entry) return;
    // A ping that already carries a mark keeps it, yet the entry still moves on below, so the new
    // mark is not stamped into the next ping instead.
    if (h.markNumber == 0 && (h.highBits & kMarkHighBitsMask) == 0) h.setFullMarkNumber(mark);
    // A bathymetric ping arrives as one message per element: all of them carry the mark,
    // and the entry moves on with the last.
    if (!r.bathymetric || channel == lastElementChannel) entry = mark;
}

PingCompletionEffects PingCompletion::complete(SonarMessage& ping, const PingCompletionSettings& s,
                                               int lastElementChannel) {
    PingCompletionEffects fx;
    if (ping.header.type != MessageType::SonarDataMessage) return fx;
    auto route = PingCompletion::route(ping.header.subsystem, ping.header.channel);
    SonarDataHeader* hp = sonarDataHeader(ping);
    if (!route || !hp) return fx;
    SonarDataHeader& h = *hp;

    stampEvent(h, *route, ping.header.channel, s.markNumber, lastElementChannel);

    // Older sonars give heave as a number of samples.
    const uint8_t version = ping.header.version;
    // Versions below 8 are converted without looking at the flag, versions 8 to 14 only with
    // ValidHeaveSamples. A heave that is not zero is kept.
    if (version < 15 && (version < 8 || (h.validityFlags & ValidHeaveSamples)) && h.heave == 0.0f) {
        // An interval of 20000 and 100 heave samples give 0.02 * 100 * 0.75, so heave becomes
        // -1.5.
        h.heave = static_cast<float>(-(h.sampleInterval / 1'000'000.0 * h.heaveSamples * 0.75));
    }

    if ((h.validityFlags & ValidAttitude) && (h.validityFlags & ValidHeave) &&
        (s.heaveSensorAftOffset != 0.0f || s.heaveSensorStarboardOffset != 0.0f)) {
        h.heave = static_cast<float>(heaveWithLeverArm(h.heave, s.heaveSensorAftOffset,
                                                       s.heaveSensorStarboardOffset,
                                                       h.pitchDegrees() * kDegToRad,
                                                       h.rollDegrees() * kDegToRad));
    }

    if (s.speedOverride) {
        h.storeSpeed(s.manualSpeed);
        h.validityFlags |= ValidSpeed;
    }

    if (s.altitudeOverride) h.altitude = toIntClamped<int32_t>(static_cast<double>(s.manualBottom) * 1000.0);

    if (s.depthSource == 0) {
        // A depth typed by hand is no measurement, whatever the sonar or a sensor flagged.
        h.depth = toIntClamped<int32_t>(static_cast<double>(s.manualDepth) * 1000.0);
        h.validityFlags &= static_cast<uint16_t>(~ValidDepth);
    } else if (s.depthSource == 1 && !(h.validityFlags & ValidDepth)) {
        // The header holds tenths of a degree: 125 means 12.5. Without a valid temperature 10.0 is
        // assumed.
        const double t = (h.validityFlags & ValidWaterTemperature) ? h.waterTemperature / 10.0 : 10.0;
        PressureDepth d = depthFromPressure(h.pressure, t);
        h.depth = d.depthMm;
        if (d.computed) h.validityFlags |= ValidDepth;
    }

    double cable = 0.0;
    if (s.cableOutSource == 0) {
        // The header holds whole tenths while cable keeps the typed value: 12.34 is stored as 123,
        // so the layback gets 12.34 as cableLength and 12.3 as cableOutMetres.
        h.cableOut = toIntClamped<uint16_t>(static_cast<double>(s.manualCableOut) * 10.0);
        cable = s.manualCableOut;
    } else if (s.cableOutSource >= 1 && s.cableOutSource <= 10) {
        cable = h.cableOut / 10.0;
        fx.currentCableOut = static_cast<float>(cable);
        fx.clearCableCounters = !(h.validityFlags & ValidCableOut);
        fx.settingsChanged = true;
    }

    LaybackInputs in;
    in.source = s.laybackSource;
    in.manualLayback = s.manualLayback;
    in.cableLength = cable;
    in.depthMetres = h.depth / 1000.0;
    in.heightOffset = s.heightOffset;
    in.cableOutMetres = h.cableOut / 10.0;
    in.catenaryFactor = s.catenaryFactor;
    // The recorded layback has to be read before the next line overwrites it.
    in.recordedLayback = h.layback;
    h.layback = static_cast<float>(laybackMetres(in));
    return fx;
}

}  // namespace qv
