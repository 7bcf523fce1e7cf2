#pragma once
// The reflection strip above the sub-bottom waterfall: one pixel column per ping with the
// seabed reflection in dB (-1 at the top grid row down to -40 at the bottom one) and the
// towfish pitch and roll (-5 degrees at the top, +5 at the bottom). This is the part that is
// not a window: the value of a ping, the history replayed after a resize, and the geometry
// of plot, grid and scales.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

class DisplayMessage;

struct ReflectionEntry {
    static constexpr float kNeverWritten = 10.0f;
    static constexpr float kNoReflection = 1.0f;  // outside -40 .. -1 dB, or no bottom
    static constexpr float kNoAttitude = 180.0f;  // outside -5 .. 5 degrees, or not valid

    float reflection = kNeverWritten;  // dB
    float pitch = 0;                   // degrees
    float roll = 0;                    // degrees

    bool reflectionPlotted() const { return reflection >= -40.0f && reflection <= -1.0f; }
    static bool attitudePlotted(float degrees) { return degrees >= -5.0f && degrees <= 5.0f; }
};

// The entry of a sub-bottom trace: its reflection level (only with a bottom inside the
// trace), and pitch and roll from the header (only with the attitude validity bit).
ReflectionEntry reflectionEntry(const DisplayMessage& record);

// The last 4096 entries, newest last.
class ReflectionHistory {
public:
    static constexpr int kSize = 4096;

    void add(const ReflectionEntry& entry);
    // The entries to replay over `columns` pixel columns, oldest first: from the newest back
    // to the first never-written entry, at most `columns`.
    std::vector<ReflectionEntry> replay(int columns) const;
    int writeIndex() const { return write_; }

private:
    std::array<ReflectionEntry, kSize> ring_{};
    int write_ = 0;
};

// Where things lie in a reflection view of a client size.
struct ReflectionLayout {
    static constexpr int kLeftMargin = 30;   // attitude labels
    static constexpr int kRightMargin = 60;  // dB labels, as wide as the waterfall's scale strip
    static constexpr int kMinWidth = 90;

    ReflectionLayout(int width, int height);

    int width = 0;
    int height = 0;
    float scale = 0;  // pixels per dB
    // Plot columns [plotLeft, plotRight); empty when the client is not wider than kMinWidth.
    int plotLeft = 0;
    int plotRight = 0;

    bool hasPlot() const { return plotRight > plotLeft; }
    bool hasScales() const { return width > kMinWidth; }
    // Grid rows: top, -20 dB and bottom, and the -10 and -30 dB rows on a view over 34 high.
    std::vector<int> gridRows() const;
    // Rows of a value, or none when it is not plotted.
    std::optional<int> reflectionRow(float db) const;
    std::optional<int> attitudeRow(float degrees) const;
    // Top of the middle labels (" -20 dB", " 0°"); none on a view under 61 high.
    std::optional<int> middleLabelTop() const;
    int bottomLabelTop() const { return height - 18; }
    int dbLabelLeft() const { return width - kRightMargin + 11; }
};

}  // namespace qv
