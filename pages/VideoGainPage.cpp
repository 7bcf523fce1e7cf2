/*
 * Serves the video gain pages from constant tables. An entry of kPages joins a page id to its gain
 * rows (control ids, display channel and whether the row is side-scan) and its tool tips. The
 * constructor looks its id up there, declares the rows through GainRowPage, sets the tips and
 * loads the settings. serves() and rowsOf() answer from the same lookup, so they cannot disagree
 * with what the constructor accepts.
 */
#include "pages/VideoGainPage.h"

#include <stdexcept>

namespace qv {
namespace {

using P = ControlPageId;

// The one row of the one-row pages and the upper row of the dual-frequency sub-bottom page.
constexpr GainRowIds kSingleRow{.gain = 212, .gainSpin = 214, .tvg = 215, .tvgSpin = 216, .maxTvg = 217,
                                .maxTvgSpin = 218, .compression = 222, .compressionSpin = 223,
                                .starboard = 220, .starboardSpin = 221, .portTotal = 1079,
                                .starboardTotal = 1080, .normalize = 219, .normTvg = 292};
// The same ids as kSingleRow without the starboard offset and the two totals. Members left out
// keep the defaults of GainRowIds, and designated initialisers have to follow the order in which
// it declares its members.
constexpr GainRowIds kSubBottomRow{.gain = 212, .gainSpin = 214, .tvg = 215, .tvgSpin = 216, .maxTvg = 217,
                                   .maxTvgSpin = 218, .compression = 222, .compressionSpin = 223,
                                   .normalize = 219, .normTvg = 292};

// High frequency on display channel 3, then low on channel 2. kThreeRows copies these entries by
// index, so their order counts there too. Neither row names a normTvg box, and the tips for these
// rows have no entry for one.
constexpr GainRowSpec kDisplayRows[] = {
    {{.gain = 228, .gainSpin = 229, .tvg = 230, .tvgSpin = 231, .maxTvg = 232, .maxTvgSpin = 233,
      .compression = 236, .compressionSpin = 237, .starboard = 234, .starboardSpin = 235, .portTotal = 1081,
      .starboardTotal = 1082, .normalize = 227},
     3, true},
    {{.gain = 212, .gainSpin = 214, .tvg = 215, .tvgSpin = 216, .maxTvg = 217, .maxTvgSpin = 218,
      .compression = 222, .compressionSpin = 223, .starboard = 220, .starboardSpin = 221, .portTotal = 1083,
      .starboardTotal = 1084, .normalize = 219},
     2, true},
};
// The three-frequency page: the two-frequency page's high and low rows on display channels 3
// and 2, with the very high frequency (display channel 4) above them.
constexpr GainRowSpec kThreeRows[] = {
    {{.gain = 1860, .gainSpin = 1861, .tvg = 1862, .tvgSpin = 1863, .maxTvg = 1864, .maxTvgSpin = 1865,
      .compression = 1866, .compressionSpin = 1867, .starboard = 1868, .starboardSpin = 1869,
      .portTotal = 1085, .starboardTotal = 1086, .normalize = 1870},
     4, true},
    kDisplayRows[0],
    kDisplayRows[1],
};
// DisplaySS and DisplayVYR share this row and differ only in their tool tips.
constexpr GainRowSpec kSideScanRows[] = {{kSingleRow, 2, true}};
constexpr GainRowSpec kSubBottomRows[] = {{kSubBottomRow, 0, false}};
// The upper row edits channel 1, the lower one channel 0. The lower row uses ids in its own way:
// 220 is its normalize box and 221 its gain, while in kSingleRow they are the starboard offset and
// its spin. An id therefore has a meaning only within its page.
constexpr GainRowSpec kDualSubBottomRows[] = {
    {kSubBottomRow, 1, false},
    {{.gain = 221, .gainSpin = 227, .tvg = 224, .tvgSpin = 228, .maxTvg = 225, .maxTvgSpin = 229,
      .compression = 226, .compressionSpin = 230, .normalize = 220, .normTvg = 232},
     0, false},
};

// The high and low rows' texts, on the two- and the three-frequency page.
#define QV_HIGH_LOW_GAIN_TIPS \
    {212, "Low frequency Display Gain in dB [-699 - 699]"}, \
    {215, "Low frequency Time Variable Gain in dB per 100 meters [-600 - 600]"}, \
    {217, "Low frequency maximum applied Time Variable Gain in dB [0 - 600]"}, \
    {219, "Set the low frequency base display gain"}, \
    {220, "Low frequency Starboard Gain Offset in dB [-699 - 699]"}, \
    {222, "Low frequency Compression in dB [0 - 30] in 5 dB increments"}, \
    {227, "Set the high frequency base display gain"}, \
    {228, "High frequency Display Gain in dB [-699 - 699]"}, \
    {230, "High frequency Time Variable Gain in dB per 100 meters [-600 - 600]"}, \
    {232, "High frequency maximum applied Time Variable Gain in dB [0 - 600]"}, \
    {234, "High frequency Starboard Gain Offset in dB [-699 - 699]"}, \
    {236, "High frequency Compression in dB [0 - 30] in 5 dB increments"}
// The shared texts come from a macro because an initialiser list cannot splice one array into
// another; the three-frequency table adds its own entries after them.
constexpr ui::ToolTipText kDisplayTips[] = {QV_HIGH_LOW_GAIN_TIPS};
constexpr ui::ToolTipText kThreeTips[] = {
    QV_HIGH_LOW_GAIN_TIPS,
    {1860, "Very high frequency Display Gain in dB [-699 - 699]"},
    {1862, "Very high frequency Time Variable Gain in dB per 100 meters [-600 - 600]"},
    {1864, "Very high frequency maximum applied Time Variable Gain in dB [0 - 600]"},
    {1866, "Very high frequency Compression in dB [0 - 30] in 5 dB increments"},
    {1868, "Very high frequency Starboard Gain Offset in dB [-699 - 699]"},
    {1870, "Set the very high frequency base display gain"},
};
#undef QV_HIGH_LOW_GAIN_TIPS
constexpr ui::ToolTipText kSideScanTips[] = {
    {212, "Display Gain in dB [-699 - 699]"},
    {215, "Time Variable Gain in dB per 100 meters [-600 - 600]"},
    {217, "Maximum applied Time Variable Gain in dB [0 - 600]"},
    {219, "Automatically set the base display gain"},
    {220, "Starboard Gain Offset in dB [-699 - 699]"},
    {222, "Compression in dB [0 - 30] in 5 dB increments"},
    {292, "Automatically set the TVG"},
};
// Equal to kSideScanTips but for entry 215, which speaks of yards; a change to another text
// belongs in both tables.
constexpr ui::ToolTipText kYardTips[] = {
    {212, "Display Gain in dB [-699 - 699]"},
    {215, "Time Variable Gain in dB per 100 yards [-600 - 600]"},
    {217, "Maximum applied Time Variable Gain in dB [0 - 600]"},
    {219, "Automatically set the base display gain"},
    {220, "Starboard Gain Offset in dB [-699 - 699]"},
    {222, "Compression in dB [0 - 30] in 5 dB increments"},
    {292, "Automatically set the TVG"},
};
constexpr ui::ToolTipText kSubBottomTips[] = {
    {212, "Display Gain in dB [-699 - 699]"},
    {215, "Time Variable Gain in dB per 100 meters [-600 - 600]"},
    {217, "Maximum applied Time Variable Gain in dB [0 - 600]"},
    {219, "Set the base display gain"},
    {222, "Compression in dB [0 - 30] in 5 dB increments"},
    {292, "Automatically set the TVG"},
};
// Secondary texts go with the upper row (channel 1) and primary ones with the lower row (channel
// 0). As in the tables above, the spins have no tip of their own.
constexpr ui::ToolTipText kDualSubBottomTips[] = {
    {212, "Secondary waterfall Display Gain in dB [-699 - 699]"},
    {215, "Secondary waterfall Time Variable Gain in dB per 100 meters [-600 - 600]"},
    {217, "Secondary waterfall Maximum applied Time Variable Gain in dB [0 - 600]"},
    {219, "Set the base display gain for the secondary waterfall"},
    {220, "Set the base display gain for the primary waterfall"},
    {221, "Primary waterfall Display Gain in dB [-699 - 699]"},
    {222, "Secondary waterfall Compression in dB [0 - 30] in 5 dB increments"},
    {224, "Primary waterfall Time Variable Gain in dB per 100 meters [-600 - 600]"},
    {225, "Primary waterfall Maximum applied Time Variable Gain in dB [0 - 600]"},
    {226, "Primary waterfall Compression in dB [0 - 30] in 5 dB increments"},
    {232, "Automatically set the TVG for the primary waterfall"},
    {292, "Automatically set the TVG for the secondary waterfall"},
};

// The spans only point at the tables above, which have static storage, so a span handed out by
// rowsOf() stays valid while the program runs.
struct PageRow {
    ControlPageId id;
    std::span<const GainRowSpec> rows;
    std::span<const ui::ToolTipText> toolTips;
};

const PageRow kPages[] = {
    {P::Display, kDisplayRows, kDisplayTips},
    {P::DisplayThree, kThreeRows, kThreeTips},
    {P::DisplaySS, kSideScanRows, kSideScanTips},
    {P::DisplayVYR, kSideScanRows, kYardTips},
    {P::DisplaySB, kSubBottomRows, kSubBottomTips},
    {P::DisplaySBPP, kDualSubBottomRows, kDualSubBottomTips},
};

const PageRow* pageRow(ControlPageId id) {
    for (const PageRow& p : kPages) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

}  // namespace

bool VideoGainPage::serves(ControlPageId id) {
    return pageRow(id) != nullptr;
}

std::span<const GainRowSpec> VideoGainPage::rowsOf(ControlPageId id) {
    const PageRow* p = pageRow(id);
    return p ? p->rows : std::span<const GainRowSpec>{};
}

VideoGainPage::VideoGainPage(const ControlPageArgs& args, const ControlPageContext& context,
                             const PageServices& services)
    : GainRowPage(args, context, services) {
    const PageRow* p = pageRow(args.id);
    // An id without an entry ends construction here, before a row is declared; serves() tells
    // beforehand whether an id will pass.
    if (!p) throw std::invalid_argument("not a video gain page");
    for (const GainRowSpec& row : p->rows) addGainRow(row);
    setToolTips(p->toolTips);
    // Comes last, since the rows must be declared before their values can be shown.
    loadSettings();
}

}  // namespace qv
