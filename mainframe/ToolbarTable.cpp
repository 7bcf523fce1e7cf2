/*
 * Keeps the main frame's toolbars as constant tables and turns them into the values a toolbar is
 * built from. A resource number leads through kLayouts to a layout string, which toolbarItems
 * splits into buttons, separators and boxes. toolbarBuilder says which resources go into which
 * slots and which box member each control id fills. The two sides meet only in those numbers, so a
 * control id in a BoxSlot must stand in brackets in the layout of its resource. toolbarBands
 * chooses by the same bandLayout and bandVariant numbers that the builder sets in the flags, and
 * its pixel edges depend on the layouts.
 */
#include "mainframe/ToolbarTable.h"

#include <cctype>
#include <charconv>

namespace qv {

namespace {

// clang-format off
constexpr std::string_view kFourFrequency =
    "32968 / 32970 [1787] 32969 / 32979 / 32972 [1788] 32971 / 32973 / 32975 [1789] 32974 / 32976 / 32978 [1790] 32977 / 32795 32797 32950 / 32799 32800 32801 32802 / 32798";
// Resources 1671 and 1683 share this text, as 493 and 129 share the one above, so an edit here
// changes both toolbars.
constexpr std::string_view kSubBottomPair =
    "32787 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32795 32797 32950 / 32798 / 32820 32822 [1122] 32821 / 32859 32824 [1120] 32823 / 32855";

// Buttons in order: a number is a command, "/" a separator widened to 18 pixels, "~" a
// separator of the resource's own width, "[n]" the value box with control id n.
struct LayoutEntry {
    int resource;
    std::string_view layout;
};
// Each resource number appears once. The search in toolbarItems does not stop at a match, so the
// later of two rows with one number would win.
constexpr LayoutEntry kLayouts[] = {
    {493, kFourFrequency},
    {129, kFourFrequency},
    {488, "32968 / 32970 [1787] 32969 / 32979 / 32972 [1788] 32971 / 32973 / 32975 [1789] 32974 / 32795 32797 / 32950 ~ 32799 ~ 32800 32801 32802 / 32798"},
    {148, "32787 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32795 32797 32950 / 32798 / 32855"},
    {1104, "32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32799 32800 32801 32802 / 32798 / 32855"},
    {1671, kSubBottomPair},
    {1683, kSubBottomPair},
    {1673, "32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32799 32800 32801 32802 / 32798 / 32820 32822 [1123] 32821 / 32859 32824 [1121] 32823 / 32855"},
    {352, "32787 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32856 / 32795 32797 32950 / 32798 / 32817 / 32819 [1124] 32818 / 32820 32822 [1122] 32821 / 32859 32824 [1120] 32823 / 32857 / 32855"},
    {348, "32787 / 32789 [1215] 32788 / 32790 32792 [1211] 32791 / 32858 32794 [1213] 32793 / 32873 / 32795 32797 32950 / 32798 / 32816 / 32819 [1216] 32818 / 32855"},
    {350, "32786 / 32789 [1274] 32788 / 32795 32797 32950 / 32798 / 32817 / 32819 [1275] 32818 / 32820 32822 [1212] 32821 / 32859 32824 [1214] 32823 / 32857 / 32855"},
    {1107, "32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32856 / 32799 32800 32801 32802 / 32798 / 32816 / 32820 32822 [1123] 32821 / 32859 32824 [1121] 32823 / 32857 / 32855"},
    {301, "32795 32797 32950 / 32798 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32856 / 32819 [1124] 32818 / 32820 32822 [1122] 32821 / 32859 32824 [1120] 32823 / 32857 / 32855"},
    {309, "32795 32797 32950 / 32798 / 32789 [1215] 32788 / 32790 32792 [1211] 32791 / 32858 32794 [1213] 32793 / 32873 / 32855"},
    {307, "32795 32797 32950 / 32798 / 32819 [1216] 32818 / 32820 32822 [1212] 32821 / 32859 32824 [1214] 32823 / 32857 / 32855"},
    {303, "32799 32800 32801 32802 / 32798 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32856 / 32820 32822 [1123] 32821 / 32859 32824 [1121] 32823 / 32857 / 32855"},
    {385, "32787 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32795 32797 32950 / 32798 / 32855 / 32873"},
    {386, "32799 32800 32801 32802 / 32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32798 / 32855 / 32873"},
    {459, "32787 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32817 / 32819 [1124] 32818 / 32820 32822 [1122] 32821 / 32859 32824 [1120] 32823 / 32855 32958 32959 ~ 32950"},
    {461, "32787 / 32789 [1215] 32788 / 32790 32792 [1211] 32791 / 32858 32794 [1213] 32793 / 32816 / 32819 [1216] 32818 / 32855 32958 32959 ~ 32950"},
    {463, "32786 / 32789 [1274] 32788 / 32817 / 32819 [1275] 32818 / 32820 32822 [1212] 32821 / 32859 32824 [1214] 32823 / 32855 32958 32959 ~ 32950"},
    {447, "32786 / 32789 [1764] 32788 / 32816 / 32819 [1765] 32818 / 32855 32958 32959 ~ 32950"},
    {449, "32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32799 32800 32801 32802 / 32820 32822 [1123] 32821 / 32859 32824 [1121] 32823 / 32855 32958 32959"},
    {379, "32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32856 / 32798 / 32820 32822 [1123] 32821 / 32859 32824 [1121] 32823 / 32857 / 32880 32882 [1440] 32881 / 32884 [1441] 32883 / 32855"},
    {334, "32787 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32795 32797 32950 / 32798 / 32855 / 32873 / 32889 [1474] 32890 / 32891 [1475] 32892 /"},
    {392, "32799 32800 32801 32802 / 32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32798 / 32855 / 32873 / 32889 [1476] 32890 / 32891 [1477] 32892 /"},
    {104, "32787 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32873 / 32795 32797 32950 / 32798 / 32855"},
    {1075, "32799 32800 32801 32802 / 32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32873 / 32798 / 32855"},
    {179, "32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32856 / 32799 32800 32801 32802 / 32798 / 32820 32822 [1123] 32821 / 32859 32824 [1121] 32823 / 32857 / 32855"},
    {289, "32787 / 32789 [1072] 32788 / 32790 32792 [1073] 32791 / 32858 32794 [1074] 32793 / 32795 32797 32950 / 32798 / 32855 / 32873"},
    {291, "32799 32800 32801 32802 / 32786 / 32790 32792 [1077] 32791 / 32858 32794 [1078] 32793 / 32798 / 32855 / 32873"},
};

struct Tooltip {
    int id;
    std::string_view text;
};
// The doubled backslash is one character in the text, so 32968 reads "On\Off". Commands without a
// row, such as 32880 to 32884 of resource 379, get no tip.
constexpr Tooltip kTooltips[] = {
    {32786, "Turn Transmit On"}, {32787, "Turn Transmit Off"},
    {32788, "Increase Range"}, {32818, "Increase Range"},
    {32789, "Decrease Range"}, {32819, "Decrease Range"},
    {32790, "Normalize Gain"},
    {32791, "Increase Gain"}, {32821, "Increase Gain"},
    {32792, "Decrease Gain"}, {32822, "Decrease Gain"},
    {32793, "Increase TVG"}, {32823, "Increase TVG"},
    {32794, "Decrease TVG"}, {32824, "Decrease TVG"},
    {32795, "Record"}, {32797, "Stop Record"}, {32798, "Mark"},
    {32799, "Playback"}, {32800, "Pause Playback"}, {32801, "Stop Playback"}, {32802, "Fast Forward"},
    {32816, "Sonar On"}, {32817, "Sonar Off"}, {32820, "Normalize Data"}, {32855, "Reset Displays"},
    {32856, "Toggle Bottom Speed Correction"}, {32857, "Toggle Top Speed Correction"},
    {32858, "Auto Set TVG"}, {32859, "Auto Set TVG"}, {32873, "Toggle Speed Correction"},
    {32889, "Decrease Manual Speed"}, {32890, "Increase Manual Speed"},
    {32891, "Decrease Manual Depth"}, {32892, "Increase Manual Depth"},
    {32950, "New File"}, {32958, "Show Port Only"}, {32959, "Show Starboard Only"},
    {32968, "Low Frequency On\\Off"}, {32969, "Increase Low Frequency Range"},
    {32970, "Decrease Low Frequency Range"}, {32971, "Increase High Frequency Range"},
    {32972, "Decrease High Frequency Range"}, {32973, "Very High Frequency On\\Off"},
    {32974, "Increase Very High Frequency Range"}, {32975, "Decrease Very High Frequency Range"},
    {32976, "Sub-Bottom On\\Off"}, {32977, "Increase Sub-Bottom Rate"},
    {32978, "Decrease Sub-Bottom Rate"}, {32979, "High Frequency On\\Off"},
};
// clang-format on

int parseNumber(std::string_view text) {
    // The value stays 0 when the text does not start with a number or the number does not fit an
    // int, because from_chars then leaves it untouched. It takes both ends of the text, since a
    // view cut from a layout has no terminating null.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

using C = ToolbarCreation;
using M = BoxMember;

// The boxes of one toolbar, with the flags of its row.
ToolbarBuild build(int slot, int resource, C creation, std::vector<BoxSlot> boxes, ToolbarFlags flags = {}) {
    // The boxes arrive by value and are moved on, so a caller can pass the shared kIdlePairBoxes
    // and only its copy is consumed.
    return {slot, resource, creation, std::move(boxes), flags};
}
// Leaves bandLayout and bandVariant at 0, the pair that toolbarBands reads as the idle toolbar in
// the sets that have four or five toolbars.
constexpr ToolbarFlags kInUse{.inUse = true};

// The four toolbars of the dual-frequency and survey rows (transmitting pair and idle set).
std::vector<ToolbarBuild> dualSideScan(int both, int low, int high) {
    // Returns three toolbars, for slots 0, 3 and 2; the caller appends the idle one in slot 1.
    // Only slot 0 starts in use. The flags tell the three apart for toolbarBands: layout 1 and
    // variant 1 for both, 1 and 0 for low, 0 and 1 for high. Each has its own pair of range boxes
    // (1 and 2, 3 and 4, 5 and 6), so one range has to be printed into several boxes.
    return {build(0, both, C::Hidden,
                  {{1072, M::Range, 1}, {1073, M::Gain, 0}, {1074, M::Tvg, 0}, {1124, M::Range, 2},
                   {1122, M::Gain, 2}, {1120, M::Tvg, 2}},
                  {.inUse = true, .bandLayout = 1, .bandVariant = 1}),
            build(3, low, C::Hidden,
                  {{1215, M::Range, 3}, {1211, M::Gain, 6}, {1213, M::Tvg, 6}, {1216, M::Range, 4}},
                  {.bandLayout = 1}),
            build(2, high, C::Hidden,
                  {{1274, M::Range, 5}, {1275, M::Range, 6}, {1212, M::Gain, 7}, {1214, M::Tvg, 7}},
                  {.bandVariant = 1})};
}

// Shared by the toolbars 1673, 1107, 303, 449 and 179, whose layouts all contain these four
// control ids. A vector at namespace scope is filled during start-up, so toolbarBuilder must not
// be called from the initializer of a global in another source file.
const std::vector<BoxSlot> kIdlePairBoxes = {
    {1077, M::Gain, 1}, {1078, M::Tvg, 1}, {1123, M::Gain, 3}, {1121, M::Tvg, 3}};

// Builds a single toolbar in slot 0, without an idle partner. The range box indices 3, 4, 7 and 8
// are the ones that the value display prints for the frequencies.
std::vector<ToolbarBuild> frequencyToolbar(int resource, bool four) {
    std::vector<BoxSlot> boxes = {{1787, M::Range, 3}, {1788, M::Range, 4}, {1789, M::Range, 7}};
    // Box 1790 belongs to the sub-bottom rate and is missing from layout 488, so the
    // three-frequency set must leave it out.
    if (four) boxes.push_back({1790, M::Range, 8});
    return {build(0, resource, C::Hidden, std::move(boxes), {.inUse = true, .showAtFirstSize = true})};
}

// The transmitting toolbar differs between the two sets, while the idle one is 1673 for both.
// bandLayout 1 marks the transmitting one, whose layout has three record buttons where 1673 has
// four playback buttons, which moves the later colour bands.
std::vector<ToolbarBuild> subBottomPair(int first) {
    return {build(0, first, C::Hidden,
                  {{1073, M::Gain, 0}, {1074, M::Tvg, 0}, {1122, M::Gain, 2}, {1120, M::Tvg, 2}},
                  {.inUse = true, .bandLayout = 1}),
            build(1, 1673, C::Visible, kIdlePairBoxes, kInUse)};
}

// Slot 0 is the transmitting toolbar and slot 1 the idle one. Their gain and TVG boxes get the
// indices 0 and 1, but only the transmitting one has a range box, because the idle layouts hold no
// range control.
std::vector<ToolbarBuild> transmitAndIdle(int transmit, int idle) {
    return {build(0, transmit, C::Hidden, {{1072, M::Range, 1}, {1073, M::Gain, 0}, {1074, M::Tvg, 0}}, kInUse),
            build(1, idle, C::Visible, {{1077, M::Gain, 1}, {1078, M::Tvg, 1}}, kInUse)};
}

}  // namespace

// Scans the layout once from left to right, each branch moving i past what it has read. "32968 /
// 32970 [1787]" gives button 32968, a wide separator, button 32970 and box 1787. Spaces only part
// the numbers and yield no item.
std::vector<ToolbarItem> toolbarItems(int resource) {
    std::string_view layout;
    for (const LayoutEntry& e : kLayouts)
        if (e.resource == resource) layout = e.layout;
    std::vector<ToolbarItem> items;
    size_t i = 0;
    while (i < layout.size()) {
        const char c = layout[i];
        if (c == ' ') {
            ++i;
        } else if (c == '/') {
            items.push_back({ToolbarItem::WideSeparator});
            ++i;
        } else if (c == '~') {
            items.push_back({ToolbarItem::Separator});
            ++i;
        } else if (c == '[') {
            // Every "[" in a layout needs its "]", because the scan resumes just behind it. For
            // "[1787]" at position i, end is i + 5 and the four characters between them are
            // parsed.
            const size_t end = layout.find(']', i);
            items.push_back({ToolbarItem::Box, parseNumber(layout.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else {
            // Whatever is not a space or a mark is read as a command id, so a layout may contain
            // nothing else but digits. The cast is needed because isdigit is undefined for
            // negative char values.
            size_t end = i;
            while (end < layout.size() && std::isdigit(static_cast<unsigned char>(layout[end]))) ++end;
            items.push_back({ToolbarItem::Button, parseNumber(layout.substr(i, end - i))});
            i = end;
        }
    }
    return items;
}

// A set without toolbars comes back as the default builder: an empty list, result 0 and no
// frequency boxes. The order of the list is the order of creation and need not follow the slot
// numbers.
ToolbarBuilder toolbarBuilder(ToolbarSet set) {
    ToolbarBuilder b;
    switch (set) {
        case ToolbarSet::Gantor:
            b.toolbars = frequencyToolbar(493, true);
            b.frequencyBoxes = true;
            break;
        case ToolbarSet::FourFrequency:
            b.toolbars = frequencyToolbar(129, true);
            b.frequencyBoxes = true;
            break;
        case ToolbarSet::ThreeFrequency:
            b.toolbars = frequencyToolbar(488, false);
            b.frequencyBoxes = true;
            break;
        case ToolbarSet::SubBottom:
            b.toolbars = {build(0, 148, C::Hidden, {{1073, M::Gain, 0}, {1074, M::Tvg, 0}}, kInUse),
                          build(1, 1104, C::Visible, {{1077, M::Gain, 1}, {1078, M::Tvg, 1}}, kInUse)};
            break;
        case ToolbarSet::SubBottomPair:
            b.toolbars = subBottomPair(1671);
            break;
        case ToolbarSet::SubBottomPairB:
            b.toolbars = subBottomPair(1683);
            break;
        case ToolbarSet::DualSideScan:
            b.toolbars = dualSideScan(352, 348, 350);
            b.toolbars.push_back(build(1, 1107, C::Visible, kIdlePairBoxes, kInUse));
            break;
        // Unlike the dual side scan set, the low toolbar 309 and the high toolbar 307 carry one
        // range box each, numbers 3 and 4. Range boxes 5 and 6 therefore do not exist here, and
        // control 1216 belongs to the high toolbar instead of the low one.
        case ToolbarSet::Mardis:
            b.toolbars = {build(0, 301, C::Hidden,
                                {{1072, M::Range, 1}, {1073, M::Gain, 0}, {1074, M::Tvg, 0}, {1124, M::Range, 2},
                                 {1122, M::Gain, 2}, {1120, M::Tvg, 2}},
                                {.inUse = true, .bandLayout = 1, .bandVariant = 1}),
                          build(3, 309, C::Hidden, {{1215, M::Range, 3}, {1211, M::Gain, 6}, {1213, M::Tvg, 6}},
                                {.bandLayout = 1}),
                          build(2, 307, C::Hidden, {{1216, M::Range, 4}, {1212, M::Gain, 7}, {1214, M::Tvg, 7}},
                                {.bandVariant = 1}),
                          build(1, 303, C::Visible, kIdlePairBoxes, kInUse)};
            break;
        case ToolbarSet::Tesmir:
            b.toolbars = transmitAndIdle(385, 386);
            break;
        case ToolbarSet::None:
            break;
        // The idle toolbar 447 has range boxes of its own, 9 and 10, which start hidden inside a
        // visible toolbar. It has no gain or TVG boxes.
        case ToolbarSet::Survey:
            b.toolbars = dualSideScan(459, 461, 463);
            b.toolbars.push_back(build(1, 447, C::Visible,
                                       {{1764, M::Range, 9, true}, {1765, M::Range, 10, true}}, kInUse));
            // The fifth toolbar, in slot 4, is created visible but not marked as in use. The
            // review mode bands in toolbarBands fit its layout.
            b.toolbars.push_back(build(4, 449, C::Visible, kIdlePairBoxes));
            b.result = 1;
            break;
        // Both slots are made from resource 379, so the same control ids occur twice. The member
        // index separates them: even indices for slot 0, odd ones for slot 1.
        case ToolbarSet::Interface:
            b.toolbars = {build(0, 379, C::VisibleThenHidden,
                                {{1077, M::Gain, 0}, {1078, M::Tvg, 0}, {1123, M::Gain, 2}, {1121, M::Tvg, 2},
                                 {1440, M::Gain, 4}, {1441, M::Tvg, 4}},
                                kInUse),
                          build(1, 379, C::Visible,
                                {{1077, M::Gain, 1}, {1078, M::Tvg, 1}, {1123, M::Gain, 3}, {1121, M::Tvg, 3},
                                 {1440, M::Gain, 5}, {1441, M::Tvg, 5}},
                                kInUse)};
            break;
        // Controls 1474 and 1476 sit between the manual speed buttons, 1475 and 1477 between the
        // manual depth buttons. They are stored as TVG boxes 8 to 11 although they show no TVG: 8
        // and 9 are speed, 10 and 11 depth. The idle toolbar's two start hidden.
        case ToolbarSet::IceProfiling:
            b.toolbars = {build(0, 334, C::Hidden,
                                {{1072, M::Range, 1}, {1073, M::Gain, 0}, {1074, M::Tvg, 0}, {1474, M::Tvg, 8},
                                 {1475, M::Tvg, 10}},
                                kInUse),
                          build(1, 392, C::Visible,
                                {{1077, M::Gain, 1}, {1078, M::Tvg, 1}, {1476, M::Tvg, 9, true},
                                 {1477, M::Tvg, 11, true}},
                                kInUse)};
            break;
        case ToolbarSet::MultiPulse:
            b.toolbars = transmitAndIdle(104, 1075);
            break;
        case ToolbarSet::Dashel:
            b.toolbars = transmitAndIdle(289, 291);
            break;
        // Resource 179 serves both slots, as 379 does for the interface set, with even box indices
        // in slot 0 and odd ones in slot 1.
        case ToolbarSet::Playback:
            b.toolbars = {build(0, 179, C::VisibleThenHidden,
                                {{1077, M::Gain, 0}, {1078, M::Tvg, 0}, {1123, M::Gain, 2}, {1121, M::Tvg, 2}},
                                kInUse),
                          build(1, 179, C::Visible, kIdlePairBoxes, kInUse)};
            break;
    }
    return b;
}

// The returned view points at a string literal, so it stays valid for the life of the program.
std::optional<std::string_view> toolbarTooltip(int commandId) {
    for (const Tooltip& t : kTooltips)
        if (t.id == commandId) return t.text;
    return std::nullopt;
}

// In every list the first band starts at 0 and each next one starts where the last ended. The
// edges are tied to the layouts: in 129 the first three buttons, a separator of 18 and a box of 46
// take 133 pixels at 23 per button, and half of the next separator makes 142. Adding or removing a
// button means recomputing the edges to its right.
std::vector<ToolbarBand> toolbarBands(ToolbarBands bands, int layout, int variant, bool reviewMode) {
    constexpr Rgb P = colourRgb(0x12, 0x40, 0xFF);
    constexpr Rgb Q = colourRgb(0xF4, 0xFF, 0x28);
    // Stays empty on purpose: a band without a colour is painted as the button face.
    const std::optional<Rgb> face;
    const bool l1v1 = layout == 1 && variant == 1;
    const bool l1v0 = layout == 1 && variant == 0;
    const bool l0v0 = layout == 0 && variant == 0;
    switch (bands) {
        case ToolbarBands::Playback:
            return {{0, 298, P}, {298, 449, face}, {449, 756, Q}};
        case ToolbarBands::DualSideScan:
            if (l1v1) return {{0, 449, P}, {449, 577, face}, {577, 1035, Q}};
            if (l1v0) return {{0, 449, P}, {449, 577, face}, {577, 728, Q}};
            if (l0v0) return {{0, 339, P}, {339, 490, face}, {490, 838, Q}};
            // What remains is layout 0 with variant 1, the high toolbar. Any pair outside 0 and 1
            // would land here too.
            return {{0, 142, P}, {142, 270, face}, {270, 728, Q}};
        case ToolbarBands::Mardis:
            if (l0v0) return {{0, 142, face}, {142, 449, P}, {449, 756, Q}};
            if (l1v1) return {{0, 119, face}, {119, 536, P}, {536, 953, Q}};
            // The low toolbar has only the first channel's buttons and the high one below only the
            // second's, so each has a single coloured band.
            if (l1v0) return {{0, 119, face}, {119, 536, P}};
            return {{0, 119, face}, {119, 536, Q}};
        case ToolbarBands::Interface:
            return {{0, 298, P}, {298, 339, face}, {339, 646, Q}, {646, 889, colourRgb(0xFF, 0x00, 0xFF)}};
        case ToolbarBands::SubBottomPair:
            if (layout == 0) return {{0, 32, face}, {32, 298, P}, {298, 449, face}, {449, 715, Q}};
            // Three record buttons instead of four playback buttons make the plain band 22 pixels
            // narrower, so the last band shifts from 449 to 427 and keeps its width of 266.
            return {{0, 32, face}, {32, 298, P}, {298, 427, face}, {427, 693, Q}};
        case ToolbarBands::FourFrequency:
            return {{0, 142, colourRgb(0x20, 0x20, 0xFF)},
                    {142, 293, colourRgb(0xE0, 0xEB, 0x19)},
                    {293, 444, colourRgb(0xA0, 0x20, 0xA0)},
                    {444, 595, colourRgb(0x20, 0x90, 0x20)}};
        case ToolbarBands::Survey:
            // Review mode is tested first because it overrides layout and variant. The edges fit
            // toolbar 449: two groups of 115 pixels with a separator of 18 between them, plus 9,
            // make 257.
            if (reviewMode) return {{0, 257, P}, {257, 367, face}, {367, 633, Q}};
            if (l0v0) return {{0, 142, P}, {142, 293, Q}};
            if (l1v1) return {{0, 408, P}, {408, 825, Q}};
            if (l1v0) return {{0, 408, P}, {408, 559, Q}};
            return {{0, 142, P}, {142, 559, Q}};
        case ToolbarBands::ThreeFrequency:
            // These are the first three bands of the four-frequency set; the two lists have to be
            // kept in step by hand.
            return {{0, 142, colourRgb(0x20, 0x20, 0xFF)}, {142, 293, colourRgb(0xE0, 0xEB, 0x19)}, {293, 444, colourRgb(0xA0, 0x20, 0xA0)}};
        case ToolbarBands::FaceOnly:
        case ToolbarBands::None:
            return {};
    }
    return {};
}

}  // namespace qv
