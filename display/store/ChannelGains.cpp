/*
 * Applies an operator's gain edits to one channel's record in the shared store. Each edit is a
 * small function handed to `change`, which runs it inside the store's update, marks the record and
 * returns a copy. Plain values go through `setPair` or `stepPair` with member pointers and limits,
 * while the total gain and the compression have arithmetic of their own.
 */
#include "display/store/ChannelGains.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/store/DisplaySettings.h"

namespace qv {

namespace {

// Clamping happens in 64 bits before narrowing, so an entry of 5,000,000,000 with a limit of 600
// gives 600 instead of wrapping.
int32_t bounded(int64_t value, int lo, int hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, lo, hi));
}

// The reference gain comes from a settings file (any finite float) or the processing's
// normalisation; a NaN one counts as 0.
double knownOr0(float referenceGain) {
    return std::isnan(referenceGain) ? 0.0 : static_cast<double>(referenceGain);
}

// Truncated toward zero and held to the int32 range: a reference gain far outside the gain
// range must not make the conversion undefined.
int32_t saturated(double value) {
    // A double holds both int32 limits exactly, so the clamped value fits the cast. An infinity
    // lands on a limit, but a NaN would pass through the clamp, so callers remove it first.
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, lo, hi));
}

// Only the direction's sign counts: 3 still steps by one, and 0 steps by nothing.
int32_t sign(int direction) {
    return direction > 0 ? 1 : (direction < 0 ? -1 : 0);
}

}  // namespace

ChannelGains::ChannelGains(DisplaySettings& store, int channel, bool bothSides)
    : store_(store), channel_(DisplaySettings::channelIndex(channel)), bothSides_(bothSides) {}

template <class Change>
DisplayChannelSettings ChannelGains::change(Change&& apply) {
    // The record as this change left it, taken in the same step.
    return store_.updateChannel(channel_, [&](DisplayChannelSettings& c) {
        apply(c);
        // Marking follows the edit within the same update, even when clamping left the value
        // unchanged.
        c.markChanged(store_.generalChangeCount());
        return c;
    });
}

DisplayChannelSettings ChannelGains::current() const {
    return store_.getChannel(channel_);
}

DisplayChannelSettings ChannelGains::commitTotalGain(int64_t total) {
    return change([&](DisplayChannelSettings& s) {
        const double typed = static_cast<double>(bounded(total, settings::kDisplayTotalGain.lo, settings::kDisplayTotalGain.hi));
        // With `RefGain0` at 12.5, a typed 800 is clamped to 699 and leaves 686.5, stored as 686;
        // a typed 10 leaves -2.5, stored as -2.
        s.Gain = saturated(typed - knownOr0(s.RefGain0));
        if (bothSides_) s.Gain2 = s.Gain;
    });
}

int32_t ChannelGains::wholeTotalGain(int32_t gain, float referenceGain) {
    // The single-precision sum, as the boxes that print a fraction show it.
    return saturated(static_cast<double>(totalGain(gain, std::isnan(referenceGain) ? 0.0f : referenceGain)));
}

// `RefGain0` plays no part here. A `Gain` of 900, which a commit can leave, becomes 699 on a step
// either way.
DisplayChannelSettings ChannelGains::stepGain(int direction) {
    return stepPair(&DisplayChannelSettings::Gain, &DisplayChannelSettings::Gain2, direction, settings::kDisplayTotalGain.lo,
                    settings::kDisplayTotalGain.hi);
}

DisplayChannelSettings ChannelGains::setPair(Field first, Field second, int64_t value, int lo, int hi) {
    return change([&](DisplayChannelSettings& s) {
        s.*first = bounded(value, lo, hi);
        if (bothSides_) s.*second = s.*first;
    });
}

DisplayChannelSettings ChannelGains::stepPair(Field first, Field second, int direction, int lo, int hi) {
    return change([&](DisplayChannelSettings& s) {
        // The sum is widened to 64 bits so that stepping a value at the int32 limit cannot
        // overflow before the clamp.
        s.*first = bounded(int64_t{s.*first} + sign(direction), lo, hi);
        // The second field takes the first's result and is not stepped itself: 10 and 40 stepped
        // up both become 11.
        if (bothSides_) s.*second = s.*first;
    });
}

DisplayChannelSettings ChannelGains::setTvg(int64_t tvg) {
    return setPair(&DisplayChannelSettings::TVG, &DisplayChannelSettings::TVG2, tvg, settings::kDisplayTvg.lo,
                   settings::kDisplayTvg.hi);
}

DisplayChannelSettings ChannelGains::stepTvg(int direction) {
    return stepPair(&DisplayChannelSettings::TVG, &DisplayChannelSettings::TVG2, direction, settings::kDisplayTvg.lo,
                    settings::kDisplayTvg.hi);
}

DisplayChannelSettings ChannelGains::setTvgLimit(int64_t limit) {
    return setPair(&DisplayChannelSettings::TVGLimit, &DisplayChannelSettings::TVGLimit2, limit, settings::kDisplayTvgLimit.lo,
                   settings::kDisplayTvgLimit.hi);
}

DisplayChannelSettings ChannelGains::stepTvgLimit(int direction) {
    return stepPair(&DisplayChannelSettings::TVGLimit, &DisplayChannelSettings::TVGLimit2, direction,
                    settings::kDisplayTvgLimit.lo, settings::kDisplayTvgLimit.hi);
}

DisplayChannelSettings ChannelGains::setCompression(int64_t compression) {
    return change([&](DisplayChannelSettings& s) {
        // The clamp comes first, so the integer division works on 0..30 and rounds down: 17 gives
        // 15, and 33 gives 30.
        s.Compression = bounded(compression, settings::kDisplayCompression.lo, settings::kDisplayCompression.hi) /
                        kCompressionStep * kCompressionStep;
        if (bothSides_) s.Compression2 = s.Compression;
    });
}

DisplayChannelSettings ChannelGains::stepCompression(int direction) {
    return change([&](DisplayChannelSettings& s) {
        // The stored value may lie between steps: 12 goes up through 17 to 15 and down through 7
        // to 5, while 28 goes up to 33 and is held at 30.
        const int32_t stepped = s.Compression + sign(direction) * kCompressionStep;
        if (stepped > settings::kDisplayCompression.hi) s.Compression = settings::kDisplayCompression.hi;
        else if (stepped < settings::kDisplayCompression.lo) s.Compression = settings::kDisplayCompression.lo;
        else s.Compression = stepped / kCompressionStep * kCompressionStep;
        if (bothSides_) s.Compression2 = s.Compression;
    });
}

// The offset has no second copy: it is the starboard side's own.
DisplayChannelSettings ChannelGains::setStarboardOffset(int64_t offset) {
    // Passing the same field twice turns the two-sided copy into a harmless self-assignment.
    return setPair(&DisplayChannelSettings::gainOffset2, &DisplayChannelSettings::gainOffset2, offset, -kGainLimit,
                   kGainLimit);
}

DisplayChannelSettings ChannelGains::stepStarboardOffset(int direction) {
    return stepPair(&DisplayChannelSettings::gainOffset2, &DisplayChannelSettings::gainOffset2, direction,
                    -kGainLimit, kGainLimit);
}

void ChannelGains::normalize() {
    change([&](DisplayChannelSettings& s) {
        // The request and the zeroed gain go in as one update, so the new request is not stored
        // alongside the old user gain.
        s.normalizeRequest += 1;
        s.Gain = 0;
        if (bothSides_) s.Gain2 = 0;
    });
}

void ChannelGains::autoSetTvg() {
    change([](DisplayChannelSettings& s) { s.autoTvgRequest += 1; });
}

}  // namespace qv
