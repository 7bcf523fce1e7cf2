/*
 * Turns a page id into a ready-made grid, format or channel page. Constant tables describe each
 * page: the control ids of its rows, the display each row edits, the controls to grey, the palette
 * lists and the tool tips. The constructor looks up the entry for its id, hands tips and grey mode
 * to the base class, declares the rows, and loads the settings last. Behaviour comes from
 * ViewRowPage and its bases, so a changed page is mostly a changed table. The tables need static
 * storage, because specs hold spans and pointers into them.
 */
#include "pages/ViewSettingsPage.h"

#include <stdexcept>

namespace qv {
namespace {

using P = ControlPageId;
// Placeholder index for channel pages: resolve swaps in the index given to the page's constructor,
// so one table serves several displays.
constexpr int kPage = DisplayTarget::kPageDisplay;

// Grid rows.
constexpr GridRowIds kHighGrid{257, 259, 260, 258, 261, 262, {263, 264, 266, 1163}, 1225, 1227};
// Ids follow the field order of GridRowIds, not numeric order: on-box, interval and spin for
// horizontal, then for vertical. The unit ids must stay in the order of kUnitCodes; 255 sits at
// position 3, so it is Yards with unit code 4, although its number is below that of Feet (265).
constexpr GridRowIds kLowGrid{247, 251, 252, 248, 249, 250, {253, 254, 265, 255}, 1226, 1228};
// Differs from kLowGrid in two ids: Feet is 281 instead of 265, and the horizontal label is 1227
// instead of 1226. In kHighGrid 1227 is the vertical label, so ids have meaning only within one
// page.
constexpr GridRowIds kOneGrid{247, 251, 252, 248, 249, 250, {253, 254, 281, 255}, 1227, 1228};

// High is listed first although it edits side-scan display 1 and Low edits display 0; the target,
// not the row position, selects the display.
constexpr GridRowSpec kMotifGrids[] = {{"High:", kHighGrid, {false, 1}},
                                       {"Low:", kLowGrid, {false, 0}}};
constexpr GridRowSpec kMotifSSGrids[] = {{"", kOneGrid, {false, 0}}};
// Sub-bottom display 0. With no label mode and no ground-range watch, the unit labels stay empty
// and a moved slant-range flag causes no reload here.
constexpr GridRowSpec kMotifSBGrids[] = {
    {.ids = kOneGrid, .target = {true, 0}, .labels = UnitLabels::None, .watchGroundRange = false}};
// The ground-range watch is off, yet "Milliseconds" (254) still greys: the format row of the same
// page names it in kChannelZoom.
constexpr GridRowSpec kSideScanChannelGrids[] = {{.ids = kOneGrid,
                                                  .target = {false, kPage},
                                                  .horizontalCaption = "Horizontal Interval",
                                                  .verticalCaption = "Vertical Interval",
                                                  .labels = UnitLabels::GroundRange,
                                                  .watchGroundRange = false}};
// Plain labels keep "seconds:" and "ms:" for Milliseconds, without the "meters:" variant of the
// side-scan channel pages.
constexpr GridRowSpec kSubBottomChannelGrids[] = {{.ids = kOneGrid,
                                                   .target = {true, kPage},
                                                   .horizontalCaption = "Horizontal Interval",
                                                   .verticalCaption = "Vertical Interval",
                                                   .labels = UnitLabels::Plain,
                                                   .watchGroundRange = false}};

// Format rows: port zoom, port lines, link, starboard lines, starboard zoom (box / spin).
constexpr FormatRowIds kHighFormat{238, 239, 242, 243, 1052, 246, 247, 240, 241};
// Also used for the single row of the side-scan format page and for display 3 of the
// three-frequency page; the row's target tells them apart.
constexpr FormatRowIds kLowFormat{220, 481, 373, 374, 1051, 244, 245, 222, 223};
// The link and starboard ids stay 0, which marks the row as one-sided; control code must treat 0
// as "no such control".
constexpr FormatRowIds kSubBottomFormat{220, 481, 373, 374};
// Reuses 250 and 251, which are grid controls in kLowGrid and kOneGrid. This works because the
// page with this row has no grid rows; adding one of those grids there would make the ids clash.
constexpr FormatRowIds kSecondaryFormat{1663, 1664, 250, 251};
constexpr FormatRowIds kVeryHighFormat{1871, 1872, 1873, 1874, 1053, 1875, 1876, 1877, 1878};
// The side-scan channel pages need their own zoom ids: in their gain row 220 to 223 already mean
// starboard offset and compression, while kLowFormat uses 220, 222 and 223 for zoom.
constexpr FormatRowIds kChannelFormat{477, 1779, 1778, 1780, 1051, 478, 480, 476, 479};

// Grey lists hold both box and spin of both sides. They repeat the ids of the matching
// FormatRowIds, so changing an id there means changing it here too, or the wrong control greys.
constexpr int kHighZoom[] = {238, 239, 240, 241};
constexpr int kHighLines[] = {242, 243, 246, 247};
constexpr int kLowZoom[] = {220, 481, 222, 223};
constexpr int kLowLines[] = {373, 374, 244, 245};
constexpr int kVeryHighZoom[] = {1871, 1872, 1877, 1878};
constexpr int kVeryHighLines[] = {1873, 1874, 1875, 1876};
// The channel pages grey the spins only (and "Milliseconds" on a ground-range display).
constexpr int kChannelZoom[] = {1779, 479, 254};
// Only the lines spins are listed, so the boxes 1778 and 478 are not greyed through this list
// while the display is speed-corrected.
constexpr int kChannelLines[] = {1780, 480};

// Each entry gives the box id, the text while linked and the text while unlinked. Unlinked texts
// name the side, since the box then sets that side alone. By the rule of formatZoomCode, 800.00 is
// code 800 and 1.33 is code 75, as 100 / 75 = 1.33.
constexpr LinkedToolTip kHighLinkedTips[] = {
    {238, "High Frequency zoom factor in percent [1.33 - 800.00]",
     "High Frequency Port zoom factor in percent [1.33 - 800.00]"},
    {240, "High Frequency zoom factor in percent [1.33 - 800.00]",
     "High Frequency Starboard zoom factor in percent [1.33 - 800.00]"},
    {242, "High Frequency lines per ping [1 - 8]", "High Frequency Port lines per ping [1 - 8]"},
    {246, "High Frequency lines per ping [1 - 8]",
     "High Frequency Starboard lines per ping [1 - 8]"},
};
constexpr LinkedToolTip kLowLinkedTips[] = {
    {220, "Low Frequency zoom factor in percent [1.33 - 800.00]",
     "Low Frequency Port zoom factor in percent [1.33 - 800.00]"},
    {222, "Low Frequency zoom factor in percent [1.33 - 800.00]",
     "Low Frequency Starboard zoom factor in percent [1.33 - 800.00]"},
    {373, "Low Frequency lines per ping [1 - 8]", "Low Frequency Port lines per ping [1 - 8]"},
    {244, "Low Frequency lines per ping [1 - 8]", "Low Frequency Starboard lines per ping [1 - 8]"},
};
constexpr LinkedToolTip kVeryHighLinkedTips[] = {
    {1871, "Very High Frequency zoom factor in percent [1.33 - 800.00]",
     "Very High Frequency Port zoom factor in percent [1.33 - 800.00]"},
    {1877, "Very High Frequency zoom factor in percent [1.33 - 800.00]",
     "Very High Frequency Starboard zoom factor in percent [1.33 - 800.00]"},
    {1873, "Very High Frequency lines per ping [1 - 8]", "Very High Frequency Port lines per ping [1 - 8]"},
    {1875, "Very High Frequency lines per ping [1 - 8]",
     "Very High Frequency Starboard lines per ping [1 - 8]"},
};
// Same ids as kLowLinkedTips but without a frequency in the text, because this page shows a single
// side-scan display.
constexpr LinkedToolTip kOneLinkedTips[] = {
    {220, "Zoom factor in percent [1.33 - 800.00]", "Port zoom factor in percent [1.33 - 800.00]"},
    {222, "Zoom factor in percent [1.33 - 800.00]",
     "Starboard zoom factor in percent [1.33 - 800.00]"},
    {373, "Lines per ping [1 - 8]", "Port lines per ping [1 - 8]"},
    {244, "Lines per ping [1 - 8]", "Starboard lines per ping [1 - 8]"},
};
constexpr LinkedToolTip kChannelLinkedTips[] = {
    {477, "Zoom factor in percent [1.33 - 800.00]", "Port zoom factor in percent [1.33 - 800.00]"},
    {476, "Zoom factor in percent [1.33 - 800.00]",
     "Starboard zoom factor in percent [1.33 - 800.00]"},
    {1778, "Lines per ping [1 - 8]", "Port lines per ping [1 - 8]"},
    {478, "Lines per ping [1 - 8]", "Starboard lines per ping [1 - 8]"},
};

// Ground range greys the zoom controls and speed correction greys the lines controls, so the two
// lists of a row must not be swapped.
constexpr FormatRowSpec kFormatRows[] = {
    {.title = "High:",
     .ids = kHighFormat,
     .target = {false, 1},
     .groundRangeGreys = kHighZoom,
     .speedCorrectGreys = kHighLines,
     .toolTips = kHighLinkedTips},
    {.title = "Low:",
     .ids = kLowFormat,
     .target = {false, 0},
     .groundRangeGreys = kLowZoom,
     .speedCorrectGreys = kLowLines,
     .toolTips = kLowLinkedTips},
};
// The three-frequency page: a row per frequency on the three-frequency displays 5, 4 and 3.
constexpr FormatRowSpec kFormatThreeRows[] = {
    {.title = "Very High:",
     .ids = kVeryHighFormat,
     .target = {false, 5},
     .groundRangeGreys = kVeryHighZoom,
     .speedCorrectGreys = kVeryHighLines,
     .toolTips = kVeryHighLinkedTips},
    {.title = "High:",
     .ids = kHighFormat,
     .target = {false, 4},
     .groundRangeGreys = kHighZoom,
     .speedCorrectGreys = kHighLines,
     .toolTips = kHighLinkedTips},
    {.title = "Low:",
     .ids = kLowFormat,
     .target = {false, 3},
     .groundRangeGreys = kLowZoom,
     .speedCorrectGreys = kLowLines,
     .toolTips = kLowLinkedTips},
};
// The only format row with its own link caption; the others keep the default "Link ".
constexpr FormatRowSpec kFormatSSRows[] = {
    {.ids = kLowFormat,
     .target = {false, 0},
     .linkCaption = "Link Port and Starboard",
     .groundRangeGreys = kLowZoom,
     .speedCorrectGreys = kLowLines,
     .toolTips = kOneLinkedTips},
};
// No grey lists and no linked tips: a one-sided row has no link to follow, so its box texts stand
// in the fixed tips of the page.
constexpr FormatRowSpec kFormatSBRows[] = {{.ids = kSubBottomFormat, .target = {true, 0}}};
// Secondary is shown above Primary, though it edits sub-bottom display 1 and Primary display 0.
constexpr FormatRowSpec kFormatSBPPRows[] = {
    {.title = "Secondary:", .ids = kSecondaryFormat, .target = {true, 1}},
    {.title = "Primary:", .ids = kSubBottomFormat, .target = {true, 0}},
};
// On channel pages, text without a number in a lines box stores 1; the rows of the other format
// pages keep the old value.
constexpr FormatRowSpec kSideScanChannelFormat[] = {
    {.ids = kChannelFormat,
     .target = {false, kPage},
     .linesTextGivesOne = true,
     .groundRangeGreys = kChannelZoom,
     .speedCorrectGreys = kChannelLines,
     .toolTips = kChannelLinkedTips},
};
constexpr FormatRowSpec kSubBottomChannelFormat[] = {
    {.ids = kSubBottomFormat, .target = {true, kPage}, .linesTextGivesOne = true},
};

constexpr PaletteListSpec kFormatPalettes[] = {{1029, {false, 1}, "High:"},
                                               {1030, {false, 0}, "Low:"}};
// List 1031 is Very High here and Secondary on the two-pulse page, while 1030 is Low, Primary or
// the only palette. The display always comes from the target, never from the list id.
constexpr PaletteListSpec kFormatThreePalettes[] = {
    {1031, {false, 5}, "Very High:"}, {1029, {false, 4}, "High:"}, {1030, {false, 3}, "Low:"}};
constexpr PaletteListSpec kFormatSSPalettes[] = {{1030, {false, 0}, "Palette:"}};
constexpr PaletteListSpec kFormatSBPalettes[] = {{1030, {true, 0}, "Palette:"}};
constexpr PaletteListSpec kFormatSBPPPalettes[] = {{1031, {true, 1}, "Secondary:"},
                                                   {1030, {true, 0}, "Primary:"}};
// The constructor resolves the placeholder index itself before it adds the list.
constexpr PaletteListSpec kSideScanChannelPalettes[] = {{1030, {false, kPage}, "Palette:"}};
constexpr PaletteListSpec kSubBottomChannelPalettes[] = {{1030, {true, kPage}, "Palette:"}};

// The channel pages' gain rows: no "Norm TVG"; the side-scan row adds the starboard offset
// and the two sides' totals.
constexpr GainRowIds kSubBottomChannelIds{.gain = 212,
                                          .gainSpin = 214,
                                          .tvg = 215,
                                          .tvgSpin = 216,
                                          .maxTvg = 217,
                                          .maxTvgSpin = 218,
                                          .compression = 222,
                                          .compressionSpin = 223,
                                          .normalize = 219};
// Takes the ids by value and returns the extended copy, so the sub-bottom ids stay without a
// starboard side. They must: on the sub-bottom channel pages 220 is the zoom box of
// kSubBottomFormat.
constexpr GainRowIds withStarboard(GainRowIds ids) {
    ids.starboard = 220;
    ids.starboardSpin = 221;
    ids.portTotal = 1079;
    ids.starboardTotal = 1080;
    return ids;
}
// The display channel of 0 is a placeholder; the constructor sets the real one in a copy.
constexpr GainRowSpec kSideScanChannelGain{withStarboard(kSubBottomChannelIds), 0, true};
constexpr GainRowSpec kSubBottomChannelGain{kSubBottomChannelIds, 0, false};

constexpr ui::ToolTipText kMotifTips[] = {
    {247, "Low frequency horizontal lines active when checked"},
    {248, "Low frequency vertical lines active when checked"},
    {249, "Distance between low frequency vertical lines [1 - 500]"},
    {251, "Distance between low frequency horizontal lines [1 - 500]"},
    {253, "Use meters for low frequency scale distances"},
    {254, "Use seconds and milliseconds for low frequency scale distances"},
    {255, "Use yards for low frequency scale distances"},
    {265, "Use feet for low frequency scale distances"},
    {257, "High frequency horizontal lines active when checked"},
    {258, "High frequency vertical lines active when checked"},
    {259, "Distance between high frequency horizontal lines [1 - 500]"},
    {261, "Distance between high frequency vertical lines [1 - 500]"},
    {263, "Use meters for high frequency scale distances"},
    {264, "Use seconds and milliseconds for high frequency scale distances"},
    {266, "Use feet for high frequency scale distances"},
    {1163, "Use yards for high frequency scale distances"},
};
// A macro, because an array cannot be spliced into another array's initializer. The last entry has
// no trailing comma, so the user adds one when more entries follow. Feet is 281, matching kOneGrid
// and not kLowGrid.
#define QV_ONE_GRID_TIPS                                                                        \
    {247, "Horizontal lines active when checked"}, {248, "Vertical lines active when checked"}, \
        {249, "Distance between vertical lines [1 - 500]"},                                     \
        {251, "Distance between horizontal lines [1 - 500]"},                                   \
        {253, "Use meters for scale distances"},                                                \
        {254, "Use seconds and milliseconds for scale distances"},                              \
        {255, "Use yards for scale distances"}, {                                               \
        281, "Use feet for scale distances"                                                     \
    }
// Tip 220 is left out on purpose of sharing: it is the starboard offset on side-scan channel pages
// and the zoom box on sub-bottom ones, so each list adds its own text.
#define QV_CHANNEL_GAIN_TIPS                                           \
    {212, "Display Gain in dB [-699 - 699]"},                          \
        {215, "Time Variable Gain in dB per 100 meters [-600 - 600]"}, \
        {217, "Maximum applied Time Variable Gain in dB [0 - 600]"},   \
        {219, "Set the base display gain"}, {                          \
        222, "Compression in dB [0 - 30] in 5 dB increments"           \
    }
constexpr ui::ToolTipText kOneGridTips[] = {QV_ONE_GRID_TIPS};
// Holds palettes and link boxes only; the zoom and lines boxes get their texts from the linked
// tips of the rows.
constexpr ui::ToolTipText kFormatTips[] = {
    {1029, "Select color palette to use for high frequency waterfall display"},
    {1030, "Select color palette to use for low frequency waterfall display"},
    {1051, "Low frequency port and starboard display controls are linked when checked"},
    {1052, "High frequency port and starboard display controls are linked when checked"},
};
constexpr ui::ToolTipText kFormatThreeTips[] = {
    {1029, "Select color palette to use for high frequency waterfall display"},
    {1030, "Select color palette to use for low frequency waterfall display"},
    {1031, "Select color palette to use for very high frequency waterfall display"},
    {1051, "Low frequency port and starboard display controls are linked when checked"},
    {1052, "High frequency port and starboard display controls are linked when checked"},
    {1053, "Very high frequency port and starboard display controls are linked when checked"},
};
constexpr ui::ToolTipText kFormatSSTips[] = {
    {1030, "Select color palette to use for waterfall display"},
    {1051, "Port and starboard display controls are linked when checked"},
};
constexpr ui::ToolTipText kFormatSBTips[] = {
    {220, "Zoom factor in percent [1.33 - 800.00]"},
    {373, "Lines per ping [1 - 8]"},
    {1030, "Select color palette to use for waterfall display"},
};
constexpr ui::ToolTipText kFormatSBPPTips[] = {
    {220, "Primary pulse waterfall zoom factor in percent [1.33 - 800.00]"},
    {373, "Primary pulse waterfall lines per ping [1 - 8]"},
    {1030, "Select color palette to use for primary pulse waterfall display"},
    {1663, "Secondary pulse waterfall zoom factor in percent [1.33 - 800.00]"},
    {250, "Secondary pulse waterfall lines per ping [1 - 8]"},
    {1031, "Select color palette to use for secondary pulse waterfall display"},
};
constexpr ui::ToolTipText kSideScanChannelTips[] = {
    QV_CHANNEL_GAIN_TIPS,
    {220, "Starboard Gain Offset in dB [-699 - 699]"},
    QV_ONE_GRID_TIPS,
    {1030, "Select color palette to use for waterfall display"},
    {1051, "Port and starboard display controls are linked when checked"},
};
constexpr ui::ToolTipText kSubBottomChannelTips[] = {
    QV_CHANNEL_GAIN_TIPS,
    QV_ONE_GRID_TIPS,
    {220, "Zoom factor in percent [1.33 - 800.00]"},
    {373, "Lines per ping [1 - 8]"},
    {1030, "Select color palette to use for waterfall display"},
};
#undef QV_ONE_GRID_TIPS
#undef QV_CHANNEL_GAIN_TIPS

// Works on a copy, so one template yields several pages that differ in id alone. Which display
// such a page edits comes from the constructor arguments, not from the spec.
constexpr ViewPageSpec withId(ViewPageSpec spec, P id) {
    spec.id = id;
    return spec;
}

constexpr ViewPageSpec kSubBottomChannel{P::SubBottomChannel,     kSubBottomChannelGrids,
                                         kSubBottomChannelFormat, kSubBottomChannelPalettes,
                                         kSubBottomChannelTips,   &kSubBottomChannelGain,
                                         "Lines / Ping",          false};

// The id given here is only a filler, since withId replaces it for each table entry.
constexpr ViewPageSpec kSideScanChannel{
    P::ChannelLow,        kSideScanChannelGrids, kSideScanChannelFormat, kSideScanChannelPalettes,
    kSideScanChannelTips, &kSideScanChannelGain, "Lines / Ping",         true};

// Each entry gives id, grids, formats, palettes and tips in that order, with {} for an absent
// group; swapping groups breaks the positional initialization. Ids must be unique, because specOf
// stops at the first match.
const ViewPageSpec kPages[] = {
    {P::Motif, kMotifGrids, {}, {}, kMotifTips},
    {P::MotifSS, kMotifSSGrids, {}, {}, kOneGridTips},
    {P::MotifSB, kMotifSBGrids, {}, {}, kOneGridTips},
    {P::Format, {}, kFormatRows, kFormatPalettes, kFormatTips, nullptr, "Lines / Ping"},
    {P::FormatThree, {}, kFormatThreeRows, kFormatThreePalettes, kFormatThreeTips, nullptr, "Lines / Ping"},
    {P::FormatSS, {}, kFormatSSRows, kFormatSSPalettes, kFormatSSTips},
    {P::FormatSB, {}, kFormatSBRows, kFormatSBPalettes, kFormatSBTips},
    {P::FormatSBPP, {}, kFormatSBPPRows, kFormatSBPPPalettes, kFormatSBPPTips},
    withId(kSideScanChannel, P::ChannelMotionTolerant),
    withId(kSideScanChannel, P::ChannelLow),
    withId(kSideScanChannel, P::ChannelHigh),
    withId(kSideScanChannel, P::ChannelVeryHigh),
    withId(kSubBottomChannel, P::SubBottomChannel),
    withId(kSubBottomChannel, P::SubBottomChannel2),
};

// For callers that cannot go on without a spec: turns the null of specOf into an exception. The
// reference stays valid, as it points into kPages.
const ViewPageSpec& checkedSpec(ControlPageId id) {
    const ViewPageSpec* spec = ViewSettingsPage::specOf(id);
    if (!spec) throw std::invalid_argument("not a grid, format or channel page");
    return *spec;
}

}  // namespace

// Linear search; null means the id belongs to another kind of page, so it also serves as a test
// before constructing one.
const ViewPageSpec* ViewSettingsPage::specOf(ControlPageId id) {
    for (const ViewPageSpec& p : kPages) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

// An unknown id throws while the base arguments are evaluated, before any base is built, so the
// body can rely on a valid spec.
ViewSettingsPage::ViewSettingsPage(const ControlPageArgs& args, const ControlPageContext& context,
                                   const PageServices& services)
    : ViewRowPage(args, context, services, checkedSpec(args.id).toolTips,
                  checkedSpec(args.id).greyAutomatic) {
    const ViewPageSpec& spec = checkedSpec(args.id);
    const int displayIndex = args.viewChannel;
    // Only the channel pages have a gain row. The table is constant, so the display channel goes
    // into a local copy; a negative argument, such as -1, becomes 0.
    if (spec.gain) {
        GainRowSpec gain = *spec.gain;
        gain.displayChannel = args.displayChannel >= 0 ? args.displayChannel : 0;
        addGainRow(gain);
    }
    // Rows take the view channel, which is separate from the display channel of the gain row; it
    // matters only for rows whose target is kPage.
    for (const FormatRowSpec& row : spec.formats) addFormatRow(row, displayIndex);
    for (const GridRowSpec& row : spec.grids) addGridRow(row, displayIndex);
    for (const PaletteListSpec& list : spec.palettes) {
        const DisplayTarget target = resolve(list.target, displayIndex);
        addPaletteList(list.id, {target.subBottom, target.index});
    }
    // Must come last: it fills the controls of the rows declared above. Being called from a
    // constructor, it would not reach an override in a class derived from this one.
    loadSettings();
}

// Delegates with default services, so both ways of construction share the same set-up.
ViewSettingsPage::ViewSettingsPage(const ControlPageArgs& args, const ControlPageContext& context)
    : ViewSettingsPage(args, context, PageServices{}) {}

}  // namespace qv
