/*
 * Compares the texts, labels and banners that go beside hard-copy lines with literal strings and
 * pixel counts, padding included. The texts come from a SonarDataHeader, the depth label step from
 * a trace built by HardCopyRecords.h, and a HardCopyFormat chooses what an event label shows.
 * Banners are judged by the black pixels in chosen rectangles, not by a stored picture. The last
 * test fixes the values that a fresh format, capture update and record start with.
 */
#include <gtest/gtest.h>

#include "recording/hardcopy/HardCopyFormat.h"
#include "recording/hardcopy/HardCopyText.h"
#include "tests/recording/hardcopy/HardCopyRecords.h"

namespace qv::hardcopy {
namespace {

// One header serves the whole test and its fields stay set, so each expectation rests on the
// assignments above it; moving a block changes what the later ones read.
TEST(HardCopyText, HeaderTexts) {
    SonarDataHeader h{};
    h.coordinateUnits = CoordinatesGeographic;
    // Geographic positions count ten-thousandths of a minute, 600000 to the degree: 305000 / 10000
    // = 30.5 minutes. The sign is printed ahead of the padded degrees.
    h.latitudeOrY = -51 * 600000;
    h.longitudeOrX = 3 * 600000 + 305000;  // 3 degrees 30.5 minutes
    EXPECT_EQ(positionFirstLine(h), "Lat: -  51 : 00.0000");
    EXPECT_EQ(positionSecondLine(h), "Lon:    3 : 30.5000");
    h.coordinateUnits = CoordinatesMillimetres;
    EXPECT_EQ(positionFirstLine(h), "Y: -30600000 mm");
    h.coordinateUnits = CoordinatesDecimetres;
    // 12345 dm is 1234.5 m; the text shows whole metres without the half.
    h.longitudeOrX = 12345;
    EXPECT_EQ(positionSecondLine(h), "X: 1234 M");
    h.coordinateUnits = CoordinatesNone;
    EXPECT_EQ(positionFirstLine(h), "Lat: NA");
    EXPECT_EQ(positionSecondLine(h), "Lon: NA");

    h.year = 2021;
    h.dayOfYear = 32;
    EXPECT_EQ(dateText(h), "Feb. 01, 2021");
    h.dayOfYear = 366;  // past the end of 2021: no month name and no day
    EXPECT_EQ(dateText(h), " 00, 2021");
    // Day 32 gave a date in 2021, so here the year alone makes the text NA.
    h.year = 1990;
    h.dayOfYear = 32;
    EXPECT_EQ(dateText(h), "Date: NA");

    h.hour = 9;
    h.minute = 5;
    h.second = 7;
    EXPECT_EQ(timeText(h), "Time:  9:05:07");
    h.hour = -1;
    EXPECT_EQ(timeText(h), "Time: NA");

    // Only the last seven digits are shown: the leading 1 of 12345678 is gone.
    h.pingNumber = 12345678;
    EXPECT_EQ(returnText(h), "Return: 2345678");
    h.setCourseDegrees(122.75);
    EXPECT_EQ(courseText(h), "Course: 122.75");
    h.setSpeedKnots(4.37);
    EXPECT_EQ(speedText(h), "Speed: 4.37");
    h.heading = 9050;
    EXPECT_EQ(headingText(h), "Heading:  90.50");
    // Frequencies are held in steps of 10 Hz: 2000 * 10 Hz = 20.0 kHz.
    h.setFullStartFrequency(2000);
    h.setFullEndFrequency(8000);
    EXPECT_EQ(frequencyText(h), "20.0-80.0 kHz");
    h.sampleInterval = 20000;  // 0.015 m per sample
    // 1000 samples * 0.015 m = 15 m, the 1500 m/s being halved for the way out and back.
    h.startDepth = 1000;
    EXPECT_EQ(depthText(h, 1500.0), "Depth: 15");
    // The start and interval are 32-bit counts from the ping: their product in metres passes
    // the int, and is held to its end.
    h.sampleInterval = 0xFFFFFFFFu;
    // 4.29 s * 1500 / 2 is about 3221 m per sample; times 4294967295 samples that is about 1.4e13
    // m, far above 2147483647.
    h.startDepth = 0xFFFFFFFFu;
    EXPECT_EQ(depthText(h, 1500.0), "Depth: 2147483647");
}

TEST(HardCopyText, ModelLinesAndLabels) {
    EXPECT_EQ(modelLine(SideScanBanner::Standard, 20), "Pelworth LF");
    EXPECT_EQ(modelLine(SideScanBanner::Standard, 21), "Pelworth HF");
    EXPECT_EQ(modelLine(SideScanBanner::Standard, 22), "Pelworth VF");
    EXPECT_EQ(modelLine(SideScanBanner::Standard, 71), "Pelworth MT");
    EXPECT_EQ(modelLine(SideScanBanner::Standard, 0), "Pelworth");
    EXPECT_EQ(modelLine(SideScanBanner::Ombrel, 20), "Pelworth Ombrel");

    test::TraceSpec spec{.samples = 1000, .intervalNs = 200000};
    auto trace = test::traceOf(spec);
    for (bool yards : {false, true}) {
        HardCopyFormat f;
        DepthLabels labels = depthLabels(*trace, f, 1500.0, yards);
        ASSERT_TRUE(labels.bitmap);
        EXPECT_EQ(labels.step, yards ? 50 : 25);  // 150 m, or 164 yards
    }
}

TEST(HardCopyText, SubBottomEventLabelVariants) {
    SonarDataHeader h{};
    h.setAnnotationText("Start of line 4 and more text beyond");
    HardCopyFormat f;
    f.EventLabel = 1;
    f.Annotation = 1;
    // The cut to 23 characters applies to the annotation alone; the mark number and two spaces
    // come on top, which makes 27 here.
    EXPECT_EQ(subBottomEventText(h, 17, f), "17  Start of line 4 and mor");
    // Mark 0 counts as no mark: the number and the gap both drop out.
    EXPECT_EQ(subBottomEventText(h, 0, f), "Start of line 4 and mor");
    f.Annotation = 0;
    EXPECT_EQ(subBottomEventText(h, 17, f), "17");
    f.EventLabel = 0;
    EXPECT_EQ(subBottomEventText(h, 17, f), "");
    EventLabel label = subBottomEventLabel(h, 17, HardCopyFormat{.EventLabel = 1});
    EXPECT_TRUE(label.drawn);
    // Two characters take 16 columns, so the extent of the text is label.width and not the 640 of
    // the bitmap.
    EXPECT_EQ(label.width, 16);
    ASSERT_TRUE(label.bitmap);
    EXPECT_EQ(label.bitmap->width(), 640);
}

TEST(HardCopyText, BannersPerModel) {
    SonarDataHeader h{};
    h.pingNumber = 42;
    EXPECT_FALSE(sideScanBanner(h, 20, SideScanBanner::None));
    auto full = sideScanBanner(h, 20, SideScanBanner::Standard);
    auto maker = sideScanBanner(h, 20, SideScanBanner::MakerOnly);
    ASSERT_TRUE(full && maker);
    EXPECT_EQ(full->width(), 280);
    EXPECT_EQ(full->height(), 80);
    // Counts black pixels with x1 and y1 excluded, so (0, 0, 1, 80) is one column of 80 pixels.
    auto blackIn = [](const MonoBitmap& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += b.black(x, y);
        return n;
    };
    // Type 18: the return at (5, 1) and the maker at (165, 61) only; the position lines stay empty.
    EXPECT_GT(blackIn(*maker, 5, 1, 160, 16), 0);
    EXPECT_EQ(blackIn(*maker, 5, 16, 160, 76), 0);
    EXPECT_GT(blackIn(*maker, 165, 61, 280, 76), 0);
    EXPECT_EQ(blackIn(*maker, 165, 1, 280, 60), 0);
    EXPECT_GT(blackIn(*full, 5, 16, 160, 76), 0);
    // The frame: left column and top and bottom rows black; its right edge lies outside.
    EXPECT_EQ(blackIn(*full, 0, 0, 1, 80), 80);
    EXPECT_EQ(blackIn(*full, 279, 20, 280, 30), 0);
}

}  // namespace
}  // namespace qv::hardcopy

namespace qv {
namespace {

TEST(HardCopyRecords, InitialValues) {
    const HardCopyFormat f;
    EXPECT_EQ(f.Frequency, 20);
    EXPECT_EQ(f.Replication, 1);
    EXPECT_EQ(f.ReverseBanner, 1);
    EXPECT_EQ(f.TextScaleAcross, 2);
    EXPECT_EQ(f.TextScaleAlong, 2);
    EXPECT_EQ(f.Type, 5);
    EXPECT_EQ(f.HostName, "");
    for (int32_t v : {f.GroundRange, f.SpeedCorrect, f.InvertGray, f.InvertPrint, f.RemoveBanner, f.BCPosition, f.BCDate,
                      f.BCTime, f.BCPingNo, f.BCCourse, f.BCSpeed, f.BCHeading, f.BCDepth, f.BCFreq, f.DepthScaleRemoval,
                      f.DepthLabelRemoval, f.DepthLabelBackground, f.DepthLabelText, f.EventsActive, f.EventLabel,
                      f.Annotation, f.EventBackground, f.AnnotationText, f.Enabled, f.BasePort})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(f.Gain, 0.0f);
    const ImageCaptureChannelUpdate u;
    EXPECT_EQ(u.FormatChanged, 0);
    EXPECT_EQ(u.StateChanged, 0);
    EXPECT_EQ(u.Settings.Present, 0);
    EXPECT_EQ(u.Settings.UnitsPerNewFile, 0);
    EXPECT_TRUE(u.Settings.FileName.empty() && u.Settings.FileDirecotry.empty());
    // A record of one trace: destroying it frees that trace only.
    const int64_t before = DisplayMessage::liveCount();
    {
        // The inner block destroys the record before the count is compared again. Second stays
        // null, so the count rises by one and not by two.
        auto r = test::singleRecord({.samples = 10});
        EXPECT_EQ(r->Second, nullptr);
        EXPECT_EQ(DisplayMessage::liveCount(), before + 1);
    }
    EXPECT_EQ(DisplayMessage::liveCount(), before);
}

}  // namespace
}  // namespace qv
