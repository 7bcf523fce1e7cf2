#pragma once
// The records the two hard-copy outputs (the chart printer and JPEG image capture) share:
// how pings become lines (HardCopyFormat), the file settings of one capture channel on top of
// that (ImageCaptureChannelSettings), and the slot through which the user-interface thread
// hands one channel's settings to the capture worker (ImageCaptureChannelUpdate). Plain
// values, copied whole; the line record the display processing queues is HardCopyLineRecord
// (display/store/StorageServices.h).

#include <cstdint>
#include <string>

namespace qv {

struct HardCopyFormat {
    int32_t GroundRange = 0;     // 1: lines slant-range corrected to ground range
    int32_t SpeedCorrect = 0;    // kept for the settings file only; always stored as 0
    int32_t InvertGray = 0;      // 1: data bytes v written as 255 - v
    int32_t InvertPrint = 0;     // printer: each line reversed end for end before sending
    float Gain = 0.0f;           // printer: data multiplied by 2^Gain
    int32_t Frequency = 20;      // subsystem code of the traces: 20/21/22 side-scan, 70-72 motion tolerant, 0 sub-bottom
    int32_t Replication = 1;     // 1..5 lines per ping
    int32_t ReverseBanner = 1;   // banner columns and depth labels in reverse along-track order
    int32_t RemoveBanner = 0;    // no banner and no banner area
    int32_t TextScaleAcross = 2; // bytes per text pixel across the line
    int32_t TextScaleAlong = 2;  // lines per banner column and label row
    int32_t BCPosition = 0;      // the printer's banner content choices (shown and stored only)
    int32_t BCDate = 0;
    int32_t BCTime = 0;
    int32_t BCPingNo = 0;
    int32_t BCCourse = 0;
    int32_t BCSpeed = 0;
    int32_t BCHeading = 0;
    int32_t BCDepth = 0;
    int32_t BCFreq = 0;
    int32_t DepthScaleRemoval = 0;     // no tick marks and no depth labels
    int32_t DepthLabelRemoval = 0;     // tick marks without depth labels
    int32_t DepthLabelBackground = 0;  // draw the background pixels of the depth labels
    int32_t DepthLabelText = 0;        // 0: text 255 on 0; 1: text 0 on 255
    int32_t EventsActive = 0;          // a new mark draws an event band and labels
    int32_t EventLabel = 0;            // the event number as a label
    int32_t Annotation = 0;            // the ping's annotation as a label
    int32_t EventBackground = 0;       // draw the background pixels of event labels
    int32_t AnnotationText = 0;        // event-label shade: 0 text 255 on 0; 1 text 0 on 255
    int32_t Enabled = 0;               // printing on / "Image Capture On"
    int32_t Type = 5;                  // printer type 0..12
    std::string HostName;              // printer host name or dotted address
    int32_t BasePort = 0;              // printer data port; the control link uses BasePort + 1
};

struct ImageCaptureChannelSettings {
    HardCopyFormat format;      // Frequency holds the channel's fixed subsystem code
    std::string FileName;       // base name; empty: the UTC date and time
    std::string FileDirecotry;  // folder of the JPEG files (Windows text)
    int32_t UnitsPerNewFile = 0;  // metres of track per file, 0..100000; 0: 2200 lines per file
    uint8_t Present = 0;          // the channel exists for this system type
};

struct ImageCaptureChannelUpdate {
    uint8_t FormatChanged = 0;  // re-apply the format, keep the current file
    uint8_t StateChanged = 0;   // close the current file; start a new one when Enabled
    ImageCaptureChannelSettings Settings;
};

}  // namespace qv
