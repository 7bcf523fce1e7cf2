// The layouts of the transmit and signal pages: the controls of each dialog in its rows.

#include "pages/PageLayout.h"

#include "pages/SignalPage.h"
#include "pages/VideoGainPage.h"
#include "pages/ViewSettingsPage.h"
#include "pages/proppageTransmit.h"
#include "pages/proppageTransmitMP.h"
#include "pages/proppageTransmitMardisC.h"
#include "pages/proppageTransmitMardisDF.h"
#include "pages/proppageTransmitVYR.h"
#include "pages/transmitDashelMPPropPage.h"
#include "pages/transmitMardisPropPage.h"

namespace qv {
namespace {

using ui::LayoutCell;
using ui::LayoutGroup;

constexpr std::string_view kKHzDash = "KHz  --   ";
constexpr std::string_view kKHz = "KHz";

// "Signal Meter", "Frequencies" and "Number of Pulses" of a page with two frequencies, high
// frequency on top.
std::vector<LayoutGroup> twoFrequencyMeters(int highPort, int highStarboard, int lowPort, int lowStarboard,
                                            int highStart, int highEnd, int lowStart, int lowEnd, int highPulses,
                                            int lowPulses) {
    std::vector<LayoutGroup> groups = {
        {0, "Signal Meter",
         {{{0, "High Frequency:"}, {0, "Port:"}, {highPort, {}}, {0, "Starboard:"}, {highStarboard, {}}},
          {{0, "Low Frequency:"}, {0, "Port:"}, {lowPort, {}}, {0, "Starboard:"}, {lowStarboard, {}}}}},
        {0, "Frequencies",
         {{{highStart, {}}, {0, kKHzDash}, {highEnd, {}}, {0, kKHz}},
          {{lowStart, {}}, {0, kKHzDash}, {lowEnd, {}}, {0, kKHz}}}},
    };
    if (highPulses != 0) groups.push_back({0, "Number of Pulses", {{{highPulses, {}}}, {{lowPulses, {}}}}});
    return groups;
}

// The boxes of one gain row as a column: each box with its label and spin, then the buttons.
LayoutGroup gainRowColumn(const GainRowSpec& row, std::string_view title, std::string_view tvgLabel) {
    const GainRowIds& ids = row.ids;
    LayoutGroup g{0, title, {}};
    g.rows.push_back({{0, "Gain (dB):"}, {ids.gain, {}}, {ids.gainSpin, {}}});
    g.rows.push_back({{0, tvgLabel}, {ids.tvg, {}}, {ids.tvgSpin, {}}});
    g.rows.push_back({{0, "Max TVG (dB):"}, {ids.maxTvg, {}}, {ids.maxTvgSpin, {}}});
    g.rows.push_back({{0, "Compression (dB):"}, {ids.compression, {}}, {ids.compressionSpin, {}}});
    if (row.sideScan && ids.starboard != 0)
        g.rows.push_back({{0, "Starboard Gain (dB):"}, {ids.starboard, {}}, {ids.starboardSpin, {}}});
    std::vector<LayoutCell> buttons;
    if (ids.normalize != 0) buttons.push_back({ids.normalize, {}});
    if (ids.normTvg != 0) buttons.push_back({ids.normTvg, {}});
    g.rows.push_back(std::move(buttons));
    return g;
}

// A video gain page: its rows side by side (titled when it has two), then the totals of the
// side-scan rows in the "Video Gain" box.
ui::FormLayout videoGainLayout(ControlPageId id, std::initializer_list<std::string_view> rowTitles,
                           std::string_view tvgLabel) {
    ui::FormLayout layout;
    LayoutGroup totals{0, "Video Gain", {}};
    auto title = rowTitles.begin();
    for (const GainRowSpec& row : VideoGainPage::rowsOf(id)) {
        const std::string_view rowTitle = title != rowTitles.end() ? *title++ : std::string_view{};
        layout.groups.push_back(gainRowColumn(row, rowTitle, tvgLabel));
        if (!row.sideScan || row.ids.portTotal == 0) continue;
        totals.rows.push_back({{0, rowTitle}, {0, "Port:"}, {row.ids.portTotal, {}}, {0, "Starboard:"},
                               {row.ids.starboardTotal, {}}});
    }
    if (!totals.rows.empty()) layout.groups.push_back(std::move(totals));
    return layout;
}

// A grid, format or channel page: the gain row with its totals, the format rows and palette
// lists, the grid rows and each row's unit buttons (a group of their own, so that the buttons
// of two rows do not exclude each other).
ui::FormLayout viewPageLayout(ControlPageId id) {
    const ViewPageSpec& spec = *ViewSettingsPage::specOf(id);
    ui::FormLayout layout;
    if (const GainRowSpec* gain = spec.gain) {
        // The two sides' totals under the boxes: the page must fit beside its neighbours.
        LayoutGroup column = gainRowColumn(*gain, "Video Gain", "TVG (dB/100M):");
        if (gain->sideScan && gain->ids.portTotal != 0) {
            column.rows.push_back({{0, "Port:"}, {gain->ids.portTotal, {}}});
            column.rows.push_back({{0, "Starboard:"}, {gain->ids.starboardTotal, {}}});
        }
        layout.groups.push_back(std::move(column));
    }
    if (!spec.formats.empty()) {
        LayoutGroup rows{0, {}, {}, true};
        for (const FormatRowSpec& r : spec.formats) {
            // A side-scan display: port above starboard, the link beside them.
            const FormatRowIds& ids = r.ids;
            const bool twoSides = ids.starboardZoom != 0;
            rows.rows.push_back({{0, r.title}, {0, twoSides ? "Port" : ""}, {0, "Zoom (%):"}, {ids.portZoom, {}},
                                 {ids.portZoomSpin, {}}, {0, spec.linesLabel}, {ids.portLines, {}},
                                 {ids.portLinesSpin, {}}, {ids.link, {}}});
            if (twoSides)
                rows.rows.push_back({{0, {}}, {0, "Starboard"}, {0, "Zoom (%):"}, {ids.starboardZoom, {}},
                                     {ids.starboardZoomSpin, {}}, {0, spec.linesLabel}, {ids.starboardLines, {}},
                                     {ids.starboardLinesSpin, {}}});
        }
        // One palette list goes under the rows, two get their own box.
        if (spec.palettes.size() == 1) {
            rows.rows.push_back({{0, {}}, {0, {}}, {0, spec.palettes[0].title}, {spec.palettes[0].id, {}}});
            layout.groups.push_back(std::move(rows));
        } else {
            layout.groups.push_back(std::move(rows));
            LayoutGroup palettes{0, "Palette", {}, true};
            for (const PaletteListSpec& p : spec.palettes) palettes.rows.push_back({{0, p.title}, {p.id, {}}});
            layout.groups.push_back(std::move(palettes));
        }
    }
    if (!spec.grids.empty()) {
        LayoutGroup grids{0, "Grids", {}, true};
        for (const GridRowSpec& r : spec.grids) {
            const GridRowIds& ids = r.ids;
            grids.rows.push_back({{0, r.title}, {ids.horizontalOn, {}}, {0, "Interval"}, {ids.horizontalInterval, {}},
                                  {ids.horizontalSpin, {}}, {ids.horizontalLabel, {}}});
            grids.rows.push_back({{0, {}}, {ids.verticalOn, {}}, {0, "Interval"}, {ids.verticalInterval, {}},
                                  {ids.verticalSpin, {}}, {ids.verticalLabel, {}}});
        }
        layout.groups.push_back(std::move(grids));
        for (const GridRowSpec& r : spec.grids) {
            LayoutGroup scale{0, "Scale", {}};
            if (!r.title.empty()) scale.rows.push_back({{0, r.title}});
            for (int unit : r.ids.units) scale.rows.push_back({{unit, {}}});
            layout.groups.push_back(std::move(scale));
        }
    }
    return layout;
}

ui::FormLayout withMeters(ui::FormLayout layout, std::vector<LayoutGroup> meters) {
    for (LayoutGroup& g : meters) layout.groups.push_back(std::move(g));
    return layout;
}

}  // namespace

const ui::FormLayout& transmitLayout() {
    using P = proppageTransmit;
    static const ui::FormLayout kLayout{{{0, {},
                                      {{{0, "High:"}, {P::HighOn, {}}, {0, "Range (M):"}, {P::HighRange, {}}, {P::HighSpin, {}}},
                                       {{0, "Low:"}, {P::LowOn, {}}, {0, "Range (M):"}, {P::LowRange, {}}, {P::LowSpin, {}}}}}}};
    return kLayout;
}

const ui::FormLayout& transmitMPLayout() {
    using P = proppageTransmitMP;
    static const ui::FormLayout kLayout{{
        {0, {},
         {{{P::SonarOn, {}}, {0, "Range (M):"}, {P::Range, {}}, {P::RangeSpin, {}}},
          {{0, "Survey Speed (Knots):"}, {P::SurveySpeed, {}}}}},
        {0, {}, {{{P::PulseText, {}}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitVYRLayout() {
    using P = proppageTransmitVYR;
    static const ui::FormLayout kLayout{{
        {0, {}, {{{P::SonarOn, {}}}, {{0, "Range (Yards):"}, {P::Range, {}}, {P::RangeSpin, {}}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitMardisDFLayout() {
    using P = proppageTransmitMardisDF;
    static const ui::FormLayout kLayout{{
        {0, {}, {{{P::SonarOn, {}}}, {{0, "Range (M):"}, {P::Range, {}}, {P::RangeSpin, {}}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitMardisLayout() {
    using P = transmitMardisPropPage;
    static const ui::FormLayout kLayout = withMeters(
        ui::FormLayout{{{0, {}, {{{0, "High:"}, {P::HighOn, {}}}, {{0, "Low:"}, {P::LowOn, {}}}}},
                    {P::RangeGroup, {}, {{{P::HighRange, {}}, {P::HighSpin, {}}}, {{P::LowRange, {}}, {P::LowSpin, {}}}}}}},
        twoFrequencyMeters(P::HighPortLevel, P::HighStarboardLevel, P::LowPortLevel, P::LowStarboardLevel,
                           P::HighStart, P::HighEnd, P::LowStart, P::LowEnd, 0, 0));
    return kLayout;
}

const ui::FormLayout& transmitMardisCLayout() {
    using P = proppageTransmitMardisC;
    static const ui::FormLayout kLayout{{
        {0, "High Definition Mode (HDM)",
         {{{P::HdmHighOn, {}}, {0, "Range (M):"}, {P::HdmHighRange, {}}, {P::HdmHighSpin, {}}},
          {{P::HdmLowOn, {}}, {0, "Range (M):"}, {P::HdmLowRange, {}}, {P::HdmLowSpin, {}}}}},
        {P::HighSpeedGroup, {},
         {{{P::HsmHighOn, {}}, {0, "Range (M):"}, {P::HsmHighRange, {}}, {P::HsmHighSpin, {}}},
          {{P::HsmLowOn, {}}, {0, "Range (M):"}, {P::HsmLowRange, {}}, {P::HsmLowSpin, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitDashelMPLayout() {
    using P = transmitDashelMPPropPage;
    static const ui::FormLayout kLayout = withMeters(
        ui::FormLayout{{
            {0, {},
             {{{0, "High:"}, {P::HighOn, {}}, {0, "Range (M):"}, {P::HighRange, {}}, {P::HighSpin, {}}},
              {{0, "Low:"}, {P::LowOn, {}}, {0, "Range (M):"}, {P::LowRange, {}}, {P::LowSpin, {}}}}},
            {0, "Mode", {{{P::HighDefinition, {}}}, {{P::HighSpeed, {}}}, {{P::SurveySpeedLabel, {}}, {P::SurveySpeed, {}}}}},
        }},
        twoFrequencyMeters(P::HighPortLevel, P::HighStarboardLevel, P::LowPortLevel, P::LowStarboardLevel,
                           P::HighStart, P::HighEnd, P::LowStart, P::LowEnd, P::HighPulses, P::LowPulses));
    return kLayout;
}

const ui::FormLayout& receiveLayout() {
    using S = SignalPage;
    static const ui::FormLayout kLayout{
        twoFrequencyMeters(S::HighPortLevel, S::HighStarboardLevel, S::LowPortLevel, S::LowStarboardLevel,
                           S::HighStart, S::HighEnd, S::LowStart, S::LowEnd, S::HighPulses, S::LowPulses)};
    return kLayout;
}

const ui::FormLayout& receiveCLayout() {
    using S = SignalPage;
    static const ui::FormLayout kLayout = withMeters(
        receiveLayout(),
        {{0, "Sub-Bottom",
          {{{0, "Signal Meter:"}, {S::SubBottomLevel, {}}},
           {{0, "Number of Pulses:"}, {S::SubBottomPulses, {}}},
           {{0, "Frequencies:"}, {S::SubBottomStart, {}}, {0, kKHzDash}, {S::SubBottomEnd, {}}, {0, kKHz}}}}});
    return kLayout;
}

const ui::FormLayout& displayLayout() {
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::Display, {"High:", "Low:"}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displaySSLayout() {
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplaySS, {}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displayVYRLayout() {
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplayVYR, {}, "TVG (dB/100 Yards):");
    return kLayout;
}

const ui::FormLayout& displaySBLayout() {
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplaySB, {}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displaySBPPLayout() {
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplaySBPP,
                                                      {"Secondary Waterfall", "Primary Waterfall"}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& motifLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::Motif);
    return kLayout;
}

const ui::FormLayout& motifSSLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::MotifSS);
    return kLayout;
}

const ui::FormLayout& motifSBLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::MotifSB);
    return kLayout;
}

const ui::FormLayout& formatLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::Format);
    return kLayout;
}

const ui::FormLayout& formatSSLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::FormatSS);
    return kLayout;
}

const ui::FormLayout& formatSBLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::FormatSB);
    return kLayout;
}

const ui::FormLayout& formatSBPPLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::FormatSBPP);
    return kLayout;
}

const ui::FormLayout& sideScanChannelLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::ChannelLow);
    return kLayout;
}

const ui::FormLayout& subBottomChannelLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::SubBottomChannel);
    return kLayout;
}

}  // namespace qv
