#pragma once
// The texts the printed and captured lines carry, and the small bitmaps they are drawn into:
// the banner with the ping's number, position, time, date, course, speed, heading and the
// sonar model; the depth labels beside the depth-scale ticks; the event number and the
// ping's annotation after an event. The line formatter (PrintFormating) lays the bitmaps
// into the lines pixel by pixel.

#include <memory>
#include <string>

#include "common/messages/SonarDataHeader.h"
#include "core/app/HardCopyTraits.h"
#include "recording/hardcopy/MonoBitmap.h"

namespace qv {

class DisplayMessage;
struct HardCopyFormat;

namespace hardcopy {

inline constexpr int kBannerWidth = 280;
inline constexpr int kBannerHeight = 80;
inline constexpr int kBannerFrameWidth = 400;  // the frame's right edge falls outside
inline constexpr int kLabelWidth = 200;
inline constexpr int kLabelHeight = 100;
inline constexpr int kEventLabelHeight = 16;
inline constexpr int kSideScanLabelWidth = 360;
inline constexpr int kSubBottomLabelWidth = 640;
// Characters of the ping's annotation a label shows.
inline constexpr size_t kAnnotationChars = 23;

std::string returnText(const SonarDataHeader& h);
std::string courseText(const SonarDataHeader& h);
std::string speedText(const SonarDataHeader& h);
std::string headingText(const SonarDataHeader& h);
std::string positionFirstLine(const SonarDataHeader& h);
std::string positionSecondLine(const SonarDataHeader& h);
std::string timeText(const SonarDataHeader& h);
std::string dateText(const SonarDataHeader& h);
// The depth of the start of the sample window at sound speed c (m/s).
std::string depthText(const SonarDataHeader& h, double c);
std::string frequencyText(const SonarDataHeader& h);
// The side-scan banner's model line for a subsystem code.
std::string modelLine(SideScanBanner banner, int frequency);
// The annotation a label shows: up to the first zero byte, at most 23 characters.
std::string annotationOf(const SonarDataHeader& h);

// The start of the sample window in whole metres (0 when the window starts at the first sample).
int windowStartMetres(const SonarDataHeader& h, double c);

// A framed bitmap of the given size with its rectangle; null when it cannot be made.
std::unique_ptr<MonoBitmap> framedBitmap(int width, int height, int frameWidth, int frameHeight);

// The side-scan banner of a pair's side-0 header; null for a model without one.
std::unique_ptr<MonoBitmap> sideScanBanner(const SonarDataHeader& h, int frequency, SideScanBanner banner);
// The sub-bottom banner (every model).
std::unique_ptr<MonoBitmap> subBottomBanner(const SonarDataHeader& h, double c);

// The depth-label bitmap of a trace and the scale step it chose (10, 25, 50, 100, 250 or 500 m,
// or yards).
struct DepthLabels {
    std::unique_ptr<MonoBitmap> bitmap;
    int step = 0;
};
// The range of one side in whole metres (yards when asked), as the labels use it.
int labelRange(const DisplayMessage& first, bool groundRange, double c, bool yards);
int scaleStepFor(int range);
DepthLabels depthLabels(const DisplayMessage& first, const HardCopyFormat& format, double c, bool yards);

// An event label: its bitmap (null when none was drawn or it could not be made) and its
// width in pixels (8 per character), set whether or not the bitmap exists.
struct EventLabel {
    bool drawn = false;
    std::unique_ptr<MonoBitmap> bitmap;
    int width = 0;
};
// The side-scan labels: the annotation (when the text is not empty and Annotation is set)
// and the event number (when it is not 0 and EventLabel is set).
EventLabel sideScanAnnotationLabel(const SonarDataHeader& h, const HardCopyFormat& format);
EventLabel sideScanNumberLabel(int eventNumber, const HardCopyFormat& format);
// The sub-bottom label: number and annotation combined as the format asks.
EventLabel subBottomEventLabel(const SonarDataHeader& h, int eventNumber, const HardCopyFormat& format);
// Its text; empty: no label.
std::string subBottomEventText(const SonarDataHeader& h, int eventNumber, const HardCopyFormat& format);

}  // namespace hardcopy
}  // namespace qv
