/*
 * Turns a trace into a reflection and attitude entry, keeps entries in a ring for redrawing, and
 * maps their values to pixel rows. Unplottable values are replaced by markers outside the plotted
 * ranges, so the row functions return none for them and a gap stays distinct from a slot never
 * written.
 */
#include "display/views/ReflectionStrip.h"

#include <algorithm>

#include "common/messages/SonarDataHeader.h"
#include "common/numeric/SaturatingInt.h"
#include "display/store/DisplayMessage.h"

namespace qv {

ReflectionEntry reflectionEntry(const DisplayMessage& record) {
    ReflectionEntry e;
    e.pitch = static_cast<float>(record.header.pitch * kDegreesPerAttitudeUnit);
    e.roll = static_cast<float>(record.header.roll * kDegreesPerAttitudeUnit);
    e.reflection = record.reflectionLevel;
    // An out-of-range level becomes 1, so no stored ping can reach the 5 at which replay stops.
    if (!e.reflectionPlotted() || record.bottomSample <= 0)
        e.reflection = ReflectionEntry::kNoReflection;
    if (!ReflectionEntry::attitudePlotted(e.pitch)) e.pitch = ReflectionEntry::kNoAttitude;
    if (!ReflectionEntry::attitudePlotted(e.roll)) e.roll = ReflectionEntry::kNoAttitude;
    if (!(record.header.validityFlags & ValidAttitude)) {
        e.pitch = ReflectionEntry::kNoAttitude;
        e.roll = ReflectionEntry::kNoAttitude;
    }
    return e;
}

void ReflectionHistory::add(const ReflectionEntry& entry) {
    ring_[static_cast<size_t>(write_)] = entry;
    write_ = (write_ + 1) % kSize;
}

std::vector<ReflectionEntry> ReflectionHistory::replay(int columns) const {
    std::vector<ReflectionEntry> out;
    const int limit = std::min(columns, kSize);
    for (int k = 0; k < limit; ++k) {
        // Adding kSize keeps the index from going negative: with write_ 2 and k 3 it is 4094.
        const ReflectionEntry& e = ring_[static_cast<size_t>((write_ - 1 - k + kSize) % kSize)];
        if (e.reflection >= 5.0f) break;
        out.push_back(e);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// The 39 steps from -1 to -40 dB share the height: 120 high gives 3 pixels per dB, and 200 wide
// gives plot columns 31 to 139.
ReflectionLayout::ReflectionLayout(int w, int h)
    : width(w), height(h), scale(static_cast<float>(h - 3) / 39.0f) {
    if (w > kMinWidth) {
        plotLeft = kLeftMargin + 1;
        plotRight = w - kRightMargin;
    }
}

std::vector<int> ReflectionLayout::gridRows() const {
    std::vector<int> rows{1, static_cast<int>(19 * scale + 1.5f)};
    if (height > 34) {
        rows.push_back(static_cast<int>(9 * scale + 1.5f));
        rows.push_back(static_cast<int>(29 * scale + 1.5f));
    }
    rows.push_back(static_cast<int>(39 * scale + 1.5f));
    // The middle row was put in before the others; for a height of 120 the sorted rows are 1, 28,
    // 58, 88 and 118.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<int> ReflectionLayout::reflectionRow(float db) const {
    ReflectionEntry e;
    e.reflection = db;
    if (!e.reflectionPlotted()) return std::nullopt;
    return saturatingInt<int>(1.5f - (db + 1.0f) * scale);
}

std::optional<int> ReflectionLayout::attitudeRow(float degrees) const {
    if (!ReflectionEntry::attitudePlotted(degrees)) return std::nullopt;
    // The factor 3.9 spreads 10 degrees over the same 39 steps: at scale 3, -5 degrees falls on
    // row 1 and +5 on row 118.
    return saturatingInt<int>((degrees + 5.0f) * scale * 3.9f + 1.5f);
}

std::optional<int> ReflectionLayout::middleLabelTop() const {
    if (height < 61) return std::nullopt;
    // At height 120 this gives 50, eight rows above the -20 dB line at 58.
    return static_cast<int>(19 * scale - 6.5f);
}

}  // namespace qv
