/*
 * Turns a frame size and the split fractions into ideal row and column sizes for each splitter.
 * The public layout functions reject sizes that are too small, then pass a Builder to the helper
 * for the arrangement, which appends settings and a recompute order to the returned PaneLayout.
 * Nothing is applied here: the result is a list of instructions for the caller. Each recompute
 * order names the outer splitter before those inside it, and the sizes allow for bars of 10 pixels
 * between rows and 11 between columns.
 */
#include "display/frames/PaneLayouts.h"

#include <algorithm>

#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

// Size x fraction, truncated toward zero. The proportions are single-precision values and
// multiply in single precision; the fixed shares multiply in double precision.
int part(int size, float fraction) {
    return static_cast<int>(static_cast<float>(size) * fraction);
}
// The type of the fraction picks the overload: a literal such as 0.875 comes here, while the float
// proportions of the inputs go to the one above.
int part(int size, double fraction) {
    return static_cast<int>(static_cast<double>(size) * fraction);
}

// Appends to a PaneLayout it holds by reference, so the layout must outlive it. The plural calls
// set tracks from index 0 on; the singular ones set one track and leave the others without a
// setting.
class Builder {
public:
    explicit Builder(PaneLayout& layout) : layout_(layout) {}
    void rows(SplitterRole s, std::initializer_list<int> ideals) { tracks(s, true, ideals); }
    void columns(SplitterRole s, std::initializer_list<int> ideals) { tracks(s, false, ideals); }
    void row(SplitterRole s, int index, int ideal) {
        layout_.settings.push_back({s, true, index, ideal});
    }
    void column(SplitterRole s, int index, int ideal) {
        layout_.settings.push_back({s, false, index, ideal});
    }
    // Rows `a` and what is left of `height` under the waveform row, a = (height - 10) x f.
    void splitRows(SplitterRole s, int height, float f) {
        // Height 500 with f 0.16 gives 490 x 0.16 = 78 after truncation, and 500 - 78 - 10 = 412
        // for the second row. The pixel lost by truncation goes to the second row, so rows and bar
        // add up to the height.
        const int a = part(height - 10, f);
        rows(s, {a, height - a - 10});
    }
    void splitColumns(SplitterRole s, int width, float f) {
        // Width 811 with f 0.5 gives 400 and 400 beside the 11 pixel bar.
        const int c = part(width - 11, f);
        columns(s, {c, width - c - 11});
    }
    void recompute(std::initializer_list<SplitterRole> order) {
        layout_.recompute.insert(layout_.recompute.end(), order);
    }

private:
    void tracks(SplitterRole s, bool row, std::initializer_list<int> ideals) {
        int i = 0;
        for (int ideal : ideals) layout_.settings.push_back({s, row, i++, ideal});
    }
    PaneLayout& layout_;
};

// The ping flags come as a separate argument so that the single-set arrangement can force the low
// frequency layout whatever the inputs hold.
void sideScanSets(Builder& b, const ClassicLayoutInputs& in, uint32_t pingFlags) {
    using R = SplitterRole;
    const int w = in.width, h = in.height;
    if (pingFlags == 1) {
        // An ideal of 0 is below the minimum of 10, so the row is hidden and its bar with it; the
        // shown row therefore gets h and not h - 10.
        b.rows(R::Outer, {0, h});
        b.rows(R::UpperSet, {0, 0});
        b.splitRows(R::LowerSet, h, in.rowFraction0);
    } else if (pingFlags == 2) {
        b.rows(R::Outer, {h, 0});
        b.rows(R::LowerSet, {0, 0});
        b.splitRows(R::UpperSet, h, in.rowFraction1);
    } else {
        // Height 500 with a pane fraction of 0.5 gives 245 and 245. In a frame lower than 10
        // pixels the values can be negative, and the checks below then make no setting for that
        // row.
        const int u = part(h - 10, in.paneFraction);
        const int l = h - u - 10;
        if (u >= 0) b.row(R::Outer, 0, u);
        if (l >= 0) b.row(R::Outer, 1, l);
        // splitRows takes 10 pixels off for the bar, so a smaller set would get negative ideals.
        if (u > 9) b.splitRows(R::UpperSet, u, in.rowFraction1);
        if (l > 9) b.splitRows(R::LowerSet, l, in.rowFraction0);
    }
    b.splitColumns(R::UpperSet, w, in.columnFraction1);
    b.splitColumns(R::LowerSet, w, in.columnFraction0);
    b.recompute({R::Outer, R::UpperSet, R::LowerSet});
}

// The width the sub-bottom waveform needs to show its trace readably, in pixels.
constexpr int kUsableSubBottomWaveformWidth = 160;

// Column 0 (the waterfall) of a sub-bottom row w wide: seven eighths, the waveform column
// taking the rest. With a usable waveform width (> 0) the waterfall gives up width until the
// waveform column has it, but keeps at least half.
int waterfallColumn(int w, int usableWaveform) {
    const int c = part(w, 0.875);
    // A usable width of 0, the default used by the classic layout, keeps the plain seven eighths.
    if (usableWaveform <= 0 || w - c - 11 >= usableWaveform) return c;
    // For w 800 and a usable width of 160, c is 700 and leaves only 89 for the waveform, so the
    // waterfall shrinks to 800 - 11 - 160 = 629. The lower limit w / 2 would be 400 here.
    return std::max(w - 11 - usableWaveform, w / 2);
}

void subBottom(Builder& b, const ClassicLayoutInputs& in, int usableWaveform = 0) {
    using R = SplitterRole;
    const int w = in.width, h = in.height;
    b.row(R::Outer, 0, h - 10);
    // Height 510 gives 50 for the reflection row and 450 for the waterfall.
    b.rows(R::SubBottomInner, {part(h - 10, 0.1), part(h - 10, 0.9)});
    b.column(R::Outer, 0, waterfallColumn(w, usableWaveform));
    b.recompute({R::Outer, R::SubBottomInner});
}

void twoSubBottomRows(Builder& b, const ClassicLayoutInputs& in) {
    using R = SplitterRole;
    const int w = in.width, h = in.height;
    // Height 500 gives two rows of 245, or 0 and 490 when only the lower row is shown.
    const int u = in.bothSubBottomRows ? (h - 10) / 2 : 0;
    const int l = h - u - 10;
    b.rows(R::Outer, {u, l});
    // The opposite sense to sideScanAndSubBottom: here a special display shows the first inner row
    // at a fifth of the height, and without one that row gets 0 and is hidden.
    if (in.specialDisplay != 0) {
        b.rows(R::UpperInner, {part(u, 0.2), part(u, 0.8)});
        b.rows(R::LowerInner, {part(l, 0.2), part(l, 0.8)});
    } else {
        b.rows(R::UpperInner, {0, u});
        b.rows(R::LowerInner, {0, l});
    }
    b.column(R::UpperRow, 0, part(w, 0.875));
    b.column(R::LowerRow, 0, part(w, 0.875));
    b.recompute({R::Outer, R::UpperRow, R::UpperInner, R::LowerRow, R::LowerInner});
}

void sideScanAndSubBottom(Builder& b, const ClassicLayoutInputs& in) {
    using R = SplitterRole;
    const int w = in.width, h = in.height;
    int u = 0, l = 0;
    // Cases 1 to 3 give the height to one outer row. The set heights u and l stay 0 for the hidden
    // sets, so the checks after the switch skip their rows.
    switch (in.specialDisplay) {
        case 1:
            u = h - 10;
            b.rows(R::Outer, {u, 0, 0});
            break;
        case 2:
            l = h - 10;
            b.rows(R::Outer, {0, l, 0});
            break;
        case 3:
            b.rows(R::Outer, {0, 0, h - 10});
            break;
        default: {
            // The two side-scan sets share four fifths: for h 510 and a pane fraction of 0.5, s is
            // 400, u and l are 200 each and rest is 100.
            const int s = part(h - 10, 0.8);
            u = part(s, in.paneFraction);
            l = s - u;
            const int rest = h - l - u - 10;
            if (u >= 0) b.row(R::Outer, 0, u);
            if (l >= 0) b.row(R::Outer, 1, l);
            if (rest >= 0) b.row(R::Outer, 2, rest);
        }
    }
    // With a special display the waveform rows are hidden.
    if (u > 9) {
        if (in.specialDisplay == 0) b.splitRows(R::UpperSet, u, in.rowFraction1);
        else b.rows(R::UpperSet, {0, u - 10});
    }
    if (l > 9) {
        if (in.specialDisplay == 0) b.splitRows(R::LowerSet, l, in.rowFraction0);
        else b.rows(R::LowerSet, {0, l - 10});
    }
    b.splitColumns(R::UpperSet, w, in.columnFraction1);
    b.splitColumns(R::LowerSet, w, in.columnFraction0);
    // The reflection row follows the lower side-scan set's height.
    b.rows(R::SubBottomInner, {part(l, 0.1), part(l, 0.9)});
    b.column(R::SubBottomRow, 0, part(w, 0.875));
    b.recompute({R::Outer, R::UpperSet, R::LowerSet, R::SubBottomRow, R::SubBottomInner});
}

void waterfallsOnly(Builder& b, const ClassicLayoutInputs& in) {
    using R = SplitterRole;
    const int w = in.width, h = in.height;
    if (in.pingFlags == 1) {
        b.rows(R::Outer, {0, h});
        b.row(R::UpperSet, 0, 0);
        b.row(R::LowerSet, 0, h - 10);
    } else if (in.pingFlags == 2) {
        b.rows(R::Outer, {h, 0});
        b.row(R::LowerSet, 0, 0);
        b.row(R::UpperSet, 0, h - 10);
    } else {
        const int u = part(h - 10, in.paneFraction);
        const int l = h - u - 10;
        if (u >= 0) b.row(R::Outer, 0, u);
        if (l >= 0) b.row(R::Outer, 1, l);
        if (u > 9) b.row(R::UpperSet, 0, u - 10);
        // h - u - 20 equals l - 10, the same allowance the upper set has: for h 500 and a fraction
        // of 0.5 both rows get 235.
        if (l > 9) b.row(R::LowerSet, 0, h - u - 20);
    }
    b.splitColumns(R::UpperSet, w, in.columnFraction1);
    b.splitColumns(R::LowerSet, w, in.columnFraction0);
    b.recompute({R::Outer, R::UpperSet, R::LowerSet});
}

}  // namespace

PaneArrangement paneArrangement(SystemType systemType) {
    // There is no default label, so a compiler can warn when a view family is added without a case
    // here.
    switch (systemTypeTraits(systemType).viewFamily) {
    case ViewFamily::TwoChannel:
    case ViewFamily::TwoChannelMotion: return PaneArrangement::SideScanSets;
    case ViewFamily::OneChannel:
    case ViewFamily::OneChannelMotion: return PaneArrangement::SingleSideScanSet;
    case ViewFamily::SubBottom: return PaneArrangement::SubBottom;
    case ViewFamily::DualSubBottom: return PaneArrangement::TwoSubBottomRows;
    case ViewFamily::ExternalTopside:
    case ViewFamily::TwoChannelSubBottom: return PaneArrangement::SideScanAndSubBottom;
    case ViewFamily::Survey: return PaneArrangement::WaterfallsOnly;
    case ViewFamily::None:
    case ViewFamily::ThreeFrequency:
    case ViewFamily::ThreeFrequencySubBottom:
    case ViewFamily::ThreeFrequencyMotion: return PaneArrangement::None;
    }
    return PaneArrangement::None;
}

int PaneLayout::ideal(SplitterRole splitter, bool row, int index) const {
    // Searched from the back because a later setting for the same track replaces an earlier one.
    // An ideal of 0 is a real setting that hides a track, hence -1 for none.
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
        if (it->splitter == splitter && it->row == row && it->index == index) return it->ideal;
    }
    return -1;
}

ClassicLayoutInputs classicInputs(const PaneLayoutState& panes, uint32_t pingFlags, int width, int height) {
    // specialDisplay and bothSubBottomRows keep their defaults (0 and true); a caller that needs
    // other values sets them on the result.
    ClassicLayoutInputs in;
    in.width = width;
    in.height = height;
    in.pingFlags = pingFlags;
    in.paneFraction = panes.paneFraction();
    in.rowFraction0 = panes.rowFraction(0);
    in.rowFraction1 = panes.rowFraction(1);
    in.columnFraction0 = panes.columnFraction(0);
    in.columnFraction1 = panes.columnFraction(1);
    return in;
}

bool bothSubBottomRowsShown(int32_t sonarOn, std::string_view alternatePulse) {
    // False only when slot 0 transmits and the pulse is empty.
    return sonarOn == 0 || !alternatePulse.empty();
}

PaneLayout classicLayout(PaneArrangement arrangement, const ClassicLayoutInputs& in) {
    PaneLayout layout;
    if (in.width <= 0 || in.height <= 0) return layout;
    Builder b(layout);
    switch (arrangement) {
        case PaneArrangement::SideScanSets:
            sideScanSets(b, in, in.pingFlags);
            break;
        case PaneArrangement::SingleSideScanSet:
            sideScanSets(b, in, 1);
            break;
        case PaneArrangement::SubBottom:
            subBottom(b, in);
            break;
        case PaneArrangement::TwoSubBottomRows:
            twoSubBottomRows(b, in);
            break;
        case PaneArrangement::SideScanAndSubBottom:
            sideScanAndSubBottom(b, in);
            break;
        case PaneArrangement::WaterfallsOnly:
            waterfallsOnly(b, in);
            break;
        case PaneArrangement::None:
            break;
    }
    return layout;
}

PaneLayout floatingSideScanLayout(int width, int height, float rowFraction, float columnFraction) {
    PaneLayout layout;
    if (width <= 40 || height <= 40) return layout;
    Builder b(layout);
    b.splitRows(SplitterRole::Outer, height, rowFraction);
    // Rows and columns belong to the same splitter, so one recompute after both settings is
    // enough.
    b.splitColumns(SplitterRole::Outer, width, columnFraction);
    b.recompute({SplitterRole::Outer});
    return layout;
}

PaneLayout floatingSubBottomLayout(int width, int height) {
    PaneLayout layout;
    if (width <= 0 || height <= 0) return layout;
    // subBottom reads only the width and height, so the fractions can stay at their defaults.
    ClassicLayoutInputs in;
    in.width = width;
    in.height = height;
    Builder b(layout);
    // A floating frame is often narrow (its default rectangle on a screen below 1280 pixels):
    // an eighth of it would leave the waveform a sliver in which the trace cannot be read, so
    // the waveform column keeps its usable width, or a quarter of a narrower frame.
    subBottom(b, in, std::min(kUsableSubBottomWaveformWidth, width / 4));
    return layout;
}

}  // namespace qv
