/*
 * Turns the time between pings into image rows and decides when a group of rows is due. The part
 * of a row left over stays in fraction_ and is added to the next ping, so rounding does not build
 * up along the view. With pings worth 0.4 rows each the sums run 0.4, 0.8, 1.2: the third releases
 * one merged row and carries 0.2 on.
 */
#include "targets/image/RowSpacing.h"

#include <algorithm>
#include <span>

#include "targets/geometry/PingFields.h"

namespace qv::glimmark {

namespace {

constexpr uint32_t kGapMs = 4001;  // a longer step is a gap in the data
constexpr double kKnotMetresPerMs = 0.0005144;
constexpr double kMinRows = 0.04;
constexpr double kMaxRows = 10;

std::span<const uint16_t> samplesOf(const PingRecord& p) {
    return std::span<const uint16_t>(p.samples).first(static_cast<size_t>(sampleCount(p)));
}

}  // namespace

RowSpacer::RowSpacer(Half half, double pixelSize, bool firstStartsMerge)
    : half_(half), pixelSize_(pixelSize), firstStartsMerge_(firstStartsMerge) {}

double RowSpacer::rowsFor(const PingRecord& ping) const {
    const int v = ping.data.speed;
    const uint32_t t = pingTime(ping);
    const double knots = v < 1 ? 0.1 : v < 151 ? v / 10.0 : 15.0;
    // The lower half walks back in time, so the operands swap. The difference is unsigned: a ping
    // slightly out of time order wraps to a huge step and is taken as a gap.
    const uint32_t d = half_ == Half::Lower ? lastTime_ - t : t - lastTime_;
    const bool gap = d >= kGapMs;
    // Steps under 20 ms count as 20 ms. At 4 knots, 500 ms gives 1.0288 m, which is 2.0576 rows of
    // 0.5 m.
    const double distance = gap ? knots * 2.0576 : d < 20 ? knots * 0.010288 : d * knots * kKnotMetresPerMs;
    double rows = distance / pixelSize_;
    if (rows > 0 && rows <= kMinRows) rows = kMinRows;
    if (rows > kMaxRows) rows = kMaxRows;
    // Comes after the limits, so a speed of zero or a gap gives exactly one row before the carried
    // fraction is added.
    if (v == 0 || gap) rows = 1;
    return rows + fraction_;
}

LineSource lineSourceOf(const PingRecord& ping) {
    return {&ping.data, samplesOf(ping)};
}

std::optional<RowSpacer::Group> RowSpacer::add(const PingRecord& ping, int slot) {
    const Group single{lineSourceOf(ping), 1, slot, slot};
    if (first_) {
        first_ = false;
        fraction_ = 0;
        lastTime_ = pingTime(ping);
        if (firstStartsMerge_) startMerge(ping, slot);
        return single;
    }
    const double rows = rowsFor(ping);
    lastTime_ = pingTime(ping);
    if (!pending_) {
        if (rows < 1) {
            startMerge(ping, slot);
            fraction_ = rows;
            return std::nullopt;
        }
        const int whole = static_cast<int>(rows);
        fraction_ = rows - whole;
        Group g = single;
        g.rows = whole;
        return g;
    }
    // A pending merge takes in this ping even when the ping is worth several rows by itself; the
    // merged line is then drawn on all of them.
    mergeIn(ping, slot);
    if (rows < 1) {
        fraction_ = rows;
        return std::nullopt;
    }
    const int whole = static_cast<int>(rows);
    fraction_ = rows - whole;
    pending_ = false;
    return mergeGroup(whole);
}

void RowSpacer::startMerge(const PingRecord& ping, int slot) {
    const auto samples = samplesOf(ping);
    merge_.assign(samples.begin(), samples.end());
    for (uint16_t& s : merge_) s &= 0xFFu;
    // The first ping's header stands for the whole group, and its sample count fixes the length:
    // mergeIn ignores samples beyond it.
    mergeHeader_ = ping.data;
    mergeLow_ = mergeHigh_ = slot;
    pending_ = true;
}

void RowSpacer::mergeIn(const PingRecord& ping, int slot) {
    const auto samples = samplesOf(ping);
    const size_t n = std::min(samples.size(), merge_.size());
    for (size_t k = 0; k < n; ++k) {
        merge_[k] = std::max<uint16_t>(merge_[k], samples[k] & 0xFFu);
    }
    mergeLow_ = std::min(mergeLow_, slot);
    mergeHigh_ = std::max(mergeHigh_, slot);
}

RowSpacer::Group RowSpacer::mergeGroup(int rows) {
    return {{&mergeHeader_, merge_}, rows, mergeLow_, mergeHigh_};
}

}  // namespace qv::glimmark
