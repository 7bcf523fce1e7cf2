#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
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

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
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

// The golden lines: line 30 of the cycle (a depth-label line) for a table of formats.
TEST(PrintFormating, GoldenLines) {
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
    std::ostringstream actual;
    for (const Case& c : cases) {
        HardCopyFormat f = baseFormat();
        c.format(f);
        auto r = c.single ? singleRecord(c.spec) : pairRecord(c.spec);
        actual << c.name << ' ' << hexOf(lineNumber(f, *r, 30)) << '\n';
    }
    const std::string path = std::string(QV_SOURCE_DIR) + "/tests/data/hardcopy/lines.txt";
    if (std::getenv("QV_REGENERATE_GOLDEN")) {
        std::ofstream(path) << actual.str();
        GTEST_SKIP() << "golden lines written to " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path << " is missing; run with QV_REGENERATE_GOLDEN=1 to write it";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(actual.str(), golden.str());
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

TEST_F(Cycle, PictureOfAFullCycle) {
    HardCopyFormat f = baseFormat();
    f.GroundRange = 1;
    const auto lines = run(f, 560, [](int i) {
        TraceSpec s = flat(i);
        s.ping = 4711;
        s.bottom = 150;
        s.mark = i >= 200 ? 42 : 0;
        s.sample = [](int32_t j) { return static_cast<uint8_t>(j < 150 ? 10 : 60 + (j * 13) % 120); };
        return s;
    });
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
