#pragma once
// The grid and format rows of the display pages, beside the gain rows (GainRowPage). They
// edit the display document's settings of one waterfall display and make the document
// re-apply them to its views:
// - a grid row: the horizontal and vertical grid lines on or off, their intervals (1..500, the
//   spin on the multiples of 25) and the unit of the display's scale distances, with the two
//   unit labels that follow the interval boxes;
// - a format row: the zoom code and lines per ping of each side (a sub-bottom row has one
//   side), with the link that sets a side-scan display's port and starboard together.
// A zoom change and a grid change also mark the document's settings changed, so the
// waterfalls redraw once the settings have been quiet a while; unit and lines changes redraw
// at once. Without a display document the handlers only exchange data.
//
// The page keeps copies of what it shows: refresh reloads (rewriting every box) only when a
// watched value moved elsewhere; intervals and link states are not watched and show after the
// next reload. The zoom and lines controls grey while the display is shown in ground range or
// speed-corrected (the controls each row names). User-interface thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/GainRowPage.h"

namespace qv {

// "%7.2f" of a zoom code: the percent for a code from 100, 100 / code below; none for a code of
// 0 or less (the box keeps the text it has).
std::optional<std::string> formatZoomCode(int code);
// The channel pages' reading of a lines-per-ping box: the leading number clamped to 1..8, and
// 1 for text without a number.
int parseLinesPerPing(std::string_view text);

// A display of the document: side-scan 0..5 or sub-bottom 0..1. kPageDisplay stands for the
// display index the page was made with (the channel pages).
struct DisplayTarget {
    static constexpr int kPageDisplay = -1;
    bool subBottom = false;
    int index = kPageDisplay;
};

// The unit codes of the four unit buttons (Meters, Milliseconds, Feet, Yards).
inline constexpr std::array<int32_t, 4> kUnitCodes = {0, 1, 2, 4};

enum class UnitLabels : uint8_t {
    None,         // the labels stay empty
    GroundRange,  // Milliseconds: "seconds:" and "ms:", "seconds:" and "meters:" on a
                  // ground-range display, where a stored 1 also loads as 0 (metres)
    Plain,        // Milliseconds: "seconds:" and "ms:" on any display
};

struct GridRowIds {
    int horizontalOn = 0, horizontalInterval = 0, horizontalSpin = 0;
    int verticalOn = 0, verticalInterval = 0, verticalSpin = 0;
    std::array<int, 4> units{};  // Meters, Milliseconds, Feet, Yards
    int horizontalLabel = 0, verticalLabel = 0;
};

struct GridRowSpec {
    std::string_view title = {};  // the row's label ("High:"), empty on one-row pages
    GridRowIds ids = {};
    DisplayTarget target = {};
    std::string_view horizontalCaption = "Horizontal";
    std::string_view verticalCaption = "Vertical";
    UnitLabels labels = UnitLabels::GroundRange;
    // refresh reloads when the display's slant-range flag moved, and after a reload greys
    // "Milliseconds" while the display is in ground range.
    bool watchGroundRange = true;
};

struct FormatRowIds {
    int portZoom = 0, portZoomSpin = 0;
    int portLines = 0, portLinesSpin = 0;
    int link = 0;  // side-scan rows
    int starboardLines = 0, starboardLinesSpin = 0;
    int starboardZoom = 0, starboardZoomSpin = 0;
};

// A tool tip that follows the row's link state.
struct LinkedToolTip {
    int id;
    std::string_view linked;
    std::string_view unlinked;
};

struct FormatRowSpec {
    std::string_view title = {};
    FormatRowIds ids = {};
    DisplayTarget target = {};
    std::string_view linkCaption = "Link ";
    // Text without a number in a lines box stores 1 (else it keeps the value).
    bool linesTextGivesOne = false;
    // Greyed while the display is in ground range / speed-corrected.
    std::span<const int> groundRangeGreys = {};
    std::span<const int> speedCorrectGreys = {};
    std::span<const LinkedToolTip> toolTips = {};
};

class ViewRowPage : public GainRowPage {
public:
    static constexpr int kIntervalChars = 3;
    static constexpr int kLinesChars = 3;

    void loadSettings() override;
    void refresh() override;

protected:
    // fixedToolTips: the page's texts that do not follow a link; greyAutomatic: the gain boxes
    // grey while the processing sets their values.
    ViewRowPage(const ControlPageArgs& args, const ControlPageContext& context,
                const PageServices& services, std::span<const ui::ToolTipText> fixedToolTips,
                bool greyAutomatic);

    // Declare a row's controls; call in the constructor, then loadSettings at its end. The
    // page's own display index stands where the row names kPageDisplay.
    void addGridRow(const GridRowSpec& spec, int pageDisplay);
    void addFormatRow(const FormatRowSpec& spec, int pageDisplay);
    static DisplayTarget resolve(DisplayTarget target, int pageDisplay);

    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;

private:
    struct GridRow {
        GridRowSpec spec;
        DisplayTarget target;
        // What the row shows: the check states, the unit button (-1 none), the slant-range flag.
        int horizontalOn = 0, verticalOn = 0, unitPosition = -1, groundRange = 0;
    };
    struct FormatRow {
        FormatRowSpec spec;
        DisplayTarget target;
        std::array<int32_t, 2> zoom{}, lines{};
        // The flags the enabled states were last set for; -1 until the first refresh.
        int groundRange = -1, speedCorrect = -1;
        bool sideScan() const { return !target.subBottom && spec.ids.starboardZoom != 0; }
    };
    // The document's entries of a row's display.
    struct GridEntries;
    struct FormatEntries;
    GridEntries gridOf(const GridRow& row) const;
    FormatEntries formatOf(const FormatRow& row) const;

    void loadGrid(GridRow& row);
    void loadFormat(FormatRow& row);
    bool gridDiffers(const GridRow& row) const;
    bool formatDiffers(const FormatRow& row) const;
    void followFlags(FormatRow& row);
    void showUnitLabels(const GridRow& row, int32_t unit, bool groundRange);
    // Prints a side's zoom code into its box (a code of 0 or less leaves the text).
    void showZoom(FormatRow& row, int side, int32_t code);
    void showLines(FormatRow& row, int side, int32_t lines, bool wide);
    // After a side's value changed: the other side of a linked row takes it.
    void linkedCopy(FormatRow& row, int side, bool zoom);
    void updateToolTips();

    bool commitGrid(int id, std::optional<double> value);
    bool commitFormat(int id, std::optional<double> value);
    bool spinGrid(int id, int delta);
    bool spinFormat(int id, int delta);
    bool clickGrid(int id);
    bool clickLink(int id);

    std::span<const ui::ToolTipText> fixedToolTips_;
    bool greyAutomatic_;
    std::vector<GridRow> grids_;
    std::vector<FormatRow> formats_;
    std::vector<ui::ToolTipText> toolTips_;
};

}  // namespace qv
