/*
 * Turns one message, or a pair of them, into one line of grey bytes with scale, event labels and
 * banner laid over the samples. Both entry points check the record, paint the line white, write
 * the samples and then overlay in a fixed order, so later steps overwrite earlier ones. Text is
 * spread over successive lines: bannerLine_ and the labels' row counts pick the slice of each
 * bitmap that the next line gets, so one object must see its lines in order. At the end of a
 * banner cycle the banner and depth labels are dropped, to be built afresh from the next ping.
 */
#include "recording/hardcopy/PrintFormating.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "display/store/DisplayMessage.h"
#include "recording/hardcopy/HardCopyText.h"

namespace qv {

namespace {

constexpr uint8_t kMarker[4] = {0x00, 0xFF, 0xFF, 0x00};
constexpr double kYardsToMetres = 0.9144;
constexpr double kDefaultSoundSpeed = 1500.0;

// Every write of the formatter goes through here: nothing lands outside the line.
inline void put(std::span<uint8_t> line, int64_t at, uint8_t value) {
    if (at >= 0 && at < static_cast<int64_t>(line.size())) line[static_cast<size_t>(at)] = value;
}

// Fills the half-open range [from, to), cut to the line, so callers may pass ends that lie outside
// it.
void fill(std::span<uint8_t> line, int64_t from, int64_t to, uint8_t value) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, static_cast<int64_t>(line.size()));
    for (int64_t i = from; i < to; ++i) line[static_cast<size_t>(i)] = value;
}

void marker(std::span<uint8_t> line, int64_t at) {
    for (int i = 0; i < 4; ++i) put(line, at + i, kMarker[i]);
}

// The samples of a trace that can be read: none past its buffer.
int64_t readable(const DisplayMessage& m) {
    return m.trace ? std::max<int32_t>(m.sampleCount, 0) : 0;
}

// The sound travels out and back, hence the 2 beside the nanoseconds: 20,000 ns at 1500 m/s gives
// 0.015 m per sample.
double metresPerSample(const DisplayMessage& m, double c) {
    return m.header.sampleIntervalNs() * c / 2e9;
}

// The largest value over a window [lo, hi) whose ends only move forward.
class SlidingMax {
public:
    // The queue keeps strictly falling values, since a newer sample at least as large outlasts the
    // older ones; its front is the maximum. Of the values 5, 3, 4 it keeps 5 and 4, and once lo
    // passes the 5 the answer is 4. An empty window gives -1.
    template <class Value>
    int64_t advance(int64_t lo, int64_t hi, Value value) {
        while (next_ < hi) {
            const int v = value(next_);
            while (!window_.empty() && window_.back().second <= v) window_.pop_back();
            window_.emplace_back(next_, v);
            ++next_;
        }
        while (!window_.empty() && window_.front().first < lo) window_.pop_front();
        return window_.empty() ? -1 : window_.front().second;
    }

private:
    std::deque<std::pair<int64_t, int>> window_;
    int64_t next_ = 0;
};

}  // namespace

// These switches hold until setFormat replaces the whole format.
PrintFormating::PrintFormating(HardCopyEnvironment environment) : environment_(std::move(environment)) {
    format_.DepthLabelBackground = 1;
    format_.EventsActive = 1;
    format_.EventLabel = 1;
    format_.Annotation = 1;
    format_.EventBackground = 1;
}

PrintFormating::~PrintFormating() = default;

void PrintFormating::setFormat(const HardCopyFormat& format) {
    format_ = format;
    if (format_.RemoveBanner != 0) {
        // With no banner rows the data area widens to the end of the line.
        bannerHeight_ = 0;
    } else if (bannerRemoved_ == 1) {
        bannerHeight_ = kBannerRows;
        bannerLine_ = 0;
    }
    bannerRemoved_ = format_.RemoveBanner;
    // Gain is an exponent of two: 1 doubles the samples, 0 keeps them, -1 halves them.
    gainFactor_ = static_cast<float>(std::pow(2.0, static_cast<double>(format_.Gain)));
}

// Drops the bitmaps and restarts the banner cycle; the format, the gain factor and the last mark
// number stay.
void PrintFormating::reset() {
    banner_.reset();
    labels_.reset();
    annotation_.bitmap.reset();
    event_.bitmap.reset();
    bannerLine_ = 0;
    annotation_.rows = 0;
    event_.rows = 0;
    annotation_.width = 0;
    bannerRemoved_ = format_.RemoveBanner;
}

// Also raises both text scales to at least 1, which the later divisions by TextScaleAlong rely on.
// More than 8 bytes must remain beside the banner: with 9, a pair still gets (9 - 6) / 2 = 1 pixel
// a side. A refused record leaves the line and the line counters untouched.
bool PrintFormating::accepts(const HardCopyLineRecord* record, std::span<uint8_t> line, int32_t kind) {
    format_.TextScaleAcross = std::max(format_.TextScaleAcross, 1);
    format_.TextScaleAlong = std::max(format_.TextScaleAlong, 1);
    if (!record || line.empty()) return false;
    const int64_t bannerBytes = int64_t{format_.TextScaleAcross} * bannerHeight_;
    if (static_cast<int64_t>(line.size()) <= bannerBytes + 8) return false;
    if (!record->First || record->Kind != kind) return false;
    return kind != HardCopyLineRecord::kSideScanPair || record->Second != nullptr;
}

uint8_t PrintFormating::scaled(uint8_t sample) const {
    double v = sample * gainFactor_;
    if (!(v > 0)) v = 0;  // a gain that is no number counts as silence
    if (v > 255) v = 255;
    // Inverted after clamping, so silence becomes 255. With a factor of 2 a sample of 100 gives
    // 200, or 55 inverted.
    if (format_.InvertGray == 1) v = 255 - v;
    return static_cast<uint8_t>(v);
}

// Acts only on the first line of a cycle, so the texts describe the ping that opens it. If no
// label bitmap comes back, scaleStep_ keeps its earlier value and the ticks go on using it.
void PrintFormating::startLine(const DisplayMessage& first, bool pair, double c) {
    if (bannerLine_ != 0) return;
    if (format_.RemoveBanner == 0) {
        banner_ = pair ? hardcopy::sideScanBanner(first.header, format_.Frequency, environment_.traits.banner)
                       : hardcopy::subBottomBanner(first.header, c);
    }
    hardcopy::DepthLabels labels = hardcopy::depthLabels(first, format_, c, environment_.traits.depthsInYards);
    if (labels.bitmap) {
        labels_ = std::move(labels.bitmap);
        scaleStep_ = labels.step;
    }
}

void PrintFormating::formatPairLine(const HardCopyLineRecord* record, std::span<uint8_t> line) {
    if (!accepts(record, line, HardCopyLineRecord::kSideScanPair)) return;
    const DisplayMessage& first = *record->First;
    const double c = environment_.waterSoundSpeed ? environment_.waterSoundSpeed() : kDefaultSoundSpeed;
    const int64_t length = static_cast<int64_t>(line.size());
    // Six bytes beside the two halves hold the four marker bytes and two that stay white at the
    // left edge. With 1728 bytes and no banner, n is 861: the second message fills 862 down to 2,
    // the marker 863 to 866, the first message 867 to 1727.
    const int n = static_cast<int>((length - int64_t{format_.TextScaleAcross} * bannerHeight_ - 6) / 2);

    std::fill(line.begin(), line.end(), uint8_t{255});
    startLine(first, true, c);
    marker(line, int64_t{n} + 2);
    pairData(first, *record->Second, line, n, c);

    // A new mark number blanks a white bar across the centre of this one line, marker included. A
    // mark that comes while the previous event label is still running gets the bar but no label of
    // its own.
    if (first.markNumber != lastMark_ && format_.EventsActive != 0) {
        lastMark_ = first.markNumber;
        fill(line, int64_t{n} - n / 5 + 1, int64_t{n} + n / 5 + 6, 255);
        if (event_.rows == 0) startEventLabels(first, true);
    }
    // Counted before the overlays, so they see 1 on the first line of a cycle, where startLine saw
    // 0.
    ++bannerLine_;

    if (bannerLine_ < kTickLines + 60 && format_.DepthScaleRemoval == 0) {
        const int64_t L = first.sampleCount;
        const double m = metresPerSample(first, c);
        double step = scaleStep_;
        // The sample spacing is in metres, so a step in yards is converted before the two are
        // combined.
        if (environment_.traits.depthsInYards) step *= kYardsToMetres;
        double spacing = 0;
        if (format_.GroundRange == 1) {
            const int64_t b = first.bottomSample;
            const int64_t squares = L * L - b * b;
            const double g = squares > 0 && n > 0 ? std::sqrt(static_cast<double>(squares)) * m / n : 0.0;
            if (g > 0) spacing = step / g;
        } else if (L > 0 && m > 0) {
            // Pixels per scale step: 2000 samples of 0.015 m are 30 m, so a step of 10 m over 861
            // pixels gives 287.
            spacing = n * step / (static_cast<double>(L) * m);
        }
        depthScale(line, spacing, n, true, n);
    }
    // The annotation runs right with its columns reversed, the event label runs left with them in
    // order; in both, higher bitmap columns land further left, so the two texts read the same way.
    labelRows(annotation_, line, int64_t{n} + 10, 1, true);
    labelRows(event_, line, int64_t{n} - 10, -1, false);
    bannerColumn(line);
}

void PrintFormating::formatSingleLine(const HardCopyLineRecord* record, std::span<uint8_t> line) {
    if (!accepts(record, line, HardCopyLineRecord::kSingleChannel)) return;
    const DisplayMessage& first = *record->First;
    const double c = environment_.waterSoundSpeed ? environment_.waterSoundSpeed() : kDefaultSoundSpeed;
    // The data takes bytes 0 to w - 1, two white bytes follow, then the marker up to i - 1 and the
    // banner from i. With 1728 bytes and no banner, data ends at 1721 and the marker starts at
    // 1724.
    const int64_t i = static_cast<int64_t>(line.size()) - int64_t{format_.TextScaleAcross} * bannerHeight_;
    const int w = static_cast<int>(i - 6);

    std::fill(line.begin(), line.end(), uint8_t{255});
    startLine(first, false, c);
    marker(line, i - 4);
    singleData(first, line, w);

    if (first.markNumber != lastMark_ && format_.EventsActive != 0) {
        lastMark_ = first.markNumber;
        // The bar blanks about the last fifth of the data and the marker.
        fill(line, int64_t{w} - w / 5 + 1, i + w / 5, 255);
        if (event_.rows == 0) startEventLabels(first, false);
    }
    ++bannerLine_;

    if (bannerLine_ < kTickLines + 60 && format_.DepthScaleRemoval == 0) {
        const int64_t L = first.sampleCount;
        const double m = metresPerSample(first, c);
        const double spacing = L > 0 && m > 0 ? w * static_cast<double>(scaleStep_) / (static_cast<double>(L) * m) : 0.0;
        depthScale(line, spacing, w, false, 0);
    }
    labelRows(event_, line, i - 16, -1, false);
    bannerColumn(line);
}

void PrintFormating::pairData(const DisplayMessage& first, const DisplayMessage& second, std::span<uint8_t> line,
                              int n, double c) {
    if (n <= 0) return;
    const int64_t L = first.sampleCount;
    // The first message's sample count rules both sides: a longer second trace is cut, and a
    // shorter one reads as -1 past its end.
    const int64_t have0 = std::min(readable(first), L);
    const int64_t have1 = std::min(readable(second), L);
    const uint8_t* s0 = first.trace.get();
    const uint8_t* s1 = second.trace.get();
    // Samples outside a side's trace read as nothing; a pixel made of nothing is 0.
    auto value0 = [&](int64_t j) { return j >= 0 && j < have0 ? int{scaled(s0[j])} : -1; };
    auto value1 = [&](int64_t j) { return j >= 0 && j < have1 ? int{scaled(s1[j])} : -1; };
    // Here l counts outwards from the centre, so the second message is mirrored to the left.
    auto write = [&](int64_t l, int v0, int v1) {
        put(line, n + 6 + l, static_cast<uint8_t>(std::max(v0, 0)));
        put(line, n + 1 - l, static_cast<uint8_t>(std::max(v1, 0)));
    };

    if (format_.GroundRange == 1) {
        const int64_t b = first.bottomSample;
        const double m = metresPerSample(first, c);
        const int64_t squares = L * L - b * b;
        // A bottom beyond the trace (or no usable sample spacing) leaves no ground range.
        if (L <= 0 || !(m > 0) || !std::isfinite(m) || squares < 0) {
            for (int64_t l = 0; l < n; ++l) write(l, 0, 0);
            return;
        }
        const double h0 = static_cast<double>(b) * m;
        // Ground range by Pythagoras: with 2000 samples, the bottom at 1200 and 0.015 m each, the
        // slant range of 30 m over a height of 18 m leaves 24 m, or 0.03 m per pixel when n is
        // 800.
        const double g = std::sqrt(static_cast<double>(squares)) * m / n;
        SlidingMax max0, max1;
        for (int64_t l = 0; l < n; ++l) {
            const double along = (l + 1) * g;
            // The slant sample for this pixel. In that example l = 449 lies 13.5 m out, 22.5 m
            // along the slant, so p is 1500 and d is 150: the pixel takes the largest of samples
            // 1350 to 1649.
            const double p0 = std::sqrt(along * along + h0 * h0) / m + 0.9;
            if (!(p0 < static_cast<double>(L))) {
                write(l, 0, 0);
                continue;
            }
            const int64_t p = static_cast<int64_t>(p0);
            const int64_t d = (p - b) / 2;
            // Close to the bottom the window would be empty, so the single sample is used.
            if (d <= 0) {
                write(l, value0(p), value1(p));
                continue;
            }
            // Both ends of the window only move outwards with l: one pass over the samples.
            const int64_t lo = std::max<int64_t>(p - d, 0);
            const int64_t hi = std::min(p + d, L);
            write(l, max0.advance(lo, hi, value0), max1.advance(lo, hi, value1));
        }
        return;
    }

    if (L <= 0) return;
    if (L > n) {
        // Decimation by maxima; the countdown counts in units of 1/n so it never drifts.
        int64_t countdown = L;
        int m0 = 0, m1 = 0;
        int64_t pixel = 0;
        for (int64_t j = 0; j < L && pixel < n; ++j) {
            countdown -= n;
            m0 = std::max(m0, value0(j));
            m1 = std::max(m1, value1(j));
            // With L = 5 and n = 2 the countdown runs 3, 1 and emits samples 0 and 1, then from 6
            // runs 4, 2, 0 and emits samples 2 to 4: exactly n pixels.
            if (countdown < n) {
                write(pixel++, m0, m1);
                countdown += L;
                m0 = m1 = 0;
            }
        }
        return;
    }
    // Each sample n / L times; the rest of each half keeps 255.
    const int64_t copies = n / L;
    int64_t pixel = 0;
    for (int64_t j = 0; j < L; ++j) {
        for (int64_t k = 0; k < copies && pixel < n; ++k) write(pixel++, value0(j), value1(j));
    }
}

void PrintFormating::singleData(const DisplayMessage& first, std::span<uint8_t> line, int w) {
    const int64_t L = first.sampleCount;
    const int64_t have = std::min(readable(first), L);
    if (L <= 0 || w <= 0) return;
    const uint8_t* s = first.trace.get();
    auto value = [&](int64_t j) { return j >= 0 && j < have ? int{scaled(s[j])} : 0; };
    int64_t pixel = 0;
    if (L > w) {
        int64_t countdown = L;  // units of 1/w
        int best = 0;
        for (int64_t j = 0; j < L && pixel < w; ++j) {
            countdown -= w;
            best = std::max(best, value(j));
            // The same countdown as in pairData, with w pixels in place of n.
            if (countdown < w) {
                put(line, pixel++, static_cast<uint8_t>(best));
                countdown += L;
                best = 0;
            }
        }
        return;
    }
    // Stretched to fill the width exactly: the accumulator counts in units of 1/L.
    int64_t accumulator = 0;
    for (int64_t j = 0; j < L; ++j) {
        const auto v = static_cast<uint8_t>(value(j));
        put(line, pixel++, v);
        // Each sample is put once and repeated for whatever the accumulator carries. With L = 3
        // and w = 8 it adds 5 a time, giving 2, 3 and 3 copies, 8 in all.
        accumulator += w - L;
        while (accumulator >= L) {
            accumulator -= L;
            put(line, pixel++, v);
        }
    }
}

void PrintFormating::startEventLabels(const DisplayMessage& first, bool pair) {
    auto take = [](Label& slot, hardcopy::EventLabel made) {
        // A label that was not drawn leaves its slot as it is, so an idle slot stays free for the
        // next mark.
        if (!made.drawn) return;
        slot.bitmap = std::move(made.bitmap);
        // One row is used up per line, and labelRows counts them down.
        slot.rows = slot.height = kLabelRows;
        slot.width = made.width;
    };
    if (pair) {
        take(annotation_, hardcopy::sideScanAnnotationLabel(first.header, format_));
        take(event_, hardcopy::sideScanNumberLabel(first.markNumber, format_));
    } else {
        take(event_, hardcopy::subBottomEventLabel(first.header, first.markNumber, format_));
    }
}

void PrintFormating::depthScale(std::span<uint8_t> line, double spacing, int width, bool pair, int n) {
    // No step, or ticks closer than a pixel: no scale (and no endless loop).
    if (!(spacing >= 1.0) || !std::isfinite(spacing)) return;
    const bool reverse = format_.ReverseBanner == 1;
    const bool tickLine = reverse ? bannerLine_ >= 60 && bannerLine_ <= 79 : bannerLine_ >= 1 && bannerLine_ <= 19;
    const int column = reverse ? 59 - bannerLine_ : bannerLine_ - kTickLines;
    const bool labels = !tickLine && format_.DepthLabelRemoval == 0 && labels_ != nullptr;
    const int64_t whole = static_cast<int64_t>(spacing);
    auto mark = [&](int64_t p, int k) {
        if (tickLine) {
            put(line, p - 1, 0x00);
            put(line, p, 0xFF);
            put(line, p + 1, 0x00);
            if (format_.TextScaleAcross > 1) {
                if (p >= 2) put(line, p - 2, 0x00);
                put(line, p + 2, 0x00);
            }
            return;
        }
        if (!labels) return;
        for (int j = 0; j < 15; ++j) {
            // The bitmap stacks the labels in blocks of 15 rows below its first row; block k is
            // centred on mark k, from p - 7 to p + 7.
            const int y = 15 * (k - 1) + 1 + j;
            if (!labels_->inside(column, y)) continue;
            // With the background off, pixels around the text are not written and the samples show
            // through.
            if (labels_->black(column, y)) put(line, p - 7 + j, format_.DepthLabelText == 1 ? 0x00 : 0xFF);
            else if (format_.DepthLabelBackground == 1) put(line, p - 7 + j, format_.DepthLabelText == 1 ? 0xFF : 0x00);
        }
    };
    // Stops 15 pixels short of the edge. A spacing of 287 on 861 pixels gives two marks a side:
    // 575 and 288 on the left, 1154 and 1441 on the right.
    for (int k = 1; k * spacing + 15 < width; ++k) {
        if (pair) {
            mark(static_cast<int64_t>(n + 1 - spacing) - (k - 1) * whole, k);
            mark(static_cast<int64_t>(n + 6 + spacing) + (k - 1) * whole, k);
        } else {
            mark(static_cast<int64_t>(spacing + 1) + (k - 1) * whole, k);
        }
    }
}

void PrintFormating::labelRows(Label& label, std::span<uint8_t> line, int64_t from, int direction, bool reverseColumns) {
    if (label.rows <= 0) return;
    if (label.bitmap) {
        const int y = format_.ReverseBanner == 1 ? label.rows : label.height - label.rows;
        // Each bitmap row serves TextScaleAlong lines, and the first two rows are never shown.
        // Rows past the bitmap write nothing.
        const int row = y / format_.TextScaleAlong + 2;
        const int64_t size = static_cast<int64_t>(line.size());
        int64_t at = from;
        const int count = reverseColumns ? label.width + 1 : label.width;
        for (int i = 0; i < count && at >= 0 && at < size; ++i) {
            const int x = reverseColumns ? label.width - i : i;
            int value = -1;  // not written; the position still advances
            if (label.bitmap->inside(x, row)) {
                if (label.bitmap->black(x, row)) value = format_.AnnotationText == 1 ? 0x00 : 0xFF;
                else if (format_.EventBackground == 1) value = format_.AnnotationText == 1 ? 0xFF : 0x00;
            }
            for (int t = 0; t < format_.TextScaleAcross && at >= 0 && at < size; ++t, at += direction) {
                if (value >= 0) line[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
            }
        }
    }
    // Counted down even without a bitmap, since the slot must reach 0 before a new mark can start
    // labels.
    if (--label.rows == 0) label.bitmap.reset();
}

void PrintFormating::bannerColumn(std::span<uint8_t> line) {
    // The cycle runs on even when no banner is shown, because the depth labels are renewed with
    // it.
    const int64_t cycle = int64_t{kBannerColumns} * format_.TextScaleAlong;
    if (bannerLine_ < cycle && banner_) {
        const int64_t along = format_.TextScaleAlong;
        const int x = static_cast<int>(format_.ReverseBanner == 1 ? (cycle - bannerLine_ - 1) / along : bannerLine_ / along);
        const int64_t size = static_cast<int64_t>(line.size());
        int64_t at = size - int64_t{format_.TextScaleAcross} * bannerHeight_;
        // Bitmap row 0 is skipped, so the last TextScaleAcross bytes of the line keep their white.
        // Text comes out white on black.
        for (int row = 1; row < bannerHeight_ && at < size; ++row) {
            const uint8_t value = banner_->black(x, row) ? 0xFF : 0x00;
            for (int t = 0; t < format_.TextScaleAcross && at < size; ++t) put(line, at++, value);
        }
    }
    // The closing line of a cycle carries no banner; the next accepted line finds bannerLine_ at 0
    // and startLine builds new texts.
    if (bannerLine_ >= cycle) {
        bannerLine_ = 0;
        banner_.reset();
        labels_.reset();
    }
}

}  // namespace qv
