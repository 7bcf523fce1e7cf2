#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "recording/hardcopy/PrintFormating.h"
#include "tests/recording/hardcopy/HardCopyRecords.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using test::pairRecord;
using test::singleRecord;
using test::TraceSpec;

constexpr size_t kLine = 1728;
constexpr double kSoundSpeed = 1500.0;

HardCopyEnvironment environment(SideScanBanner banner = SideScanBanner::Standard, bool yards = false) {
    HardCopyEnvironment e;
    e.traits.banner = banner;
    e.traits.depthsInYards = yards;
    e.waterSoundSpeed = [] { return kSoundSpeed; };
    return e;
}

HardCopyFormat baseFormat() {
    HardCopyFormat f;
    f.DepthLabelBackground = 1;
    f.EventsActive = 1;
    f.EventLabel = 1;
    f.Annotation = 1;
    f.EventBackground = 1;
    return f;
}

std::vector<uint8_t> formatOne(PrintFormating& p, const HardCopyLineRecord& r, size_t length = kLine) {
    std::vector<uint8_t> line(length, 7);
    if (r.Kind == HardCopyLineRecord::kSideScanPair) p.formatPairLine(&r, line);
    else p.formatSingleLine(&r, line);
    return line;
}

// Line `count` (1-based) of a fresh formatter fed the same record.
std::vector<uint8_t> lineNumber(const HardCopyFormat& f, const HardCopyLineRecord& r, int count) {
    PrintFormating p(environment());
    p.setFormat(f);
    std::vector<uint8_t> line;
    for (int i = 0; i < count; ++i) line = formatOne(p, r);
    return line;
}

TEST(PrintFormating, PairLayoutWithBanner) {
    auto r = pairRecord({.samples = 4000, .sample = [](int32_t j) { return static_cast<uint8_t>(j % 200); }});
    const std::vector<uint8_t> line = lineNumber(baseFormat(), *r, 100);
    const int n = (1728 - 160 - 6) / 2;
    ASSERT_EQ(n, 781);
    EXPECT_EQ((std::vector<uint8_t>(line.begin() + 783, line.begin() + 787)), (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0x00}));
    // The banner area is the last 160 bytes: text 255 on 0, nothing else there.
    for (size_t i = kLine - 160; i < kLine - 2; ++i) EXPECT_TRUE(line[i] == 0x00 || line[i] == 0xFF) << i;
    // Slant range with more samples than pixels keeps each run's maximum (the ramp's 199 shows).
    int peaks = 0;
    for (size_t i = 787; i < 787 + 781; ++i) peaks += line[i] >= 195;
    EXPECT_GT(peaks, 10);
    // Side 1 mirrors side 0 about the centre marker.
    for (int l = 0; l < n; ++l) EXPECT_EQ(line[static_cast<size_t>(n + 6 + l)], line[static_cast<size_t>(n + 1 - l)]) << l;
}

TEST(PrintFormating, RemoveBannerGivesTheDataTheWholeLine) {
    HardCopyFormat f = baseFormat();
    f.RemoveBanner = 1;
    f.DepthScaleRemoval = 1;
    auto r = pairRecord({.samples = 3444, .sample = [](int32_t) { return uint8_t{40}; }});
    const std::vector<uint8_t> line = lineNumber(f, *r, 100);
    const int n = (1728 - 6) / 2;  // 861
    EXPECT_EQ(line[static_cast<size_t>(n + 2)], 0x00);
    EXPECT_EQ(line[static_cast<size_t>(n + 5)], 0x00);
    EXPECT_EQ(line[static_cast<size_t>(n + 6 + n - 1)], 40) << "the last pixel of side 0 is the line's last byte";
    EXPECT_EQ(line[2], 40) << "the last pixel of side 1";
}

TEST(PrintFormating, GroundRangePixelsBeyondTheTraceAreZero) {
    for (int invert : {0, 1}) {
        HardCopyFormat f = baseFormat();
        f.GroundRange = 1;
        f.InvertGray = invert;
        f.DepthScaleRemoval = 1;
        // The bottom at sample 600 of 1000: the slant range of the outermost pixels is past the
        // last sample once the +0.9 rounds over it.
        auto r = pairRecord({.samples = 1000, .bottom = 600, .sample = [](int32_t) { return uint8_t{50}; }});
        const std::vector<uint8_t> line = lineNumber(f, *r, 100);
        const uint8_t inside = invert ? 205 : 50;
        EXPECT_EQ(line[787], inside) << "the first pixel, beside the nadir";
        EXPECT_EQ(line[787 + 780], 0) << "the last pixel lies beyond the last sample";
        EXPECT_EQ(line[2], 0);
    }
}

TEST(PrintFormating, SlantRangeStretchRules) {
    HardCopyFormat f = baseFormat();
    f.DepthScaleRemoval = 1;
    {
        // n = 781 is no multiple of 100: each sample fills 7 pixels, the outer 81 keep 255.
        auto r = pairRecord({.samples = 100, .sample = [](int32_t j) { return static_cast<uint8_t>(j); }});
        const std::vector<uint8_t> line = lineNumber(f, *r, 100);
        EXPECT_EQ(line[787 + 0], 0);
        EXPECT_EQ(line[787 + 6], 0);
        EXPECT_EQ(line[787 + 7], 1);
        EXPECT_EQ(line[787 + 699], 99);
        EXPECT_EQ(line[787 + 700], 255);
        EXPECT_EQ(line[787 + 780], 255);
        EXPECT_EQ(line[2], 255);
    }
    {
        // 71 divides 781: the half is filled to its end.
        auto r = pairRecord({.samples = 71, .sample = [](int32_t) { return uint8_t{9}; }});
        const std::vector<uint8_t> line = lineNumber(f, *r, 100);
        EXPECT_EQ(line[787 + 780], 9);
        EXPECT_EQ(line[2], 9);
    }
    {
        // A single line always fills its width: w = 1728 - 160 - 6 = 1562.
        HardCopyFormat s = f;
        auto r = singleRecord({.samples = 100, .subsystem = 0, .sample = [](int32_t j) { return static_cast<uint8_t>(j + 1); }});
        const std::vector<uint8_t> line = lineNumber(s, *r, 100);
        EXPECT_EQ(line[0], 1);
        EXPECT_EQ(line[1561], 100);
        EXPECT_EQ((std::vector<uint8_t>(line.begin() + 1564, line.begin() + 1568)), (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0x00}));
        for (size_t i = 0; i < 1562; ++i) ASSERT_NE(line[i], 255) << i;
    }
}

// What a line must hold, worked out from the line layout in the formatter's description, not
// from the formatter: per byte a value, or kBilevel for a pixel of a text bitmap (text or
// background, 0x00 or 0xFF, whichever the font draws there).
constexpr int kBilevel = -1;

struct ExpectedLine {
    explicit ExpectedLine(size_t length) : bytes(length, 255) {}
    std::vector<int> bytes;  // starts as the fill every line starts with
    std::vector<std::pair<size_t, size_t>> labelWindows;  // [first, last] bytes of depth labels
    size_t bannerFrom = 0;                                // the banner area, to the end
};

uint8_t scaledSample(uint8_t sample, const HardCopyFormat& f) {
    const double gain = static_cast<float>(std::pow(2.0, static_cast<double>(f.Gain)));
    double v = std::clamp(sample * gain, 0.0, 255.0);
    if (f.InvertGray == 1) v = 255.0 - v;
    return static_cast<uint8_t>(v);
}

// The metres one sample stands for.
double metresPerSample(const TraceSpec& t) { return t.intervalNs * kSoundSpeed / 2e9; }

// The countdown decimation of L samples into `pixels` pixels (L > pixels), each pixel the
// largest scaled sample of its run. The countdown of the description, ratio - samples taken +
// ratio x pixels written with ratio = L / pixels, is kept here in whole multiples of 1 / pixels
// so that the runs end where the real numbers end them.
void decimate(int L, int pixels, const std::function<uint8_t(int32_t)>& s, std::vector<int>& out) {
    int64_t countdown = L;  // in units of 1 / pixels
    int largest = 0;
    size_t pixel = 0;
    for (int j = 0; j < L; ++j) {
        countdown -= pixels;
        largest = std::max<int>(largest, s(j));
        if (countdown < pixels) {
            if (pixel < out.size()) out[pixel++] = largest;
            countdown += L;
            largest = 0;
        }
    }
}

// The output pixels of one side of a pair line (n of them; -1 where the layout leaves the fill).
std::vector<int> pairPixels(const TraceSpec& t, const HardCopyFormat& f, int n) {
    std::vector<int> out(static_cast<size_t>(n), -1);
    const int L = t.samples;
    auto s = [&](int32_t j) { return scaledSample(t.sample(j), f); };
    if (f.GroundRange == 1) {
        const double m = metresPerSample(t);
        const double h0 = t.bottom * m;
        const int64_t squares = int64_t{L} * L - int64_t{t.bottom} * t.bottom;
        const double g = std::sqrt(static_cast<double>(squares)) * m / n;
        for (int l = 0; l < n; ++l) {
            const double r = std::sqrt(((l + 1) * g) * ((l + 1) * g) + h0 * h0);
            const int p = static_cast<int>(r / m + 0.9);
            if (p >= L) {
                out[static_cast<size_t>(l)] = 0;
                continue;
            }
            const int D = (p - t.bottom) / 2;
            if (D <= 0) {
                out[static_cast<size_t>(l)] = s(p);
                continue;
            }
            int largest = 0;
            for (int j = p - D; j < std::min(p + D, L); ++j) largest = std::max<int>(largest, s(j));
            out[static_cast<size_t>(l)] = largest;
        }
    } else if (L > n) {
        decimate(L, n, s, out);
    } else if (L > 0) {
        const int k = n / L - 1;
        int accumulator = 0;
        size_t pixel = 0;
        for (int j = 0; j < L && pixel < out.size(); ++j) {
            out[pixel++] = s(j);
            accumulator += k;
            while (accumulator >= 1 && pixel < out.size()) {
                accumulator -= 1;
                out[pixel++] = s(j);
            }
        }
    }
    return out;
}

// The data pixels of a single line (w of them, -1 left as the fill).
std::vector<int> singlePixels(const TraceSpec& t, const HardCopyFormat& f, int w) {
    std::vector<int> out(static_cast<size_t>(w), -1);
    const int L = t.samples;
    auto s = [&](int32_t j) { return scaledSample(t.sample(j), f); };
    size_t pixel = 0;
    if (L > w) {
        decimate(L, w, s, out);
    } else if (L > 0) {
        // k = w / L - 1 as a real number, kept in whole multiples of 1 / L.
        const int64_t k = w - L;
        int64_t accumulator = 0;
        for (int j = 0; j < L && pixel < out.size(); ++j) {
            out[pixel++] = s(j);
            accumulator += k;
            while (accumulator >= L && pixel < out.size()) {
                accumulator -= L;
                out[pixel++] = s(j);
            }
        }
    }
    return out;
}

// The depth-scale step of the labels: from the whole metres one side covers.
int scaleStepFor(const TraceSpec& t, bool groundRange) {
    const double m = metresPerSample(t);
    const double range = groundRange ? std::sqrt(static_cast<double>(int64_t{t.samples} * t.samples -
                                                                      int64_t{t.bottom} * t.bottom)) * m
                                     : t.samples * m;
    const int r = static_cast<int>(range);
    return r < 64 ? 10 : r < 164 ? 25 : r < 304 ? 50 : r < 604 ? 100 : r < 1604 ? 250 : 500;
}

// The tick positions of the depth scale: both sides of a pair line, or along a single line.
std::vector<int> tickPositions(const TraceSpec& t, const HardCopyFormat& f, bool single, int width) {
    const int step = scaleStepFor(t, !single && f.GroundRange == 1);
    const double m = metresPerSample(t);
    double d = 0;
    if (single) d = width * step / (t.samples * m);
    else if (f.GroundRange == 1)
        d = step / (std::sqrt(static_cast<double>(int64_t{t.samples} * t.samples - int64_t{t.bottom} * t.bottom)) * m / width);
    else d = width * step / (t.samples * m);
    std::vector<int> ticks;
    const int whole = static_cast<int>(d);
    for (int k = 1; k * d + 15 < width; ++k) {
        if (single) {
            ticks.push_back(static_cast<int>(d + 1) + (k - 1) * whole);
        } else {
            ticks.push_back(static_cast<int>(width + 1 - d) - (k - 1) * whole);
            ticks.push_back(static_cast<int>(width + 6 + d) + (k - 1) * whole);
        }
    }
    return ticks;
}

// The line a fresh formatter makes as its count-th line of a record without marks: data, centre
// or boundary marker, depth scale (tick or label line) and banner area. pairData: the pixels of
// pairPixels for this trace and format, when the caller has them already.
ExpectedLine expectedLine(const HardCopyFormat& f, const TraceSpec& t, bool single, int count, size_t length = kLine,
                          const std::vector<int>* pairData = nullptr) {
    ExpectedLine e(length);
    const int across = std::max(1, f.TextScaleAcross);
    const int bannerHeight = f.RemoveBanner ? 0 : PrintFormating::kBannerRows;
    const int banner = across * bannerHeight;
    int width = 0;
    if (single) {
        const int i = static_cast<int>(length) - banner;
        width = i - 6;
        const std::vector<int> pixels = singlePixels(t, f, width);
        for (int x = 0; x < width; ++x) e.bytes[static_cast<size_t>(x)] = pixels[static_cast<size_t>(x)] < 0 ? 255 : pixels[static_cast<size_t>(x)];
        for (int b = 0; b < 4; ++b) e.bytes[static_cast<size_t>(i - 4 + b)] = b == 0 || b == 3 ? 0x00 : 0xFF;
    } else {
        const int n = (static_cast<int>(length) - banner - 6) / 2;
        width = n;
        for (int b = 0; b < 4; ++b) e.bytes[static_cast<size_t>(n + 2 + b)] = b == 0 || b == 3 ? 0x00 : 0xFF;
        const std::vector<int> pixels = pairData ? *pairData : pairPixels(t, f, n);  // both sides carry the same trace
        for (int l = 0; l < n; ++l) {
            const int v = pixels[static_cast<size_t>(l)] < 0 ? 255 : pixels[static_cast<size_t>(l)];
            e.bytes[static_cast<size_t>(n + 6 + l)] = v;  // side 0 towards the end of the line
            e.bytes[static_cast<size_t>(n + 1 - l)] = v;  // side 1 towards its start
        }
    }
    // The depth scale, on the first 79 lines of the cycle.
    if (count < PrintFormating::kTickLines + 60 && f.DepthScaleRemoval == 0) {
        const bool tickLine = f.ReverseBanner == 1 ? count >= 60 : count >= 1 && count <= 19;
        for (int p : tickPositions(t, f, single, width)) {
            if (tickLine) {
                e.bytes[static_cast<size_t>(p - 1)] = 0x00;
                e.bytes[static_cast<size_t>(p)] = 0xFF;
                e.bytes[static_cast<size_t>(p + 1)] = 0x00;
                if (across > 1) {
                    if (p >= 2) e.bytes[static_cast<size_t>(p - 2)] = 0x00;
                    e.bytes[static_cast<size_t>(p + 2)] = 0x00;
                }
            } else if (f.DepthLabelRemoval == 0) {
                for (int b = p - 7; b <= p + 7; ++b) e.bytes[static_cast<size_t>(b)] = kBilevel;
                e.labelWindows.emplace_back(static_cast<size_t>(p - 7), static_cast<size_t>(p + 7));
            }
        }
    }
    // The banner: rows 1 .. 79 of its bitmap column, each `across` bytes, then the fill.
    e.bannerFrom = length - static_cast<size_t>(banner);
    if (bannerHeight > 0) {
        for (int b = 0; b < across * (bannerHeight - 1); ++b) e.bytes[e.bannerFrom + static_cast<size_t>(b)] = kBilevel;
        // The bitmap's frame closes its bottom row under the text.
        for (int b = 0; b < across; ++b)
            e.bytes[e.bannerFrom + static_cast<size_t>(across * (bannerHeight - 2) + b)] = 0xFF;
    }
    return e;
}

// The bytes of line that do not hold what e expects, described (at most a few).
std::string differences(const std::vector<uint8_t>& line, const ExpectedLine& e) {
    std::string out;
    int shown = 0, all = 0;
    for (size_t b = 0; b < line.size(); ++b) {
        const int want = e.bytes[b];
        const bool ok = want == kBilevel ? line[b] == 0x00 || line[b] == 0xFF : line[b] == want;
        if (ok) continue;
        ++all;
        if (shown++ < 8)
            out += " byte " + std::to_string(b) + ": " + std::to_string(line[b]) + " for " +
                   (want == kBilevel ? std::string("0 or 255") : std::to_string(want)) + ";";
    }
    return all == 0 ? std::string() : std::to_string(all) + " bytes differ:" + out;
}

// A depth-label line for a table of formats: the data of each range rule, the centre or
// boundary marker, the depth labels beside the ticks and the banner area, each where the layout
// puts it. The line is the one whose label column crosses the labels' first digit (column 9 of
// the label bitmap: lines 1 to 59 take its columns 58 down to 0, or 20 to 79 columns 0 to 59 in
// reverse), so the labels show text there.
TEST(PrintFormating, LabelLinesFollowTheLayout) {
    struct Case {
        const char* name;
        std::function<void(HardCopyFormat&)> format;
        bool single;
        TraceSpec spec;
    };
    auto ramp = [](int32_t j) { return static_cast<uint8_t>((j * 7) % 256); };
    const Case cases[] = {
        {"pair-slant-decimated", [](HardCopyFormat&) {}, false, {.samples = 4000, .sample = ramp}},
        {"pair-slant-stretched", [](HardCopyFormat&) {}, false, {.samples = 300, .sample = ramp}},
        {"pair-ground", [](HardCopyFormat& f) { f.GroundRange = 1; }, false, {.samples = 2000, .bottom = 300, .sample = ramp}},
        {"pair-ground-inverted", [](HardCopyFormat& f) { f.GroundRange = 1; f.InvertGray = 1; }, false,
         {.samples = 2000, .bottom = 300, .sample = ramp}},
        {"pair-no-banner-reverse", [](HardCopyFormat& f) { f.RemoveBanner = 1; f.ReverseBanner = 0; }, false,
         {.samples = 1500, .sample = ramp}},
        {"pair-gain-labels-dark", [](HardCopyFormat& f) { f.Gain = 1.0f; f.DepthLabelText = 1; f.TextScaleAcross = 1; }, false,
         {.samples = 1500, .sample = ramp}},
        {"single-decimated", [](HardCopyFormat&) {}, true, {.samples = 5000, .subsystem = 0, .sample = ramp}},
        {"single-stretched-reverse", [](HardCopyFormat& f) { f.ReverseBanner = 0; }, true,
         {.samples = 500, .subsystem = 0, .sample = ramp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HardCopyFormat f = baseFormat();
        c.format(f);
        auto r = c.single ? singleRecord(c.spec) : pairRecord(c.spec);
        const int count = f.ReverseBanner == 1 ? 59 - 9 : PrintFormating::kTickLines + 9;
        const std::vector<uint8_t> line = lineNumber(f, *r, count);
        const ExpectedLine e = expectedLine(f, c.spec, c.single, count);
        EXPECT_EQ(differences(line, e), "");
        // The labels are drawn: beside the ticks stand text and background pixels both.
        ASSERT_FALSE(e.labelWindows.empty());
        const uint8_t text = f.DepthLabelText == 1 ? 0x00 : 0xFF;
        int textPixels = 0, backgroundPixels = 0;
        for (auto [first, last] : e.labelWindows) {
            for (size_t b = first; b <= last; ++b) (line[b] == text ? textPixels : backgroundPixels) += 1;
        }
        EXPECT_GT(textPixels, 0);
        EXPECT_GT(backgroundPixels, 0);
        // The banner column is drawn, not left as the fill.
        if (f.RemoveBanner == 0) {
            EXPECT_NE(std::count(line.begin() + static_cast<std::ptrdiff_t>(e.bannerFrom), line.end(), 0x00), 0);
        }
    }
}

// A whole banner cycle with TextScaleAlong 2 on a flat trace of 100.
class Cycle : public ::testing::Test {
protected:
    std::vector<std::vector<uint8_t>> run(const HardCopyFormat& f, int lines, const std::function<TraceSpec(int)>& spec,
                                          HardCopyEnvironment env = environment()) {
        PrintFormating p(std::move(env));
        p.setFormat(f);
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < lines; ++i) {
            auto r = pairRecord(spec(i));
            out.push_back(formatOne(p, *r));
            steps.push_back(p.scaleStep());
        }
        return out;
    }
    static TraceSpec flat(int) { return {.samples = 1000, .intervalNs = 218000, .sample = [](int32_t) { return uint8_t{100}; }}; }
    std::vector<int> steps;
};

TEST_F(Cycle, TicksAndLabelsBySide) {
    // Range 163.5 m: step 25, spacing 781 x 25 / 163.5 = 119.4 pixels; the first right tick at 906.
    for (int reverse : {0, 1}) {
        HardCopyFormat f = baseFormat();
        f.ReverseBanner = reverse;
        const auto lines = run(f, 560, flat);
        EXPECT_EQ(steps.front(), 25);
        for (int count = 1; count <= 560; ++count) {
            const std::vector<uint8_t>& line = lines[static_cast<size_t>(count - 1)];
            const bool tick = reverse ? count >= 60 && count <= 79 : count >= 1 && count <= 19;
            const bool tickHere = line[904] == 0x00 && line[905] == 0x00 && line[906] == 0xFF && line[907] == 0x00 &&
                                  line[908] == 0x00 && line[903] == 100 && line[909] == 100;
            EXPECT_EQ(tickHere, tick) << "line " << count << " reverse " << reverse;
            // A label line writes the 15 bytes around the tick (text or background, never data).
            bool label = true;
            for (int b = 899; b <= 913; ++b) label = label && (line[static_cast<size_t>(b)] == 0 || line[static_cast<size_t>(b)] == 255);
            EXPECT_EQ(label, !tick && count < 80) << "line " << count << " reverse " << reverse;
        }
        steps.clear();
    }
}

TEST_F(Cycle, BannerAndLabelsComeFromTheFirstPing) {
    HardCopyFormat f = baseFormat();
    auto pingNumbers = [](uint32_t first, bool vary) {
        return [=](int i) {
            TraceSpec s = flat(i);
            s.ping = i == 0 || !vary ? first : 5000 + static_cast<uint32_t>(i);
            return s;
        };
    };
    const auto same = run(f, 560, pingNumbers(1234567, false));
    const auto varied = run(f, 560, pingNumbers(1234567, true));
    const auto other = run(f, 560, pingNumbers(7654321, false));
    auto banner = [](const std::vector<std::vector<uint8_t>>& lines) {
        std::vector<uint8_t> all;
        for (const auto& l : lines) all.insert(all.end(), l.end() - 160, l.end());
        return all;
    };
    EXPECT_EQ(banner(same), banner(varied));
    EXPECT_NE(banner(same), banner(other));
    // The next cycle draws from its own first ping.
    const auto twoCycles = run(f, 1120, [](int i) {
        TraceSpec s = flat(i);
        s.ping = i < 560 ? 1234567 : 7654321;
        return s;
    });
    EXPECT_EQ(banner(std::vector<std::vector<uint8_t>>(twoCycles.begin() + 560, twoCycles.end())), banner(other));
}

TEST_F(Cycle, ScaleStepByRange) {
    struct Case {
        uint32_t intervalNs;  // range = interval x 1000 x 1500 / 2e9
        bool yards;
        int step;
    } cases[] = {
        {218000, false, 25},  // 163.5 m
        {218667, false, 50},  // 164.0 m
        {84000, false, 10},   // 63 m
        {2140000, false, 500},
        {198700, true, 25},   // 149 m = 162.9 Y
        {200000, true, 50},   // 150 m = 164.04 Y
    };
    for (const Case& c : cases) {
        steps.clear();
        run(baseFormat(), 1, [&](int i) { TraceSpec s = flat(i); s.intervalNs = c.intervalNs; return s; },
            environment(SideScanBanner::Standard, c.yards));
        EXPECT_EQ(steps.front(), c.step) << c.intervalNs << (c.yards ? " yards" : "");
    }
}

TEST_F(Cycle, EventBandOnlyWhenTheMarkChanges) {
    const int marks[] = {0, 5, 5, 0, 6, 6};
    HardCopyFormat f = baseFormat();
    const auto lines = run(f, 6, [&](int i) { TraceSpec s = flat(i); s.mark = marks[i]; return s; });
    const bool expected[] = {false, true, false, true, true, false};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i][783] == 255 && lines[i][786] == 255, expected[i]) << i;
    f.EventsActive = 0;
    const auto off = run(f, 6, [&](int i) { TraceSpec s = flat(i); s.mark = marks[i]; return s; });
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(off[i][783], 0) << i;
}

TEST_F(Cycle, NoSpacingDrawsNoScale) {
    // A sample interval of 0 gives no spacing: no tick, no label, and the formatter returns.
    const auto lines = run(baseFormat(), 80, [](int i) { TraceSpec s = flat(i); s.intervalNs = 0; return s; });
    for (const auto& line : lines) {
        for (size_t b = 787; b < 1568; ++b) ASSERT_EQ(line[b], 100) << b;
    }
}

// A whole cycle of a ground-range pair with an event at its 201st line: every line holds the
// layout (depth labels on lines 1 to 59, ticks on 60 to 79, the banner's columns in reverse
// order, ending with the frame's left edge; the event band and 25 lines of the event's number
// beside the centre). The picture is left in the test output folder for the eye.
TEST_F(Cycle, PictureOfAFullCycle) {
    HardCopyFormat f = baseFormat();
    f.GroundRange = 1;
    constexpr int kEventLine = 201;
    auto spec = [](int i) {
        TraceSpec s = flat(i);
        s.ping = 4711;
        s.bottom = 150;
        s.mark = i + 1 >= kEventLine ? 42 : 0;
        s.sample = [](int32_t j) { return static_cast<uint8_t>(j < 150 ? 10 : 60 + (j * 13) % 120); };
        return s;
    };
    const int cycle = PrintFormating::kBannerColumns * f.TextScaleAlong;
    ASSERT_EQ(f.ReverseBanner, 1);
    const auto lines = run(f, cycle, spec);
    ASSERT_EQ(lines.size(), 560u);
    const int n = (static_cast<int>(kLine) - 160 - 6) / 2;
    int eventText = 0, eventBackground = 0;
    const std::vector<int> data = pairPixels(spec(0), f, n);  // the same trace on every line
    for (int count = 1; count <= cycle; ++count) {
        SCOPED_TRACE("line " + std::to_string(count));
        const std::vector<uint8_t>& line = lines[static_cast<size_t>(count - 1)];
        ExpectedLine e = expectedLine(f, spec(count - 1), false, count, kLine, &data);
        // Reversed, the banner's last columns come last: the frame's left edge (all text) on the
        // two lines before the end, and nothing on the cycle's last line.
        for (size_t b = e.bannerFrom; b < kLine - 2; ++b) {
            if (count == cycle) e.bytes[b] = 255;
            else if (count >= cycle - 2) e.bytes[b] = 0xFF;
        }
        if (count == kEventLine) {
            for (int b = n - n / 5 + 1; b < n + n / 5 + 6; ++b) e.bytes[static_cast<size_t>(b)] = 255;
        }
        if (count >= kEventLine && count < kEventLine + PrintFormating::kLabelRows) {
            // "42": two characters of 8 pixels, each pixel two bytes, from n - 10 towards the start.
            for (int b = n - 10; b > n - 10 - 2 * 16; --b) {
                e.bytes[static_cast<size_t>(b)] = kBilevel;
                (line[static_cast<size_t>(b)] == 0xFF ? eventText : eventBackground) += 1;
            }
        }
        ASSERT_EQ(differences(line, e), "");
    }
    EXPECT_GT(eventText, 0) << "the event's number is drawn";
    EXPECT_GT(eventBackground, 0);
    EXPECT_EQ(steps.front(), 25) << "161 m of ground range a side";

    const auto path = test::testOutputDir() / "hardcopy_cycle.pgm";
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << kLine << ' ' << lines.size() << "\n255\n";
    for (const auto& line : lines) out.write(reinterpret_cast<const char*>(line.data()), static_cast<std::streamsize>(line.size()));
    ASSERT_TRUE(out.good()) << path;
}

TEST(PrintFormating, RejectedRecordsLeaveTheLine) {
    PrintFormating p(environment());
    p.setFormat(baseFormat());
    auto pair = pairRecord({});
    auto single = singleRecord({.subsystem = 0});
    std::vector<uint8_t> line(kLine, 7);
    p.formatSingleLine(pair.get(), line);
    p.formatPairLine(single.get(), line);
    p.formatPairLine(nullptr, line);
    std::vector<uint8_t> shortLine(168, 7);  // 2 x 80 + 8: no room beside the banner
    p.formatPairLine(pair.get(), shortLine);
    pair->Second.reset();
    p.formatPairLine(pair.get(), line);
    EXPECT_EQ(line, std::vector<uint8_t>(kLine, 7));
    EXPECT_EQ(shortLine, std::vector<uint8_t>(168, 7));
    EXPECT_EQ(p.bannerLine(), 0);
}

// Every flag combination, scales from 1 up, short lines, a shorter second side and a bottom
// beyond the trace: no write leaves the line (canaries on both sides; ASan too).
TEST(PrintFormating, NoWriteLeavesTheLine) {
    const size_t lengths[] = {9, 40, 169, 400, 1728};
    int formatted = 0;
    for (int flags = 0; flags < 256; ++flags) {
        HardCopyFormat f;
        f.GroundRange = flags & 1;
        f.InvertGray = (flags >> 1) & 1;
        f.RemoveBanner = (flags >> 2) & 1;
        f.ReverseBanner = (flags >> 3) & 1;
        f.DepthScaleRemoval = (flags >> 4) & 1;
        f.DepthLabelRemoval = (flags >> 5) & 1;
        f.EventsActive = (flags >> 6) & 1;
        f.EventLabel = f.Annotation = (flags >> 7) & 1;
        f.DepthLabelBackground = f.EventBackground = 1;
        f.TextScaleAcross = 1 + flags % 5;
        f.TextScaleAlong = 1 + flags % 3;
        PrintFormating p(environment());
        p.setFormat(f);
        // Each combination meets one line length and one record shape; together they meet all.
        const size_t length = lengths[static_cast<size_t>(flags) % 5];
        const int shape = (flags / 5) % 4;
        TraceSpec first{.samples = shape == 3 ? 50 : 600, .bottom = shape == 1 ? 5000 : 200,
                        .sample = [](int32_t j) { return static_cast<uint8_t>(j); }};
        TraceSpec second = first;
        if (shape == 2) second.samples = 100;  // shorter than the first side
        std::vector<uint8_t> buffer(length + 64, 0xA5);
        std::span<uint8_t> line(buffer.data() + 32, length);
        // 82 lines: the ticks of both banner directions, event labels running out, a new event.
        for (int i = 0; i < 82; ++i) {
            first.mark = second.mark = i / 30;
            auto r = pairRecord(first, &second);
            r->First->header.setAnnotationText("Line 12 start");
            auto s = singleRecord(first);
            p.formatPairLine(r.get(), line);
            p.formatSingleLine(s.get(), line);
            formatted += 2;
        }
        for (size_t i = 0; i < 32; ++i) {
            ASSERT_EQ(buffer[i], 0xA5) << flags;
            ASSERT_EQ(buffer[buffer.size() - 1 - i], 0xA5) << flags;
        }
    }
    EXPECT_EQ(formatted, 256 * 82 * 2);
}

}  // namespace
}  // namespace qv
