#pragma once
// The display pages made of grid, format and gain rows (ViewRowPage):
// - the grid pages ("Grids", "Sub-Bottom Grids"): proppageMotif (high and low frequency
//   side-scan rows), proppageMotifSS (side-scan display 0), proppageMotifSB (sub-bottom 0);
// - the waterfall format pages ("Display", "Sub-Bottom Display"): proppageFormat (high and low
//   frequency), proppageFormatThree (very high, high and low frequency of the three-frequency
//   displays; no system type places it), proppageFormatSS, proppageFormatSB and
//   proppageFormatSBPP (secondary and primary pulse), with their palette lists;
// - the channel pages: proppageSSChan (a side-scan channel, made with its title, display
//   channel and display index) and proppageSBChan (the sub-bottom channel): a gain row on the
//   display channel over a format row and a grid row on the display index.
// One class: each page class is a row of one table (its rows, palette lists and tool tips).

#include <span>
#include <string_view>

#include "pages/ViewRowPage.h"

namespace qv {

struct PaletteListSpec {
    int id;
    DisplayTarget target;
    std::string_view title;
};

struct ViewPageSpec {
    ControlPageId id;
    std::span<const GridRowSpec> grids;
    std::span<const FormatRowSpec> formats;
    std::span<const PaletteListSpec> palettes;
    std::span<const ui::ToolTipText> toolTips;
    // The channel pages' gain row on the page's display channel (none elsewhere).
    const GainRowSpec* gain = nullptr;
    // The label beside the lines-per-ping boxes.
    std::string_view linesLabel = "Lines/Return";
    // The gain row's boxes grey while the processing sets their values.
    bool greyAutomatic = false;
};

class ViewSettingsPage final : public ViewRowPage {
public:
    // The slots this class serves, and the table row of each (null for another slot).
    static bool serves(ControlPageId id) { return specOf(id) != nullptr; }
    static const ViewPageSpec* specOf(ControlPageId id);

    // args.id must be one of the slots served; a page with a gain row needs
    // services.displaySettings. The channel pages edit args.displayChannel and args.viewChannel
    // (0 for either when not given).
    ViewSettingsPage(const ControlPageArgs& args, const ControlPageContext& context,
                     const PageServices& services);
    // The grid and format pages need only the display document.
    ViewSettingsPage(const ControlPageArgs& args, const ControlPageContext& context);
};

}  // namespace qv
