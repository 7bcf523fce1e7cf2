/*
 * Gives the main status bar its indicator panes as the leading part of a fixed table. The rule
 * picks the table and the length, and first copies that many entries into a vector the caller
 * owns.
 */
#include "mainframe/StatusPanes.h"

#include <algorithm>

namespace qv {

namespace {

// The order matters, since A6, A7 and A8 are prefixes of this one table: A6 ends at the Power
// pane, A7 adds Receive and A8 adds AGC.
constexpr StatusIndicator kSetA[] = {{0, ""},
                                     {32804, "Sonar: ERROR"},
                                     {32814, "GPS: ERROR"},
                                     {32803, "Record: ERROR"},
                                     {32805, "Net: ERROR"},
                                     {32813, "Power: ERROR"},
                                     {32844, "Receive: NONE"},
                                     {32812, "AGC: ERROR  "}};
constexpr StatusIndicator kSetB[] = {{0, ""},
                                     {32804, "Sonar: ERROR"},
                                     {kBathymetryPaneId, "Bathymetry: ERROR"},
                                     {32803, "Record: ERROR"},
                                     {32805, "Net: ERROR"},
                                     {32813, "Power: ERROR"},
                                     {32844, "Receive: NONE"}};
constexpr StatusIndicator kSetC[] = {{0, ""}, {32805, "Net: ERROR"}, {32814, "GPS: ERROR"}};
constexpr StatusIndicator kSetE[] = {{0, ""}, {32804, "Sonar: ERROR"}, {32803, "Record: ERROR"}};

// The length is capped at the set's size. The copied texts still point at string literals, so they
// stay valid with the vector.
std::vector<StatusIndicator> first(std::span<const StatusIndicator> set, size_t n) {
    return {set.begin(), set.begin() + static_cast<std::ptrdiff_t>(std::min(n, set.size()))};
}

}  // namespace

std::vector<StatusIndicator> statusIndicators(StatusPaneRule rule, bool hasBathymetry) {
    switch (rule) {
        case StatusPaneRule::A6: return first(kSetA, 6);
        case StatusPaneRule::A7: return first(kSetA, 7);
        case StatusPaneRule::A8: return first(kSetA, 8);
        case StatusPaneRule::B6: return first(kSetB, 6);
        case StatusPaneRule::C3: return first(kSetC, 3);
        case StatusPaneRule::E3: return first(kSetE, 3);
        case StatusPaneRule::A6OrB6: return hasBathymetry ? first(kSetB, 6) : first(kSetA, 6);
    }
    // A rule value without a case falls back to the E3 panes.
    return first(kSetE, 3);
}

}  // namespace qv
