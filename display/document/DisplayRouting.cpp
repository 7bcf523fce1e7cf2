/*
 * Turns a system type into lists of display views or a single view. Each query reduces the system
 * type to its view family and then either finds that family's row in a constant table or, for
 * reflections and the initial configuration, branches on the family in code. Side-scan views are
 * numbered view channel x 2 + side throughout, so a pair of neighbouring indexes is one channel.
 * Nothing here keeps state or touches a view; the results are plain references that the caller
 * looks up in the view table.
 */
#include "display/document/DisplayRouting.h"

#include <algorithm>
#include <initializer_list>

#include "common/messages/SubsystemNumbers.h"
#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

using V = ViewFamily;
using Families = std::initializer_list<ViewFamily>;

// System types that share a view family behave alike here, because nothing below looks at the
// system type itself.
ViewFamily familyOf(SystemType systemType) {
    return systemTypeTraits(systemType).viewFamily;
}

// Copying a Families value copies only the reference to its elements, so the lists in the tables
// have to live as long as the program, as these namespace-scope constants do.
bool contains(Families families, ViewFamily family) {
    return std::find(families.begin(), families.end(), family) != families.end();
}

// The routing, settings and redraw tables treat the external topside edition as two channels
// over a sub-bottom channel.
constexpr Families kTwoChannelSubBottom = {V::ExternalTopside, V::TwoChannelSubBottom};

// --- Trace routing -------------------------------------------------------------------------

enum class Route : uint8_t { None, Pair, SubBottom0, SubBottomBySide };
// The channel counts only for Route::Pair; the sub-bottom routes take their index from the route
// kind and the side.
struct Cell {
    Route route = Route::None;
    int channel = 0;
};
// An unrouted cell: the subsystem is known, but this family has no view for it.
constexpr Cell kNone{};
constexpr Cell pair(int channel) {
    return {Route::Pair, channel};
}
// Ignores the side, so both sides of a sub-bottom trace land on view 0. The by-side variant below
// sends side 0 to view 0 and side 1 to view 1.
constexpr Cell kSb0{Route::SubBottom0, 0};
constexpr Cell kSbSide{Route::SubBottomBySide, 0};

// Columns: subsystem 0, 20, 21, 22, 70..72.
struct RouteRow {
    // A family stands in one row only. The search stops at the first match, so a second row for
    // the same family would never be reached.
    Families families;
    std::array<Cell, 5> cells;
};

const RouteRow kRouteRows[] = {
    {{V::TwoChannel, V::Survey}, {kNone, pair(0), pair(1), kNone, kNone}},
    {{V::OneChannel}, {kNone, pair(0), kNone, kNone, kNone}},
    {kTwoChannelSubBottom, {kSb0, pair(0), pair(1), kNone, kNone}},
    {{V::SubBottom}, {kSb0, kNone, kNone, kNone, kNone}},
    {{V::DualSubBottom}, {kSbSide, kNone, kNone, kNone, kNone}},
    {{V::OneChannelMotion}, {kNone, pair(0), kNone, kNone, pair(2)}},
    {{V::TwoChannelMotion}, {kNone, pair(0), pair(1), kNone, pair(2)}},
    {{V::ThreeFrequencyMotion}, {kSb0, pair(3), pair(4), pair(5), pair(2)}},
    {{V::ThreeFrequencySubBottom}, {kSb0, pair(3), pair(4), pair(5), kNone}},
    {{V::ThreeFrequency}, {kNone, pair(3), pair(4), pair(5), kNone}},
};

// The result indexes RouteRow::cells directly, so it has to stay within 0..4, with the side-scan
// slots filling columns 1 to 3. A subsystem without a column gives -1, which route turns away
// before it indexes.
int subsystemColumn(int subsystem) {
    if (subsystem == SubsystemSubBottom) return 0;
    if (isSideScanSubsystem(subsystem)) return sideScanSlot(subsystem);
    if (isMotionTolerantSubsystem(subsystem)) return 4;
    return -1;
}

// Shared by the waterfall and waveform routes, which differ only in the two view kinds they pass
// in. Example: a ThreeFrequency trace in the second side-scan column finds pair(4), and side 1
// gives view 4 x 2 + 1 = 9.
std::optional<ViewRef> route(SystemType systemType, int subsystem, int side, ViewKind sideScanKind,
                             ViewKind subBottomKind) {
    // The side is added to a view index below, so any other value would reach a neighbouring
    // channel's view.
    if (side != 0 && side != 1) return std::nullopt;
    const int column = subsystemColumn(subsystem);
    if (column < 0) return std::nullopt;
    const ViewFamily family = familyOf(systemType);
    for (const auto& row : kRouteRows) {
        if (!contains(row.families, family)) continue;
        const Cell cell = row.cells[static_cast<size_t>(column)];
        switch (cell.route) {
            // The family's row has been found, so an empty cell ends the search with no view.
            case Route::None:
                return std::nullopt;
            case Route::Pair:
                return ViewRef{sideScanKind, cell.channel * 2 + side};
            case Route::SubBottom0:
                return ViewRef{subBottomKind, 0};
            case Route::SubBottomBySide:
                return ViewRef{subBottomKind, side};
        }
    }
    // Reached when the family has no row at all.
    return std::nullopt;
}

// --- Settings order --------------------------------------------------------------------------

// A side-scan view channel 0..5, or a sub-bottom channel.
constexpr int kSb0Token = 10;
// The sub-bottom tokens start well above the highest side-scan channel, 5, so a single comparison
// tells the two apart. Subtracting kSb0Token gives the view index: 11 becomes sub-bottom view 1.
constexpr int kSb1Token = 11;

// The first two lists hold tokens, but reflections holds plain view indexes that settingsOrder
// uses unchanged.
struct SettingsRow {
    Families families;
    std::initializer_list<int> waterfalls;
    std::initializer_list<int> waveforms;
    std::initializer_list<int> reflections;
};

// The order inside each list is the order of the result. TwoChannel's {1, 0} gives side-scan views
// 2, 3, 0, 1, so the second channel comes first.
const SettingsRow kSettingsRows[] = {
    {{V::TwoChannel}, {1, 0}, {1, 0}, {}},
    {{V::Survey}, {1, 0}, {}, {}},
    {{V::OneChannel}, {0}, {0}, {}},
    {kTwoChannelSubBottom, {1, 0, kSb0Token}, {1, 0, kSb0Token}, {0}},
    {{V::SubBottom}, {kSb0Token}, {kSb0Token}, {0}},
    {{V::DualSubBottom}, {kSb0Token, kSb1Token}, {kSb0Token, kSb1Token}, {0, 1}},
    {{V::OneChannelMotion}, {0, 2}, {0, 2}, {}},
    {{V::TwoChannelMotion}, {1, 0, 2}, {1, 0, 2}, {}},
    {{V::ThreeFrequencyMotion}, {kSb0Token, 3, 4, 5, 2}, {kSb0Token, 3, 4, 5, 2}, {0}},
    {{V::ThreeFrequencySubBottom}, {kSb0Token, 3, 4, 5}, {kSb0Token, 3, 4, 5}, {0}},
    {{V::ThreeFrequency}, {3, 4, 5}, {3, 4, 5}, {}},
};

// A side-scan token yields two views and a sub-bottom token one. For example {10, 3} adds
// sub-bottom view 0 and then side-scan views 6 and 7.
void addChannels(ViewList& list, std::initializer_list<int> tokens, ViewKind sideScanKind,
                 ViewKind subBottomKind) {
    for (int token : tokens) {
        if (token >= kSb0Token) {
            list.add({subBottomKind, token - kSb0Token});
        } else {
            list.add({sideScanKind, token * 2});
            list.add({sideScanKind, token * 2 + 1});
        }
    }
}

// --- Redraw order ----------------------------------------------------------------------------

enum class Part : uint8_t {
    Waveforms,
    Waterfalls,
    SubBottomWaveform,
    SubBottomWaterfall,
    Reflection
};
struct RedrawStep {
    Part part;
    // A view channel for Waveforms and Waterfalls, which redrawOrder expands to two views, but a
    // view index for the other parts.
    int n;
};
// These short builders keep the redraw rows readable. F(5) ends up as side-scan waveforms 10 and
// 11, while sbF(1) stays the single sub-bottom waveform 1.
constexpr RedrawStep F(int n) {
    return {Part::Waveforms, n};
}
constexpr RedrawStep W(int n) {
    return {Part::Waterfalls, n};
}
constexpr RedrawStep sbF(int n) {
    return {Part::SubBottomWaveform, n};
}
constexpr RedrawStep sbW(int n) {
    return {Part::SubBottomWaterfall, n};
}
constexpr RedrawStep R(int n) {
    return {Part::Reflection, n};
}

struct RedrawRow {
    Families families;
    std::initializer_list<RedrawStep> steps;
};

// The steps are played from left to right and the sequence differs between families: DualSubBottom
// takes both waveforms before both waterfalls, while SubBottom goes waveform, waterfall,
// reflection. Survey has waterfall steps only. The longest row, ThreeFrequencyMotion, expands to 3
// + 8 x 2 = 19 views, within the 24 a ViewList holds; add drops what goes beyond that.
const RedrawRow kRedrawRows[] = {
    {kTwoChannelSubBottom, {F(1), W(1), F(0), W(0), sbF(0), sbW(0), R(0)}},
    {{V::SubBottom}, {sbF(0), sbW(0), R(0)}},
    {{V::DualSubBottom}, {sbF(0), sbF(1), sbW(0), sbW(1), R(0), R(1)}},
    {{V::TwoChannel}, {W(1), F(1), F(0), W(0)}},
    {{V::OneChannel}, {F(0), W(0)}},
    {{V::TwoChannelMotion}, {F(1), W(1), F(0), W(0), F(2), W(2)}},
    {{V::OneChannelMotion}, {F(0), W(0), F(2), W(2)}},
    {{V::ThreeFrequencyMotion},
     {sbF(0), sbW(0), R(0), F(3), W(3), F(4), W(4), F(5), W(5), F(2), W(2)}},
    {{V::ThreeFrequencySubBottom}, {sbF(0), sbW(0), R(0), F(3), W(3), F(4), W(4), F(5), W(5)}},
    {{V::ThreeFrequency}, {F(3), W(3), F(4), W(4), F(5), W(5)}},
    {{V::Survey}, {W(1), W(0)}},
};

// Callers name the row type explicitly, because it can't be deduced through the conversion from an
// array to a span. The pointer returned refers to the constant table, or is null when no row lists
// the family.
template <typename Row>
const Row* findRow(std::span<const Row> rows, ViewFamily family) {
    for (const auto& row : rows) {
        if (contains(row.families, family)) return &row;
    }
    return nullptr;
}

// --- View configuration ----------------------------------------------------------------------

// Both sides of a view channel, waterfall and waveform (or the waterfall only).
void sideScanSetup(ViewSetupList& list, int viewChannel, int displayChannel,
                   bool waveforms = true) {
    // Side 0 comes first, and its waterfall and waveform are both added before side 1. With view
    // channel 3 and display channel 2 the views are waterfall 6, waveform 6, waterfall 7, waveform
    // 7, each configured with 3, its side and 2.
    for (int side = 0; side < 2; ++side) {
        list.add({{ViewKind::SideScanWaterfall, viewChannel * 2 + side},
                  viewChannel,
                  side,
                  displayChannel});
        // Survey passes false, in line with its missing waveform route.
        if (waveforms)
            list.add({{ViewKind::SideScanWaveform, viewChannel * 2 + side},
                      viewChannel,
                      side,
                      displayChannel});
    }
}

}  // namespace

std::optional<ViewRef> waterfallRoute(SystemType systemType, int subsystem, int side) {
    return route(systemType, subsystem, side, ViewKind::SideScanWaterfall,
                 ViewKind::SubBottomWaterfall);
}

std::optional<ViewRef> waveformRoute(SystemType systemType, int subsystem, int side) {
    // Survey shares its route row with TwoChannel, so without this test its traces would be routed
    // to waveform views.
    if (familyOf(systemType) == V::Survey) return std::nullopt;  // no waveforms
    return route(systemType, subsystem, side, ViewKind::SideScanWaveform,
                 ViewKind::SubBottomWaveform);
}

// Decided by family lists rather than the route table, because only subsystem 0 reaches a
// reflection view. The side is checked for every family, though only DualSubBottom uses it to
// choose between views 0 and 1.
std::optional<ViewRef> reflectionRoute(SystemType systemType, int subsystem, int side) {
    static constexpr Families kOneReflection = {V::SubBottom, V::ExternalTopside,
                                                V::TwoChannelSubBottom, V::ThreeFrequencyMotion,
                                                V::ThreeFrequencySubBottom};
    if (subsystem != 0 || (side != 0 && side != 1)) return std::nullopt;
    const ViewFamily family = familyOf(systemType);
    if (contains(kOneReflection, family)) return ViewRef{ViewKind::Reflection, 0};
    if (family == V::DualSubBottom) return ViewRef{ViewKind::Reflection, side};
    return std::nullopt;
}

// A family without a row gives an empty list, so callers can loop over the result without a
// separate test.
ViewList settingsOrder(SystemType systemType) {
    ViewList list;
    const auto* row = findRow<SettingsRow>(kSettingsRows, familyOf(systemType));
    if (!row) return list;
    addChannels(list, row->waterfalls, ViewKind::SideScanWaterfall, ViewKind::SubBottomWaterfall);
    addChannels(list, row->waveforms, ViewKind::SideScanWaveform, ViewKind::SubBottomWaveform);
    for (int n : row->reflections) list.add({ViewKind::Reflection, n});
    return list;
}

ViewList redrawOrder(SystemType systemType) {
    ViewList list;
    const auto* row = findRow<RedrawRow>(kRedrawRows, familyOf(systemType));
    if (!row) return list;
    for (const RedrawStep& step : row->steps) {
        // The side-scan steps add both sides, side 0 first; the other steps name exactly one view.
        switch (step.part) {
            case Part::Waveforms:
                list.add({ViewKind::SideScanWaveform, step.n * 2});
                list.add({ViewKind::SideScanWaveform, step.n * 2 + 1});
                break;
            case Part::Waterfalls:
                list.add({ViewKind::SideScanWaterfall, step.n * 2});
                list.add({ViewKind::SideScanWaterfall, step.n * 2 + 1});
                break;
            case Part::SubBottomWaveform:
                list.add({ViewKind::SubBottomWaveform, step.n});
                break;
            case Part::SubBottomWaterfall:
                list.add({ViewKind::SubBottomWaterfall, step.n});
                break;
            case Part::Reflection:
                list.add({ViewKind::Reflection, step.n});
                break;
        }
    }
    return list;
}

// The third argument for side-scan views is a display channel that depends on the family: view
// channels 0 and 1 use 2 and 3, view channels 3 to 5 use 2 to 4, and view channel 2 uses 5.
// Channels 0 and 3 thus share display channel 2, but no family sets up both. A family that matches
// no branch gets an empty list.
ViewSetupList viewConfiguration(SystemType systemType) {
    // The classic families set up both side-scan channels, whichever of them they show.
    static constexpr Families kClassic = {V::OneChannel,       V::TwoChannel,
                                          V::ExternalTopside,  V::TwoChannelSubBottom,
                                          V::OneChannelMotion, V::TwoChannelMotion};
    static constexpr Families kThreeFrequencyAll = {V::ThreeFrequencyMotion,
                                                    V::ThreeFrequencySubBottom};
    const ViewFamily family = familyOf(systemType);
    ViewSetupList list;
    if (contains(kClassic, family)) {
        if (family == V::TwoChannelSubBottom) {
            list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 0, 0});
            list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        }
        sideScanSetup(list, 0, 2);
        sideScanSetup(list, 1, 3);
        // The motion families add view channel 2, the one their route rows send the last column
        // to.
        if (family == V::OneChannelMotion || family == V::TwoChannelMotion)
            sideScanSetup(list, 2, 5);
    } else if (family == V::SubBottom) {
        list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 0, 0});
        list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        list.add({{ViewKind::Reflection, 0}, 0, 0, 0});
    } else if (family == V::DualSubBottom) {
        // The first argument is the sub-bottom channel and equals the view index here, so the two
        // channels differ in it.
        list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 0, 0});
        list.add({{ViewKind::SubBottomWaterfall, 1}, 1, 0, 0});
        list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        list.add({{ViewKind::SubBottomWaveform, 1}, 1, 0, 0});
        list.add({{ViewKind::Reflection, 0}, 0, 0, 0});
        list.add({{ViewKind::Reflection, 1}, 1, 0, 0});
    } else if (contains(kThreeFrequencyAll, family)) {
        list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 1, 0});
        list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        list.add({{ViewKind::Reflection, 0}, 0, 0, 0});
        sideScanSetup(list, 3, 2);
        sideScanSetup(list, 4, 3);
        sideScanSetup(list, 5, 4);
        // With the motion channel the list reaches 3 + 4 x 4 = 19 entries, the longest this
        // function makes.
        if (family == V::ThreeFrequencyMotion) sideScanSetup(list, 2, 5);
    } else if (family == V::ThreeFrequency) {
        sideScanSetup(list, 3, 2);
        sideScanSetup(list, 4, 3);
        sideScanSetup(list, 5, 4);
    } else if (family == V::Survey) {
        sideScanSetup(list, 0, 2, false);
        sideScanSetup(list, 1, 3, false);
    }
    return list;
}

}  // namespace qv
