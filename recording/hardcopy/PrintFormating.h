#pragma once
// Turns the processed pings that the display processing hands to the hard-copy outputs into
// raster lines of bytes, one line per ping: for the chart printer and for JPEG image capture.
// A side-scan pair becomes one line with the two sides mirrored about a centre marker; a
// sub-bottom trace becomes one line from the top of the sample window outwards. Around the
// data the line carries a depth scale (ticks and depth labels), event bands and event labels,
// and a banner laid down one bitmap column per line so that its text runs along the track.
//
// Each output channel owns one and calls it from its own worker thread only.
//
// Byte values: every line starts filled with 255; data bytes are the scaled amplitudes
// (inverted with InvertGray); banner text is 255 on 0; the centre and boundary markers are
// 0x00 0xFF 0xFF 0x00. Every write is kept inside the line, whatever the format's scales and
// whatever the record holds (a short second side, a bottom beyond the trace).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/app/HardCopyTraits.h"
#include "display/store/StorageServices.h"
#include "recording/hardcopy/HardCopyFormat.h"
#include "recording/hardcopy/MonoBitmap.h"

namespace qv {

// What the formatter needs of the program: the model's hard-copy columns and the water sound
// speed in m/s (read for every line that needs it).
struct HardCopyEnvironment {
    HardCopyTraits traits;
    std::function<double()> waterSoundSpeed;
};

class PrintFormating {
public:
    static constexpr int kBannerRows = 80;
    static constexpr int kBannerColumns = 280;
    static constexpr int kTickLines = 20;
    static constexpr int kLabelRows = 25;

    explicit PrintFormating(HardCopyEnvironment environment);
    virtual ~PrintFormating();
    PrintFormating(const PrintFormating&) = delete;
    PrintFormating& operator=(const PrintFormating&) = delete;

    // Takes the whole format; the banner cycle continues unless the banner comes back after a
    // removal.
    void setFormat(const HardCopyFormat& format);
    // Starts a new banner cycle (a new file or printer connection).
    void reset();
    // A record of kind 3 (pair) or 1 (single) into `line`; a rejected record (wrong kind,
    // missing trace, a line too short for the banner area) leaves the line and the state as
    // they were.
    void formatPairLine(const HardCopyLineRecord* record, std::span<uint8_t> line);
    void formatSingleLine(const HardCopyLineRecord* record, std::span<uint8_t> line);

    const HardCopyFormat& format() const { return format_; }
    int scaleStep() const { return scaleStep_; }
    int bannerLine() const { return bannerLine_; }
    int bannerHeight() const { return bannerHeight_; }
    bool hasBanner() const { return banner_ != nullptr; }
    bool hasDepthLabels() const { return labels_ != nullptr; }

private:
    struct Label {
        std::unique_ptr<MonoBitmap> bitmap;
        int rows = 0;
        int height = 0;
        int width = 0;
    };

    bool accepts(const HardCopyLineRecord* record, std::span<uint8_t> line, int32_t kind);
    void startLine(const DisplayMessage& first, bool pair, double c);
    uint8_t scaled(uint8_t sample) const;
    void pairData(const DisplayMessage& first, const DisplayMessage& second, std::span<uint8_t> line, int n, double c);
    void singleData(const DisplayMessage& first, std::span<uint8_t> line, int w);
    void startEventLabels(const DisplayMessage& first, bool pair);
    void depthScale(std::span<uint8_t> line, double spacing, int width, bool pair, int n);
    void labelRows(Label& label, std::span<uint8_t> line, int64_t from, int direction, bool reverseColumns);
    void bannerColumn(std::span<uint8_t> line);

    HardCopyEnvironment environment_;
    HardCopyFormat format_;
    std::unique_ptr<MonoBitmap> banner_;
    std::unique_ptr<MonoBitmap> labels_;
    Label annotation_;
    Label event_;
    int scaleStep_ = 0;
    int bannerLine_ = 0;
    int bannerHeight_ = kBannerRows;
    double gainFactor_ = 1.0;
    int lastMark_ = 0;
    int bannerRemoved_ = 0;
};

}  // namespace qv
