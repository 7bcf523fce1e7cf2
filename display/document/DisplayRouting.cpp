#include "display/document/DisplayRouting.h"

#include <algorithm>
#include <initializer_list>

namespace qv {

namespace {

using Types = std::span<const int>;

bool contains(Types types, int systemType) {
    return std::find(types.begin(), types.end(), systemType) != types.end();
}

// System-type groups of the routing, settings and redraw tables.
constexpr int kTwoChannel[] = {0,  4,  13, 14, 15, 20, 22, 26, 28,
                               32, 37, 38, 39, 40, 47, 52, 53, 67};
constexpr int kSurvey[] = {62};
constexpr int kOneChannel[] = {1, 12, 18, 30};
constexpr int kTwoChannelSubBottom[] = {29, 50, 51};
constexpr int kSubBottom[] = {5, 64, 65};
constexpr int kDualSubBottom[] = {48, 49, 68};
constexpr int kOneChannelMotion[] = {27, 33};
constexpr int kTwoChannelMotion[] = {41, 42, 43, 44, 45, 46};
constexpr int kThreeFrequencyMotion[] = {57, 58, 59, 69, 70, 71, 72, 73, 74};
constexpr int kThreeFrequencySubBottom[] = {75};
constexpr int kThreeFrequency[] = {66};

// --- Trace routing -------------------------------------------------------------------------

enum class Route : uint8_t { None, Pair, SubBottom0, SubBottomBySide };
struct Cell {
    Route route = Route::None;
    int channel = 0;
};
constexpr Cell kNone{};
constexpr Cell pair(int channel) {
    return {Route::Pair, channel};
}
constexpr Cell kSb0{Route::SubBottom0, 0};
constexpr Cell kSbSide{Route::SubBottomBySide, 0};

// Columns: subsystem 0, 20, 21, 22, 70..72.
struct RouteRow {
    std::initializer_list<Types> groups;
    std::array<Cell, 5> cells;
};

const RouteRow kRouteRows[] = {
    {{kTwoChannel, kSurvey}, {kNone, pair(0), pair(1), kNone, kNone}},
    {{kOneChannel}, {kNone, pair(0), kNone, kNone, kNone}},
    {{kTwoChannelSubBottom}, {kSb0, pair(0), pair(1), kNone, kNone}},
    {{kSubBottom}, {kSb0, kNone, kNone, kNone, kNone}},
    {{kDualSubBottom}, {kSbSide, kNone, kNone, kNone, kNone}},
    {{kOneChannelMotion}, {kNone, pair(0), kNone, kNone, pair(2)}},
    {{kTwoChannelMotion}, {kNone, pair(0), pair(1), kNone, pair(2)}},
    {{kThreeFrequencyMotion}, {kSb0, pair(3), pair(4), pair(5), pair(2)}},
    {{kThreeFrequencySubBottom}, {kSb0, pair(3), pair(4), pair(5), kNone}},
    {{kThreeFrequency}, {kNone, pair(3), pair(4), pair(5), kNone}},
};

int subsystemColumn(int subsystem) {
    switch (subsystem) {
        case 0:
            return 0;
        case 20:
            return 1;
        case 21:
            return 2;
        case 22:
            return 3;
        case 70:
        case 71:
        case 72:
            return 4;
        default:
            return -1;
    }
}

std::optional<ViewRef> route(int systemType, int subsystem, int side, ViewKind sideScanKind,
                             ViewKind subBottomKind) {
    if (side != 0 && side != 1) return std::nullopt;
    const int column = subsystemColumn(subsystem);
    if (column < 0) return std::nullopt;
    for (const auto& row : kRouteRows) {
        const bool inRow = std::any_of(row.groups.begin(), row.groups.end(),
                                       [&](Types group) { return contains(group, systemType); });
        if (!inRow) continue;
        const Cell cell = row.cells[static_cast<size_t>(column)];
        switch (cell.route) {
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
    return std::nullopt;
}

// --- Settings order --------------------------------------------------------------------------

// A side-scan view channel 0..5, or a sub-bottom channel.
constexpr int kSb0Token = 10;
constexpr int kSb1Token = 11;

struct SettingsRow {
    std::initializer_list<Types> groups;
    std::initializer_list<int> waterfalls;
    std::initializer_list<int> waveforms;
    std::initializer_list<int> reflections;
};

const SettingsRow kSettingsRows[] = {
    {{kTwoChannel}, {1, 0}, {1, 0}, {}},
    {{kSurvey}, {1, 0}, {}, {}},
    {{kOneChannel}, {0}, {0}, {}},
    {{kTwoChannelSubBottom}, {1, 0, kSb0Token}, {1, 0, kSb0Token}, {0}},
    {{kSubBottom}, {kSb0Token}, {kSb0Token}, {0}},
    {{kDualSubBottom}, {kSb0Token, kSb1Token}, {kSb0Token, kSb1Token}, {0, 1}},
    {{kOneChannelMotion}, {0, 2}, {0, 2}, {}},
    {{kTwoChannelMotion}, {1, 0, 2}, {1, 0, 2}, {}},
    {{kThreeFrequencyMotion}, {kSb0Token, 3, 4, 5, 2}, {kSb0Token, 3, 4, 5, 2}, {0}},
    {{kThreeFrequencySubBottom}, {kSb0Token, 3, 4, 5}, {kSb0Token, 3, 4, 5}, {0}},
    {{kThreeFrequency}, {3, 4, 5}, {3, 4, 5}, {}},
};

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
    int n;
};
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
    std::initializer_list<Types> groups;
    std::initializer_list<RedrawStep> steps;
};

const RedrawRow kRedrawRows[] = {
    {{kTwoChannelSubBottom}, {F(1), W(1), F(0), W(0), sbF(0), sbW(0), R(0)}},
    {{kSubBottom}, {sbF(0), sbW(0), R(0)}},
    {{kDualSubBottom}, {sbF(0), sbF(1), sbW(0), sbW(1), R(0), R(1)}},
    {{kTwoChannel}, {W(1), F(1), F(0), W(0)}},
    {{kOneChannel}, {F(0), W(0)}},
    {{kTwoChannelMotion}, {F(1), W(1), F(0), W(0), F(2), W(2)}},
    {{kOneChannelMotion}, {F(0), W(0), F(2), W(2)}},
    {{kThreeFrequencyMotion},
     {sbF(0), sbW(0), R(0), F(3), W(3), F(4), W(4), F(5), W(5), F(2), W(2)}},
    {{kThreeFrequencySubBottom}, {sbF(0), sbW(0), R(0), F(3), W(3), F(4), W(4), F(5), W(5)}},
    {{kThreeFrequency}, {F(3), W(3), F(4), W(4), F(5), W(5)}},
    {{kSurvey}, {W(1), W(0)}},
};

template <typename Row>
const Row* findRow(std::span<const Row> rows, int systemType) {
    for (const auto& row : rows) {
        if (std::any_of(row.groups.begin(), row.groups.end(),
                        [&](Types group) { return contains(group, systemType); }))
            return &row;
    }
    return nullptr;
}

// --- View configuration ----------------------------------------------------------------------

constexpr int kClassic[] = {0,  1,  4,  12, 13, 14, 15, 18, 20, 22, 26, 28,
                            29, 30, 32, 37, 38, 39, 40, 47, 52, 53, 67};
constexpr int kClassicSubBottom[] = {50, 51};
constexpr int kClassicMotion[] = {27, 33, 41, 42, 43, 44, 45, 46};
constexpr int kThreeFrequencyAll[] = {57, 58, 59, 69, 70, 71, 72, 73, 74, 75};

// Both sides of a view channel, waterfall and waveform (or the waterfall only).
void sideScanSetup(ViewSetupList& list, int viewChannel, int displayChannel,
                   bool waveforms = true) {
    for (int side = 0; side < 2; ++side) {
        list.add({{ViewKind::SideScanWaterfall, viewChannel * 2 + side},
                  viewChannel,
                  side,
                  displayChannel});
        if (waveforms)
            list.add({{ViewKind::SideScanWaveform, viewChannel * 2 + side},
                      viewChannel,
                      side,
                      displayChannel});
    }
}

}  // namespace

std::optional<ViewRef> waterfallRoute(int systemType, int subsystem, int side) {
    return route(systemType, subsystem, side, ViewKind::SideScanWaterfall,
                 ViewKind::SubBottomWaterfall);
}

std::optional<ViewRef> waveformRoute(int systemType, int subsystem, int side) {
    if (contains(kSurvey, systemType)) return std::nullopt;  // the survey edition has no waveforms
    return route(systemType, subsystem, side, ViewKind::SideScanWaveform,
                 ViewKind::SubBottomWaveform);
}

std::optional<ViewRef> reflectionRoute(int systemType, int subsystem, int side) {
    constexpr int kOneReflection[] = {5,  29, 50, 51, 57, 58, 59, 64,
                                      65, 69, 70, 71, 72, 73, 74, 75};
    if (subsystem != 0 || (side != 0 && side != 1)) return std::nullopt;
    if (contains(kOneReflection, systemType)) return ViewRef{ViewKind::Reflection, 0};
    if (contains(kDualSubBottom, systemType)) return ViewRef{ViewKind::Reflection, side};
    return std::nullopt;
}

ViewList settingsOrder(int systemType) {
    ViewList list;
    const auto* row = findRow<SettingsRow>(kSettingsRows, systemType);
    if (!row) return list;
    addChannels(list, row->waterfalls, ViewKind::SideScanWaterfall, ViewKind::SubBottomWaterfall);
    addChannels(list, row->waveforms, ViewKind::SideScanWaveform, ViewKind::SubBottomWaveform);
    for (int n : row->reflections) list.add({ViewKind::Reflection, n});
    return list;
}

ViewList redrawOrder(int systemType) {
    ViewList list;
    const auto* row = findRow<RedrawRow>(kRedrawRows, systemType);
    if (!row) return list;
    for (const RedrawStep& step : row->steps) {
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

ViewSetupList viewConfiguration(int systemType) {
    ViewSetupList list;
    if (contains(kClassic, systemType) || contains(kClassicSubBottom, systemType) ||
        contains(kClassicMotion, systemType)) {
        if (contains(kClassicSubBottom, systemType)) {
            list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 0, 0});
            list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        }
        sideScanSetup(list, 0, 2);
        sideScanSetup(list, 1, 3);
        if (contains(kClassicMotion, systemType)) sideScanSetup(list, 2, 5);
    } else if (contains(kSubBottom, systemType)) {
        list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 0, 0});
        list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        list.add({{ViewKind::Reflection, 0}, 0, 0, 0});
    } else if (contains(kDualSubBottom, systemType)) {
        list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 0, 0});
        list.add({{ViewKind::SubBottomWaterfall, 1}, 1, 0, 0});
        list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        list.add({{ViewKind::SubBottomWaveform, 1}, 1, 0, 0});
        list.add({{ViewKind::Reflection, 0}, 0, 0, 0});
        list.add({{ViewKind::Reflection, 1}, 1, 0, 0});
    } else if (contains(kThreeFrequencyAll, systemType)) {
        list.add({{ViewKind::SubBottomWaterfall, 0}, 0, 1, 0});
        list.add({{ViewKind::SubBottomWaveform, 0}, 0, 0, 0});
        list.add({{ViewKind::Reflection, 0}, 0, 0, 0});
        sideScanSetup(list, 3, 2);
        sideScanSetup(list, 4, 3);
        sideScanSetup(list, 5, 4);
        if (systemType != 75) sideScanSetup(list, 2, 5);
    } else if (contains(kThreeFrequency, systemType)) {
        sideScanSetup(list, 3, 2);
        sideScanSetup(list, 4, 3);
        sideScanSetup(list, 5, 4);
    } else if (contains(kSurvey, systemType)) {
        sideScanSetup(list, 0, 2, false);
        sideScanSetup(list, 1, 3, false);
    }
    return list;
}

}  // namespace qv
