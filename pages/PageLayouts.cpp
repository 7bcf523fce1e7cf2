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
#include "pages/proppageTransmitSAS.h"
#include "pages/proppageTransmitSB.h"
#include "pages/proppageTransmitSBPP.h"
#include "pages/ThreeFrequencyPages.h"
#include "pages/transmitTesmirPropPage.h"
#include "pages/transmitUlvainPropPage.h"
#include "pages/transmitDashelMPPropPage.h"
#include "pages/transmitMardisPropPage.h"

namespace qv {
namespace {

using ui::LayoutCell;
using ui::LayoutGroup;

// Stands between the start and end boxes of a frequency row, with kKHz after the end box. Both
// views point at literals, which outlive the layouts built from them.
constexpr std::string_view kKHzDash = "KHz  --   ";
constexpr std::string_view kKHz = "KHz";

// "Signal Meter", "Frequencies" and "Number of Pulses" of a page with two frequencies, high
// frequency on top.
std::vector<LayoutGroup> twoFrequencyMeters(int highPort, int highStarboard, int lowPort, int lowStarboard,
                                            int highStart, int highEnd, int lowStart, int lowEnd, int highPulses,
                                            int lowPulses) {
    // High comes before low in every group here. Only the meter rows name their frequency; the
    // rows of the frequency and pulse boxes are told apart by position, so the order must stay the
    // same in all of them.
    std::vector<LayoutGroup> groups = {
        {0, "Signal Meter",
         {{{0, "High Frequency:"}, {0, "Port:"}, {highPort, {}}, {0, "Starboard:"}, {highStarboard, {}}},
          {{0, "Low Frequency:"}, {0, "Port:"}, {lowPort, {}}, {0, "Starboard:"}, {lowStarboard, {}}}}},
        // Under the meters: side by side the groups made a page wider than the default main
        // window.
        {0, "Frequencies",
         {{{highStart, {}}, {0, kKHzDash}, {highEnd, {}}, {0, kKHz}},
          {{lowStart, {}}, {0, kKHzDash}, {lowEnd, {}}, {0, kKHz}}},
         false, true},
    };
    // highPulses alone decides for both rows. A page without pulse boxes passes 0 for both, as
    // transmitMardisLayout does; id 0 marks a plain text cell and must not stand for a control.
    if (highPulses != 0) groups.push_back({0, "Number of Pulses", {{{highPulses, {}}}, {{lowPulses, {}}}}});
    return groups;
}

// The boxes of one gain row as a column: each box with its label and spin, then the buttons.
LayoutGroup gainRowColumn(const GainRowSpec& row, std::string_view title, std::string_view tvgLabel) {
    // An id of 0 in the row's ids means that the page has no such control, which is why the
    // optional ones are tested below before a cell is made.
    const GainRowIds& ids = row.ids;
    LayoutGroup g{0, title, {}};
    g.rows.push_back({{0, "Gain (dB):"}, {ids.gain, {}}, {ids.gainSpin, {}}});
    g.rows.push_back({{0, tvgLabel}, {ids.tvg, {}}, {ids.tvgSpin, {}}});
    g.rows.push_back({{0, "Max TVG (dB):"}, {ids.maxTvg, {}}, {ids.maxTvgSpin, {}}});
    g.rows.push_back({{0, "Compression (dB):"}, {ids.compression, {}}, {ids.compressionSpin, {}}});
    // Both conditions are needed: the row must be a side-scan row and must have a starboard box of
    // its own.
    if (row.sideScan && ids.starboard != 0)
        g.rows.push_back({{0, "Starboard Gain (dB):"}, {ids.starboard, {}}, {ids.starboardSpin, {}}});
    std::vector<LayoutCell> buttons;
    if (ids.normalize != 0) buttons.push_back({ids.normalize, {}});
    if (ids.normTvg != 0) buttons.push_back({ids.normTvg, {}});
    // The buttons share one line. With neither of them present the line is still added, without
    // cells.
    g.rows.push_back(std::move(buttons));
    return g;
}

// The boxes of one gain row two to a line, lined up in columns: a column of them was taller
// than the room under the displays at the main window's first size. The buttons and the two
// sides' totals follow, each under a label column.
LayoutGroup gainRowPairs(const GainRowSpec& row, std::string_view title, std::string_view tvgLabel) {
    const GainRowIds& ids = row.ids;
    LayoutGroup g{0, title, {}, true};
    // Two triples of label, box and spin fill columns 0 to 5. The lines below count on this:
    // column 3 is a label column and column 4 a box column.
    g.rows.push_back({{0, "Gain (dB):"}, {ids.gain, {}}, {ids.gainSpin, {}}, {0, tvgLabel}, {ids.tvg, {}}, {ids.tvgSpin, {}}});
    g.rows.push_back({{0, "Max TVG (dB):"}, {ids.maxTvg, {}}, {ids.maxTvgSpin, {}}, {0, "Compression (dB):"},
                      {ids.compression, {}}, {ids.compressionSpin, {}}});
    const bool starboard = row.sideScan && ids.starboard != 0;
    const bool totals = row.sideScan && ids.portTotal != 0;
    if (starboard || totals) {
        // Three blank cells hold columns 0 to 2, so that the port total still falls in columns 3
        // and 4 when the row has no starboard gain. With a starboard gain its label, box and spin
        // take the place of the blanks.
        std::vector<LayoutCell> cells{{0, {}}, {0, {}}, {0, {}}};
        if (starboard) cells = {{0, "Starboard Gain (dB):"}, {ids.starboard, {}}, {ids.starboardSpin, {}}};
        if (totals) cells.insert(cells.end(), {{0, "Port:"}, {ids.portTotal, {}}});
        g.rows.push_back(std::move(cells));
    }
    std::vector<LayoutCell> buttons;
    if (ids.normalize != 0) buttons.push_back({ids.normalize, {}});
    if (ids.normTvg != 0) buttons.push_back({ids.normTvg, {}});
    if (totals) {
        // Pads the buttons to three cells, which puts the starboard total straight under the port
        // total. With both buttons one blank is added, with one button two; there are never more
        // than two, so the resize cuts nothing.
        buttons.resize(3, LayoutCell{0, {}});
        buttons.insert(buttons.end(), {{0, "Starboard:"}, {ids.starboardTotal, {}}});
    }
    g.rows.push_back(std::move(buttons));
    return g;
}

// A video gain page: its rows side by side (titled when it has two), then the totals of the
// side-scan rows in the "Video Gain" box.
ui::FormLayout videoGainLayout(ControlPageId id, std::initializer_list<std::string_view> rowTitles,
                           std::string_view tvgLabel) {
    // The gain columns go into the layout while the totals are gathered on the side, so that their
    // box comes after the last column whatever the number of rows.
    ui::FormLayout layout;
    LayoutGroup totals{0, "Video Gain", {}};
    auto title = rowTitles.begin();
    for (const GainRowSpec& row : VideoGainPage::rowsOf(id)) {
        // Titles are matched to rows by position, and a row beyond the end of the list gets an
        // empty title. The iterator moves before the test below, so a row without totals still
        // uses up its title and the next row keeps the right one.
        const std::string_view rowTitle = title != rowTitles.end() ? *title++ : std::string_view{};
        layout.groups.push_back(gainRowColumn(row, rowTitle, tvgLabel));
        // A row that is not side-scan, or has no id for its port total, adds nothing to the totals
        // box.
        if (!row.sideScan || row.ids.portTotal == 0) continue;
        totals.rows.push_back({{0, rowTitle}, {0, "Port:"}, {row.ids.portTotal, {}}, {0, "Starboard:"},
                               {row.ids.starboardTotal, {}}});
    }
    // Without this test a page whose rows have no totals would show an empty "Video Gain" box.
    if (!totals.rows.empty()) layout.groups.push_back(std::move(totals));
    return layout;
}

// A grid, format or channel page: the gain row with its totals, the format rows and palette
// lists, the grid rows and each row's unit buttons (a group of their own, so that the buttons
// of two rows do not exclude each other).
ui::FormLayout viewPageLayout(ControlPageId id) {
    // The result of specOf is used without a null test, so the id must be one that
    // ViewSettingsPage has a spec for. The callers below pass fixed ids.
    const ViewPageSpec& spec = *ViewSettingsPage::specOf(id);
    ui::FormLayout layout;
    // A null gain pointer means a page without a gain row, and the box is left out.
    if (const GainRowSpec* gain = spec.gain) {
        layout.groups.push_back(gainRowPairs(*gain, "Video Gain", "TVG (dB/100M):"));
    }
    if (!spec.formats.empty()) {
        LayoutGroup rows{0, {}, {}, true};
        for (const FormatRowSpec& r : spec.formats) {
            // A side-scan display: port above starboard, the link beside them.
            const FormatRowIds& ids = r.ids;
            // The starboard zoom id tells a two-sided display from a single one; the second line
            // below depends on it as well.
            const bool twoSides = ids.starboardZoom != 0;
            // Nine cells, always in the same columns: a single display gets an empty text where
            // "Port" would stand, so that its zoom and lines boxes line up with those of two-sided
            // rows.
            rows.rows.push_back({{0, r.title}, {0, twoSides ? "Port" : ""}, {0, "Zoom (%):"}, {ids.portZoom, {}},
                                 {ids.portZoomSpin, {}}, {0, spec.linesLabel}, {ids.portLines, {}},
                                 {ids.portLinesSpin, {}}, {ids.link, {}}});
            // The starboard line leaves the title column blank and ends after its lines spin, one
            // cell short of the port line, because the link control appears once for the pair.
            if (twoSides)
                rows.rows.push_back({{0, {}}, {0, "Starboard"}, {0, "Zoom (%):"}, {ids.starboardZoom, {}},
                                     {ids.starboardZoomSpin, {}}, {0, spec.linesLabel}, {ids.starboardLines, {}},
                                     {ids.starboardLinesSpin, {}}});
        }
        // One palette list goes under the rows, two get their own box.
        if (spec.palettes.size() == 1) {
            // Two blanks fill the title and side columns, so the palette's title falls under "Zoom
            // (%):" and its list under the zoom box.
            rows.rows.push_back({{0, {}}, {0, {}}, {0, spec.palettes[0].title}, {spec.palettes[0].id, {}}});
            layout.groups.push_back(std::move(rows));
        } else {
            // The rows must be added before the palette box, since the groups keep the order in
            // which they are pushed.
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
            // Each grid takes two lines of six cells, horizontal then vertical. The title stands
            // on the first line and a blank holds its column on the second.
            grids.rows.push_back({{0, r.title}, {ids.horizontalOn, {}}, {0, "Interval"}, {ids.horizontalInterval, {}},
                                  {ids.horizontalSpin, {}}, {ids.horizontalLabel, {}}});
            grids.rows.push_back({{0, {}}, {ids.verticalOn, {}}, {0, "Interval"}, {ids.verticalInterval, {}},
                                  {ids.verticalSpin, {}}, {ids.verticalLabel, {}}});
        }
        // Under the format rows (or their palette box): beside them the page was wider than
        // the default main window, and its grid units lay past the window's right edge.
        grids.under = !spec.formats.empty();
        // The group is moved away here, so the under flag has to be set before this line.
        layout.groups.push_back(std::move(grids));
        // A second pass over the same grids, so that the unit groups follow the finished grid box.
        // Two grids give one "Grids" box with four lines and then two "Scale" boxes.
        for (const GridRowSpec& r : spec.grids) {
            LayoutGroup scale{0, "Scale", {}};
            // The boxes share the title "Scale", so the grid's own name on the first line tells
            // them apart; a grid without a name gets no such line.
            if (!r.title.empty()) scale.rows.push_back({{0, r.title}});
            for (int unit : r.ids.units) scale.rows.push_back({{unit, {}}});
            layout.groups.push_back(std::move(scale));
        }
    }
    return layout;
}

// Both arguments are taken by value: the groups can be moved out of meters, and a caller that
// passes a shared static layout, as receiveCLayout does, has it copied and left unchanged. The
// meters end up after the page's own groups.
ui::FormLayout withMeters(ui::FormLayout layout, std::vector<LayoutGroup> meters) {
    for (LayoutGroup& g : meters) layout.groups.push_back(std::move(g));
    return layout;
}

}  // namespace

const ui::FormLayout& transmitLayout() {
    using P = proppageTransmit;
    // The braces nest from the outside in: the layout, its groups, a group's id, title and rows, a
    // row's cells, and a cell's id and text. A cell has either an id or a text; the other is 0 or
    // empty.
    static const ui::FormLayout kLayout{{{0, {},
                                      {{{0, "High:"}, {P::HighOn, {}}, {0, "Range (M):"}, {P::HighRange, {}}, {P::HighSpin, {}}},
                                       {{0, "Low:"}, {P::LowOn, {}}, {0, "Range (M):"}, {P::LowRange, {}}, {P::LowSpin, {}}}}}}};
    return kLayout;
}

const ui::FormLayout& transmitMPLayout() {
    using P = proppageTransmitMP;
    // The pulse text has a group of its own between the settings and the meter.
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
    // The range label says yards here, where the other transmit pages have metres. It is text
    // alone; nothing in the layout converts the value.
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
    // The range boxes have a separate group with its own id, apart from the switches. Its rows
    // carry no label, so their order, high then low, must match that of the switches beside them.
    // The two zeros leave out the pulse box.
    static const ui::FormLayout kLayout = withMeters(
        ui::FormLayout{{{0, {}, {{{0, "High:"}, {P::HighOn, {}}}, {{0, "Low:"}, {P::LowOn, {}}}}},
                    {P::RangeGroup, {}, {{{P::HighRange, {}}, {P::HighSpin, {}}}, {{P::LowRange, {}}, {P::LowSpin, {}}}}}}},
        twoFrequencyMeters(P::HighPortLevel, P::HighStarboardLevel, P::LowPortLevel, P::LowStarboardLevel,
                           P::HighStart, P::HighEnd, P::LowStart, P::LowEnd, 0, 0));
    return kLayout;
}

const ui::FormLayout& transmitMardisCLayout() {
    using P = proppageTransmitMardisC;
    // Two groups of the same shape, one for each mode, both with the high row first. The first has
    // a fixed title, while the second has an id and an empty title. This page adds no meters.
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
    // The page's two groups come first, then signal meter, frequencies and pulses from the shared
    // helper. Real pulse ids are passed here, so the pulse box appears, unlike on the
    // transmitMardisLayout page.
    static const ui::FormLayout kLayout = withMeters(
        ui::FormLayout{{
            {0, {},
             {{{0, "High:"}, {P::HighOn, {}}, {0, "Range (M):"}, {P::HighRange, {}}, {P::HighSpin, {}}},
              {{0, "Low:"}, {P::LowOn, {}}, {0, "Range (M):"}, {P::LowRange, {}}, {P::LowSpin, {}}}}},
            {0, "Mode", {{{P::HighDefinition, {}}, {P::ModeNote, {}}}, {{P::HighSpeed, {}}}, {{P::SurveySpeedLabel, {}}, {P::SurveySpeed, {}}}}},
        }},
        twoFrequencyMeters(P::HighPortLevel, P::HighStarboardLevel, P::LowPortLevel, P::LowStarboardLevel,
                           P::HighStart, P::HighEnd, P::LowStart, P::LowEnd, P::HighPulses, P::LowPulses));
    return kLayout;
}

const ui::FormLayout& transmitSBLayout() {
    using P = proppageTransmitSB;
    // Rate, delay and size share the first group, two settings to a line, and the actual rate has
    // a line to itself. The transmit level sits with the meter in the second group.
    static const ui::FormLayout kLayout{{
        {0, {},
         {{{P::TransmitOn, {}}, {P::RateLabel, {}}, {P::Rate, {}}, {P::RateSpin, {}}, {0, "Pulse:"}, {P::PrimaryPulse, {}}},
          {{0, "Start Delay (Meters):"}, {P::Delay, {}}, {P::DelaySpin, {}}, {0, "Data Size (Meters):"}, {P::Size, {}},
           {P::SizeSpin, {}}},
          {{P::ActualRate, {}}}}},
        {0, {},
         {{{0, "Transmit Level (%):"}, {P::Level, {}}, {P::LevelSpin, {}}},
          {{P::MeterLabel, {}}, {P::Meter, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitSBPPLayout() {
    using P = proppageTransmitSBPP;
    // The secondary channel stands above the primary in both the pulse and the meter group, so
    // "Pulse 1:" comes before "Pulse 0:". displaySBPPLayout names its waterfalls in the same
    // order.
    static const ui::FormLayout kLayout{{
        {0, {},
         {{{P::TransmitOn, {}}, {P::RateLabel, {}}, {P::Rate, {}}, {P::RateSpin, {}}},
          {{0, "Start Delay (Meters):"}, {P::Delay, {}}, {P::DelaySpin, {}}},
          {{0, "Data Size (Meters):"}, {P::Size, {}}, {P::SizeSpin, {}}},
          {{0, "Transmit Level (%):"}, {P::Level, {}}, {P::LevelSpin, {}}},
          {{P::ActualRate, {}}}}},
        {P::PulseGroup, {},
         {{{P::SecondaryPicture, {}}, {0, "Pulse 1:"}, {P::SecondaryPulse, {}}},
          {{P::PrimaryPicture, {}}, {0, "Pulse 0:"}, {P::PrimaryPulse, {}}}}},
        {P::MeterGroup, {},
         {{{P::SecondaryMeterPicture, {}}, {P::SecondaryMeter, {}}}, {{P::PrimaryMeterPicture, {}}, {P::PrimaryMeter, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitSASLayout() {
    using P = proppageTransmitSAS;
    // The meter group has an id in place of the fixed "Signal Meter" title that transmitMPLayout
    // and transmitVYRLayout use.
    static const ui::FormLayout kLayout{{
        {0, {}, {{{P::SonarOn, {}}, {0, "Range (M):"}, {P::Range, {}}, {P::RangeSpin, {}}}, {{0, "Pulse:"}, {P::Pulse, {}}}}},
        {P::MeterGroup, {}, {{{0, "Port:"}, {P::PortLevel, {}}}, {{0, "Starboard:"}, {P::StarboardLevel, {}}}}},
    }};
    return kLayout;
}

namespace {

// The rows of a three-frequency page, very high first, with the rate column where it has one;
// with statusPart the frequencies, durations and levels of the Wendrik and Gantor pages.
ui::FormLayout threeFrequencyLayout(bool rateColumn, bool statusPart) {
    using T = ThreeFrequencyPage;
    // The table below fills these members by position, and nearly all of them are ints, so two ids
    // swapped there would still compile and put a control in the wrong place.
    struct Row {
        std::string_view caption;
        int on, box, spin, label, slider, percent, start, end, duration, port, starboard;
    };
    // The order of the entries fixes both the order on the page and the unit label ids given out
    // in the loop, so moving an entry also changes which unit labels belong to it.
    static constexpr Row kRows[] = {
        {"Very High:", T::VeryHighOn, T::VeryHighRange, T::VeryHighSpin, T::VeryHighRateLabel, T::VeryHighSlider,
         T::VeryHighPercent, T::VeryHighStart, T::VeryHighEnd, T::VeryHighDuration, T::VeryHighPortLevel,
         T::VeryHighStarboardLevel},
        {"High:", T::HighOn, T::HighRange, T::HighSpin, T::HighRateLabel, T::HighSlider, T::HighPercent, T::HighStart,
         T::HighEnd, T::HighDuration, T::HighPortLevel, T::HighStarboardLevel},
        {"Low:", T::LowOn, T::LowRange, T::LowSpin, T::LowRateLabel, T::LowSlider, T::LowPercent, T::LowStart,
         T::LowEnd, T::LowDuration, T::LowPortLevel, T::LowStarboardLevel},
    };
    LayoutGroup rows{0, {}, {}, true};
    LayoutGroup frequencies{T::FrequencyGroup, {}, {}};
    LayoutGroup durations{T::DurationGroup, {}, {}};
    LayoutGroup meters{T::MeterGroup, {}, {}};
    // Each row uses four consecutive unit label ids: two for the frequencies, one for the duration
    // and one between the levels. Very high gets FirstUnitLabel + 0 to 3, high + 4 to 7 and low +
    // 8 to 11.
    int unit = T::FirstUnitLabel;
    for (const Row& r : kRows) {
        std::vector<LayoutCell> cells{{0, r.caption}, {r.on, {}}, {0, "Range (M):"}, {r.box, {}}, {r.spin, {}}};
        // Adds three cells to the five that every row has, so with the rate column a row has
        // eight.
        if (rateColumn) cells.insert(cells.end(), {{r.label, {}}, {r.slider, {}}, {r.percent, {}}});
        rows.rows.push_back(std::move(cells));
        frequencies.rows.push_back({{r.start, {}}, {unit, {}}, {r.end, {}}, {unit + 1, {}}});
        durations.rows.push_back({{r.duration, {}}, {unit + 2, {}}});
        meters.rows.push_back({{r.port, {}}, {unit + 3, {}}, {r.starboard, {}}});
        unit += 4;
    }
    // The status groups are filled in the loop either way and are dropped here when the page does
    // not want them.
    ui::FormLayout layout{{rows}};
    if (statusPart) layout.groups.insert(layout.groups.end(), {frequencies, durations, meters});
    return layout;
}

}  // namespace

const ui::FormLayout& transmitWendrik3Layout() {
    // The fullest form: the rate column and the status groups together.
    static const ui::FormLayout kLayout = threeFrequencyLayout(true, true);
    return kLayout;
}

const ui::FormLayout& transmitGantorBLayout() {
    // The same status groups as the Wendrik page, with the same unit label ids, but rows without
    // the rate column.
    static const ui::FormLayout kLayout = threeFrequencyLayout(false, true);
    return kLayout;
}

const ui::FormLayout& transmitNemtor3Layout() {
    using T = ThreeFrequencyPage;
    // Takes just the range rows from the shared builder and adds meters and frequencies with ids
    // of their own. Their rows do not name a frequency, so they must keep the builder's order:
    // very high, high, low.
    static const ui::FormLayout kLayout = withMeters(
        threeFrequencyLayout(false, false),
        {{0, "Signal Meter",
          {{{0, "Port:"}, {T::NemtorVeryHighPort, {}}, {0, "Starboard:"}, {T::NemtorVeryHighStarboard, {}}},
           {{0, "Port:"}, {T::NemtorHighPort, {}}, {0, "Starboard:"}, {T::NemtorHighStarboard, {}}},
           {{0, "Port:"}, {T::NemtorLowPort, {}}, {0, "Starboard:"}, {T::NemtorLowStarboard, {}}}}},
         {0, "Frequencies",
          {{{T::NemtorVeryHighStart, {}}, {0, kKHzDash}, {T::NemtorVeryHighEnd, {}}, {0, kKHz}},
           {{T::NemtorHighStart, {}}, {0, kKHzDash}, {T::NemtorHighEnd, {}}, {0, kKHz}},
           {{T::NemtorLowStart, {}}, {0, kKHzDash}, {T::NemtorLowEnd, {}}, {0, kKHz}}}}});
    return kLayout;
}

const ui::FormLayout& transmitUlvainLayout() {
    using U = transmitUlvainPropPage;
    // Written out by hand, but with the numbering of threeFrequencyLayout: four unit labels to a
    // row, so high has FirstUnitLabel + 0 to 3 and low + 4 to 7. The fourth of each stands between
    // the port and starboard levels.
    static const ui::FormLayout kLayout{{
        {0, {},
         {{{U::HighOn, {}}, {0, "Range (M):"}, {U::HighRange, {}}, {U::HighSpin, {}}, {U::HighRateLabel, {}},
           {U::HighSlider, {}}, {U::HighPercent, {}}},
          {{U::LowOn, {}}, {0, "Range (M):"}, {U::LowRange, {}}, {U::LowSpin, {}}, {U::LowRateLabel, {}},
           {U::LowSlider, {}}, {U::LowPercent, {}}}},
         true},
        {U::FrequencyGroup, {},
         {{{U::HighStart, {}}, {U::FirstUnitLabel, {}}, {U::HighEnd, {}}, {U::FirstUnitLabel + 1, {}}},
          {{U::LowStart, {}}, {U::FirstUnitLabel + 4, {}}, {U::LowEnd, {}}, {U::FirstUnitLabel + 5, {}}}}},
        {U::DurationGroup, {},
         {{{U::HighDuration, {}}, {U::FirstUnitLabel + 2, {}}}, {{U::LowDuration, {}}, {U::FirstUnitLabel + 6, {}}}}},
        {U::MeterGroup, {},
         {{{U::HighPortLevel, {}}, {U::FirstUnitLabel + 3, {}}, {U::HighStarboardLevel, {}}},
          {{U::LowPortLevel, {}}, {U::FirstUnitLabel + 7, {}}, {U::LowStarboardLevel, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& transmitTesmirLayout() {
    using M = transmitTesmirPropPage;
    // One frequency, so there is a single row of each kind. The units are fixed texts here, "ms"
    // and the kHz constants, where transmitUlvainLayout has unit labels with ids.
    static const ui::FormLayout kLayout{{
        {0, {},
         {{{M::SonarOn, {}}, {0, "Range (M):"}, {M::Range, {}}, {M::RangeSpin, {}}},
          {{0, "Ping Rate (%):"}, {M::Slider, {}}, {M::Percent, {}}}}},
        {0, "Frequencies", {{{M::Start, {}}, {0, kKHzDash}, {M::End, {}}, {0, kKHz}}}},
        {M::DurationGroup, {}, {{{M::Duration, {}}, {0, "ms"}}}},
        {0, "Signal Meter", {{{0, "Port:"}, {M::PortLevel, {}}}, {{0, "Starboard:"}, {M::StarboardLevel, {}}}}},
        {M::PulsesGroup, {}, {{{M::Pulses, {}}}}},
    }};
    return kLayout;
}

const ui::FormLayout& receiveLayout() {
    using S = SignalPage;
    // This page has nothing but meters, so the helper's vector becomes the layout's groups
    // directly, without withMeters.
    static const ui::FormLayout kLayout{
        twoFrequencyMeters(S::HighPortLevel, S::HighStarboardLevel, S::LowPortLevel, S::LowStarboardLevel,
                           S::HighStart, S::HighEnd, S::LowStart, S::LowEnd, S::HighPulses, S::LowPulses)};
    return kLayout;
}

const ui::FormLayout& receiveCLayout() {
    using S = SignalPage;
    // The call builds the receive layout first if no page has asked for it yet. The sub-bottom
    // values then go into one group after the copied ones, with a label on each line, as they have
    // no high and low pair to line up with.
    static const ui::FormLayout kLayout = withMeters(
        receiveLayout(),
        {{0, "Sub-Bottom",
          {{{0, "Signal Meter:"}, {S::SubBottomLevel, {}}},
           {{0, "Number of Pulses:"}, {S::SubBottomPulses, {}}},
           {{0, "Frequencies:"}, {S::SubBottomStart, {}}, {0, kKHzDash}, {S::SubBottomEnd, {}}, {0, kKHz}}}}});
    return kLayout;
}

const ui::FormLayout& displayLayout() {
    // The titles must stand in the order in which VideoGainPage::rowsOf gives this page's rows;
    // nothing checks that the two agree.
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::Display, {"High:", "Low:"}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displayThreeLayout() {
    // Three titles for three frequencies. A title too many would go unused, and one too few would
    // leave the last column unnamed.
    static const ui::FormLayout kLayout =
        videoGainLayout(ControlPageId::DisplayThree, {"Very High:", "High:", "Low:"}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displaySSLayout() {
    // An empty title list leaves the gain column without a title, and so too the first cell of a
    // totals line.
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplaySS, {}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displayVYRLayout() {
    // Differs from displaySSLayout in the page id and in the TVG label, which counts per 100
    // yards.
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplayVYR, {}, "TVG (dB/100 Yards):");
    return kLayout;
}

const ui::FormLayout& displaySBLayout() {
    // Whether a starboard gain or a totals box appears follows from the page's row specs, not from
    // anything passed here.
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplaySB, {}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& displaySBPPLayout() {
    // Secondary comes first, as in the groups of transmitSBPPLayout.
    static const ui::FormLayout kLayout = videoGainLayout(ControlPageId::DisplaySBPP,
                                                      {"Secondary Waterfall", "Primary Waterfall"}, "TVG (dB/100M):");
    return kLayout;
}

const ui::FormLayout& motifLayout() {
    // The spec behind the id decides which sections appear, in the fixed order gain, formats,
    // palettes, grids and scales.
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
    // The spec is read once, on the first call, and the result is kept, so a later change to the
    // spec's rows would not reach this layout.
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::Format);
    return kLayout;
}

const ui::FormLayout& formatThreeLayout() {
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::FormatThree);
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
    // The id is fixed, so every window built from this layout gets the control ids in the spec of
    // ChannelLow.
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::ChannelLow);
    return kLayout;
}

const ui::FormLayout& subBottomChannelLayout() {
    // Goes through the same builder as the side-scan channel, so a change to viewPageLayout
    // affects both channel pages as well as the grid and format pages.
    static const ui::FormLayout kLayout = viewPageLayout(ControlPageId::SubBottomChannel);
    return kLayout;
}

}  // namespace qv
