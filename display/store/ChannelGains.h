#pragma once
// The gains of one display channel as the operator changes them: the video gain rows of the
// control bar's pages and the toolbars of the floating waterfall frames share this arithmetic
// and keep their own formats. Every change is one step of the channel record and ends with
// markChanged, so the display processing sees a whole record with a new count. A two-sided
// (side-scan) editor writes the port and starboard copies alike (`Gain2`, `TVG2`,
// `TVGLimit2`, `Compression2`); a one-sided (sub-bottom) editor writes only the first.
//
// The operator sees and types the total gain, the user gain `Gain` plus the reference gain
// `RefGain0` that the processing sets when it normalises. User-interface thread only.

#include <cstdint>

#include "common/settings/SettingRanges.h"
#include "display/store/DisplayChannelSettings.h"

namespace qv {

class DisplaySettings;

class ChannelGains {
public:
    // The ends the boxes of the pages and toolbars show, from the ranges the settings hold the
    // values to (the gain's and the TVG's are symmetric).
    static constexpr int kGainLimit = settings::kDisplayTotalGain.hi;
    static constexpr int kTvgLimit = settings::kDisplayTvg.hi;
    static constexpr int kMaxTvgLimit = settings::kDisplayTvgLimit.hi;
    static constexpr int kCompressionLimit = settings::kDisplayCompression.hi;
    static constexpr int kCompressionStep = 5;
    static_assert(settings::kDisplayTotalGain.lo == -kGainLimit && settings::kDisplayTvg.lo == -kTvgLimit);

    ChannelGains(DisplaySettings& store, int channel, bool bothSides);

    int channel() const { return channel_; }
    bool bothSides() const { return bothSides_; }

    // The total the operator typed, clamped to -699..699, less `RefGain0`, truncated toward
    // zero, becomes `Gain`. Only the total is clamped: with a large reference gain the stored
    // gain may lie outside -699..699 (and its settings key holds any gain). The difference is taken in double precision and held to
    // the int32 range, and a NaN reference gain counts as 0, since the settings file may hold
    // any float. Each returns the record as it is now.
    DisplayChannelSettings commitTotalGain(int64_t total);
    // A step of one (direction > 0 up, < 0 down) on `Gain` itself, clamped to -699..699; a step
    // at a limit leaves the value but is still a change.
    DisplayChannelSettings stepGain(int direction);
    // `TVG`, -600..600.
    DisplayChannelSettings setTvg(int64_t tvg);
    DisplayChannelSettings stepTvg(int direction);
    // `TVGLimit`, 0..600.
    DisplayChannelSettings setTvgLimit(int64_t limit);
    DisplayChannelSettings stepTvgLimit(int direction);
    // `Compression`, 0..30 in steps of 5: an entry is rounded down to a step; a step up past
    // 30 gives 30, down below 0 gives 0, otherwise the stepped value rounded down to a step.
    DisplayChannelSettings setCompression(int64_t compression);
    DisplayChannelSettings stepCompression(int direction);
    // The starboard gain offset (`gainOffset2`), -699..699; two-sided editors only.
    DisplayChannelSettings setStarboardOffset(int64_t offset);
    DisplayChannelSettings stepStarboardOffset(int direction);
    // Asks the processing to normalise the base gains once (`normalizeRequest` + 1) and puts
    // the user gain back to 0.
    void normalize();
    // Asks the processing to set the TVG once (`autoTvgRequest` + 1).
    void autoSetTvg();

    // The record as it is now (a copy taken as one step).
    DisplayChannelSettings current() const;

    // `Gain` + `RefGain0` as the boxes show it: the sum in single precision.
    static float totalGain(int32_t gain, float referenceGain) { return static_cast<float>(gain) + referenceGain; }
    // The total for the boxes that print a whole number: truncated and held to the int32
    // range, a NaN reference gain counting as 0 as in a commit.
    static int32_t wholeTotalGain(int32_t gain, float referenceGain);

private:
    using Field = int32_t DisplayChannelSettings::*;

    template <class Change>
    DisplayChannelSettings change(Change&& apply);
    // A value with its starboard copy (written only by two-sided editors), set or stepped by
    // one and bounded.
    DisplayChannelSettings setPair(Field first, Field second, int64_t value, int lo, int hi);
    DisplayChannelSettings stepPair(Field first, Field second, int direction, int lo, int hi);

    DisplaySettings& store_;
    int channel_;
    bool bothSides_;
};

}  // namespace qv
