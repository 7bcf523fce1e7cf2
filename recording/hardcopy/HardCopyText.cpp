/*
 * Turns ping header fields into the short texts of a hard copy and draws them into small
 * monochrome bitmaps. Small functions format the fields; sideScanBanner and subBottomBanner place
 * them in two columns, depthLabels writes distances at the step that labelRange and scaleStepFor
 * choose, and labelOf frames the event texts. No state is kept between calls. A bitmap that cannot
 * be made leaves a null pointer in the result, which the caller must check for.
 */
#include "recording/hardcopy/HardCopyText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/numeric/SaturatingInt.h"
#include "core/clock/TimeStamp.h"
#include "display/store/DisplayMessage.h"
#include "recording/hardcopy/HardCopyFormat.h"

namespace qv::hardcopy {

namespace {

constexpr double kMetresToYards = 1.09361;
constexpr int64_t kUnitsPerDegree = 600000;  // geographic position words: minutes x 10000

// Texts longer than 95 characters are cut by snprintf. The longest variable part, an annotation,
// is held to 23 characters before it gets here.
template <class... A>
std::string textf(const char* pattern, A... args) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Geographic or grid position word as the banner prints it.
std::string positionText(int32_t word, int16_t units, const char* grid, const char* geographic) {
    switch (units) {
    case CoordinatesMillimetres:
        return textf("%s: %ld mm", grid, static_cast<long>(word));
    case CoordinatesGeographic: {
        // The size is taken in 64 bits because the lowest 32-bit value has no positive
        // counterpart. The sign goes into the pattern, or it would be lost below one degree:
        // -300000 gives 0 degrees and 30 minutes, printed as "-   0 : 30.0000".
        const int64_t size = std::llabs(static_cast<int64_t>(word));
        const int degrees = static_cast<int>(size / kUnitsPerDegree);
        const double minutes = static_cast<double>(size % kUnitsPerDegree) / 10000.0;
        return textf(word < 0 ? "%s: -%4d : %07.4f" : "%s: %4d : %07.4f", geographic, degrees, minutes);
    }
    case CoordinatesDecimetres:
        return textf("%s: %ld M", grid, static_cast<long>(word / 10));
    default:
        return textf("%s: NA", geographic);
    }
}

// The sample spacing in metres (two-way travel at c).
double metresPerSample(const SonarDataHeader& h, double c) {
    // Nanoseconds become seconds and the way there and back is halved: 20000 ns at 1500 m/s is
    // 0.015 m.
    return h.sampleIntervalNs() * c / 2e9;
}

}  // namespace

std::string returnText(const SonarDataHeader& h) {
    // Keeps the last seven digits so the column width holds: ping 12345678 prints as 2345678.
    return textf("Return: %7d", static_cast<int>(h.pingNumber % 10000000u));
}

std::string courseText(const SonarDataHeader& h) {
    return textf("Course: %.2f", h.courseDegrees());
}

std::string speedText(const SonarDataHeader& h) {
    return textf("Speed: %.2f", h.speedKnots());
}

std::string headingText(const SonarDataHeader& h) {
    return textf("Heading: %6.2f", h.heading / 100.0);
}

std::string positionFirstLine(const SonarDataHeader& h) {
    return positionText(h.latitudeOrY, h.coordinateUnits, "Y", "Lat");
}

std::string positionSecondLine(const SonarDataHeader& h) {
    return positionText(h.longitudeOrX, h.coordinateUnits, "X", "Lon");
}

std::string timeText(const SonarDataHeader& h) {
    if (h.hour < 0 || h.minute < 0 || h.second < 0) return "Time: NA";
    return textf("Time: %2d:%02d:%02d", h.hour, h.minute, h.second);
}

std::string dateText(const SonarDataHeader& h) {
    static constexpr const char* kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.",
                                              "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
    if (h.dayOfYear <= 0 || h.year <= 1990) return "Date: NA";
    int day = 0;
    const int month = static_cast<int>(monthFromDayOfYear(h.dayOfYear, h.year, day) & 0xFFFFFFFF);
    // A month outside 1 to 12 leaves the name empty instead of reading past the table.
    const char* name = month >= 1 && month <= 12 ? kMonths[month - 1] : "";
    return textf("%s %02d, %04d", name, day, static_cast<int>(h.year));
}

int windowStartMetres(const SonarDataHeader& h, double c) {
    if (h.startDepth == 0) return 0;
    // A ping's start and interval are 32-bit counts: their product in metres can pass the int.
    return saturatingInt(c * h.startDepth * h.sampleIntervalNs() / 2e9 + 0.5);
}

std::string depthText(const SonarDataHeader& h, double c) {
    return textf("Depth: %d", windowStartMetres(h, c));
}

std::string frequencyText(const SonarDataHeader& h) {
    return textf("%0.1f-%0.1f kHz", h.fullStartFrequency() / 100.0, h.fullEndFrequency() / 100.0);
}

std::string modelLine(SideScanBanner banner, int frequency) {
    if (banner == SideScanBanner::Ombrel) return "Pelworth Ombrel";
    switch (frequency) {
    case 20: return "Pelworth LF";
    case 21: return "Pelworth HF";
    case 22: return "Pelworth VF";
    case 70: case 71: case 72: return "Pelworth MT";
    default: return "Pelworth";
    }
}

std::string annotationOf(const SonarDataHeader& h) {
    std::string_view text = h.annotationText();
    return std::string(text.substr(0, std::min(text.size(), kAnnotationChars)));
}

std::unique_ptr<MonoBitmap> framedBitmap(int width, int height, int frameWidth, int frameHeight) {
    auto bitmap = MonoBitmap::create(width, height);
    if (bitmap) bitmap->drawFrame(frameWidth, frameHeight);
    return bitmap;
}

std::unique_ptr<MonoBitmap> sideScanBanner(const SonarDataHeader& h, int frequency, SideScanBanner banner) {
    if (banner == SideScanBanner::None) return nullptr;
    auto b = framedBitmap(kBannerWidth, kBannerHeight, kBannerFrameWidth, kBannerHeight);
    if (!b) return nullptr;
    if (banner == SideScanBanner::MakerOnly) {
        b->drawText(165, 61, "Pelworth");
        b->drawText(5, 1, returnText(h));
        return b;
    }
    // Rows are 15 pixels apart and the columns start at 5 and 165. That leaves 20 characters of 8
    // pixels on the left, just what a signed position such as "Lat: -  42 : 33.0000" takes.
    b->drawText(5, 1, returnText(h));
    b->drawText(5, 16, positionFirstLine(h));
    b->drawText(5, 31, positionSecondLine(h));
    b->drawText(5, 46, timeText(h));
    b->drawText(5, 61, dateText(h));
    b->drawText(165, 1, courseText(h));
    b->drawText(165, 16, speedText(h));
    b->drawText(165, 31, headingText(h));
    b->drawText(165, 61, modelLine(banner, frequency));
    return b;
}

std::unique_ptr<MonoBitmap> subBottomBanner(const SonarDataHeader& h, double c) {
    auto b = framedBitmap(kBannerWidth, kBannerHeight, kBannerFrameWidth, kBannerHeight);
    if (!b) return nullptr;
    b->drawText(5, 1, returnText(h));
    b->drawText(5, 16, positionFirstLine(h));
    b->drawText(5, 31, positionSecondLine(h));
    b->drawText(5, 46, depthText(h, c));
    b->drawText(5, 61, frequencyText(h));
    b->drawText(165, 1, courseText(h));
    b->drawText(165, 16, speedText(h));
    b->drawText(165, 31, timeText(h));
    b->drawText(165, 46, dateText(h));
    return b;
}

// The length in samples is turned into metres, then yards if asked. With ground range the slant
// length and the bottom form a right triangle: 5000 samples with the bottom at 3000 leave 4000,
// which at 0.015 m each is 60 m or, cut again, 65 yards.
int labelRange(const DisplayMessage& first, bool groundRange, double c, bool yards) {
    // Widened first, as the square of a count above 46340 no longer fits a signed 32-bit int.
    const int64_t length = first.sampleCount;
    const int64_t bottom = first.bottomSample;
    double samples = static_cast<double>(length);
    if (groundRange) {
        // A bottom beyond the trace leaves no ground range.
        const int64_t squares = length * length - bottom * bottom;
        samples = squares > 0 ? std::sqrt(static_cast<double>(squares)) : 0.0;
    }
    const double range = samples * metresPerSample(first.header, c);
    // Checked before the cast, which is undefined for a value an int cannot hold. Up to 1e9 the
    // yards still fit too, about 1.09e9.
    if (!std::isfinite(range) || range < 0 || range > 1e9) return 0;
    int whole = static_cast<int>(range);
    if (yards) whole = static_cast<int>(whole * kMetresToYards);
    return whole;
}

// The limits lie a little past six steps, the number of labels depthLabels writes: a range of 163
// gets 25 and labels up to 150, while 164 gets 50. From 1604 on the step stays at 500, so the
// labels end at 3000 beyond the window start.
int scaleStepFor(int range) {
    if (range < 64) return 10;
    if (range < 164) return 25;
    if (range < 304) return 50;
    if (range < 604) return 100;
    if (range < 1604) return 250;
    return 500;
}

DepthLabels depthLabels(const DisplayMessage& first, const HardCopyFormat& format, double c, bool yards) {
    DepthLabels out;
    out.bitmap = framedBitmap(kLabelWidth, kLabelHeight, kLabelWidth, kLabelHeight);
    if (!out.bitmap) return out;
    // Set before the labels can be turned off, since the tick marks use the step without them. It
    // stays 0 when there is no bitmap.
    out.step = scaleStepFor(labelRange(first, format.GroundRange != 0, c, yards));
    if (format.DepthLabelRemoval != 0) return out;
    const int start = windowStartMetres(first.header, c);
    for (int k = 1; k <= 6; ++k) {
        // Added in 64 bits because the window start can already be the largest int. With start 0
        // and step 25 the lines read 25 to 150, at rows 1 to 76.
        const std::string text = textf(yards ? "%lld Y" : "%lld M", static_cast<long long>(start) + k * out.step);
        out.bitmap->drawText(5, 1 + 15 * (k - 1), text);
    }
    return out;
}

namespace {

EventLabel labelOf(const std::string& text, int width) {
    EventLabel label;
    label.drawn = true;
    // The width comes from the text, not the bitmap: three digits give 24 pixels however wide the
    // frame is.
    label.width = MonoBitmap::kCellWidth * static_cast<int>(text.size());
    label.bitmap = framedBitmap(width, kEventLabelHeight, width, kEventLabelHeight);
    if (label.bitmap) label.bitmap->drawText(0, 1, text);
    return label;
}

}  // namespace

EventLabel sideScanAnnotationLabel(const SonarDataHeader& h, const HardCopyFormat& format) {
    const std::string text = annotationOf(h);
    if (text.empty() || format.Annotation == 0) return {};
    return labelOf(text, kSideScanLabelWidth);
}

EventLabel sideScanNumberLabel(int eventNumber, const HardCopyFormat& format) {
    if (eventNumber == 0 || format.EventLabel == 0) return {};
    return labelOf(textf("%d", eventNumber), kSideScanLabelWidth);
}

std::string subBottomEventText(const SonarDataHeader& h, int eventNumber, const HardCopyFormat& format) {
    const std::string annotation = annotationOf(h);
    const bool number = eventNumber != 0 && format.EventLabel != 0;
    const bool text = !annotation.empty() && format.Annotation != 0;
    // Two spaces part the number from the text: event 12 with annotation "wreck" gives "12
    // wreck".
    if (number && text) return textf("%d  %s", eventNumber, annotation.c_str());
    if (number) return textf("%d", eventNumber);
    if (text) return annotation;
    return {};
}

EventLabel subBottomEventLabel(const SonarDataHeader& h, int eventNumber, const HardCopyFormat& format) {
    const std::string text = subBottomEventText(h, eventNumber, format);
    if (text.empty()) return {};
    return labelOf(text, kSubBottomLabelWidth);
}

}  // namespace qv::hardcopy
