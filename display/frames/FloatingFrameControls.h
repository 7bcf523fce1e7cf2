#pragma once
// What the toolbar of a floating waterfall frame does to its display channel, without any
// window: gain and TVG up and down, normalise, automatic TVG, the two value boxes' commits and
// the per-tick refresh of the boxes, and the speed-correction toggle of the view channel.
//
// Every change is one step of the display settings (changeChannel), which ends it with markChanged. The
// gain box shows the total gain (the user gain plus the reference gain) while the settings
// hold the user gain. Commands of a frame without a display channel do nothing.
// User-interface thread only; the processing reads the same settings on its own thread.

#include <cstdint>
#include <optional>
#include <string>

#include "display/store/ChannelGains.h"

namespace qv {

class DisplaySettings;
struct DisplayState;
struct WaterfallChannelSettings;

class FloatingFrameControls {
public:
    enum class Kind { SubBottom = 0, SideScan = 1 };

    static constexpr int kGainLimit = ChannelGains::kGainLimit;
    static constexpr int kTvgLimit = ChannelGains::kTvgLimit;

    FloatingFrameControls(DisplaySettings& store, Kind kind);

    // Side-scan: a display channel of 2..5 and a view channel of 0..5 are taken; sub-bottom:
    // 0 or 1 each. Returns whether the view channel was taken.
    bool assignChannels(unsigned displayChannel, unsigned viewChannel);
    Kind kind() const { return kind_; }
    int displayChannel() const { return displayChannel_; }
    int viewChannel() const { return viewChannel_; }

    // Each returns the gain or TVG box's new text, or nothing when the box stays as it is.
    std::optional<std::string> decreaseGain();
    std::optional<std::string> increaseGain();
    void normalizeGain();  // the next refresh shows the result
    void autoSetTvg();
    std::optional<std::string> decreaseTvg();
    std::optional<std::string> increaseTvg();

    // A box commit: the integer read from the box (nothing when the text is not a number).
    // Returns the text the box shows afterwards (the value in force), or nothing without a
    // display channel.
    std::optional<std::string> commitGain(std::optional<int64_t> typed);
    std::optional<std::string> commitTvg(std::optional<int64_t> typed);

    // The per-tick refresh; nothing without a display channel.
    struct Refresh {
        std::optional<std::string> gainText;  // set when the gain box must be rewritten
        bool gainEnabled = true;
        std::optional<std::string> tvgText;
        bool tvgEnabled = true;
    };
    std::optional<Refresh> refresh();

    // Side-scan kind with a view channel only: speed correction off when on; when off it goes
    // on with one row per line on both sides. Returns whether anything changed.
    bool toggleSpeedCorrection(DisplayState* document);
    // The toggle itself, for a view channel's settings (the main frame's toolbar uses it too).
    static void toggleSpeedCorrection(WaterfallChannelSettings& channel);

    // The texts of the boxes for the values.
    static std::string gainText(double totalGain);  // "% 3.0f"
    static std::string committedGainText(int totalGain);  // "% 3i"
    static std::string tvgText(int tvg);  // "%3i"

private:
    ChannelGains gains() const;
    std::optional<std::string> stepGain(int delta);
    std::optional<std::string> stepTvg(int delta);

    DisplaySettings& store_;
    Kind kind_;
    int displayChannel_ = -1;
    int viewChannel_ = -1;
    // The values last shown; none before the first refresh, so that it writes both boxes.
    std::optional<int32_t> shownGain_;
    std::optional<float> shownReferenceGain_;
    std::optional<int32_t> shownTvg_;
};

}  // namespace qv
