#pragma once
// Along-track spacing of side-scan rows: each ping is given the rows the ship made since the
// ping before it (from the speed and the time in its header); pings worth less than a row are
// merged, sample by sample keeping the larger, until their rows add up to one. One spacer
// runs per half of a view, from the centre ping outward.

#include <cstdint>
#include <optional>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "targets/model/Target.h"
#include "targets/geometry/PingFields.h"
#include "targets/image/LineDrawing.h"

namespace qv::glimmark {

class RowSpacer {
public:
    enum class Half { Lower, Upper };  // lower: going back in time from the centre

    // firstStartsMerge: the first ping of the half, drawn on one row, also starts a merge
    // (the main view); otherwise it is drawn alone (the recent views).
    RowSpacer(Half half, double pixelSize, bool firstStartsMerge);

    // A group of rows that is due: what to draw, on how many rows, and the lowest and
    // highest slot shown there. The source stays valid until the next add().
    struct Group {
        LineSource source;
        int rows = 0;
        int lowSlot = -1;
        int highSlot = -1;
    };

    // Takes the next ping of the half (slot order going outward). Throws std::bad_alloc when
    // the merge buffer cannot be had.
    std::optional<Group> add(const PingRecord& ping, int slot);

private:
    double rowsFor(const PingRecord& ping) const;
    void startMerge(const PingRecord& ping, int slot);
    void mergeIn(const PingRecord& ping, int slot);
    Group mergeGroup(int rows);

    Half half_;
    double pixelSize_;
    bool firstStartsMerge_;
    bool first_ = true;
    double fraction_ = 0;
    uint32_t lastTime_ = 0;

    bool pending_ = false;
    SonarDataHeader mergeHeader_{};
    std::vector<uint16_t> merge_;
    int mergeLow_ = -1;
    int mergeHigh_ = -1;
};

}  // namespace qv::glimmark

namespace qv::glimmark {

// Runs the two halves of a side-scan view of `rows` rows around the centre slot: the lower
// half from row rows/2 down takes the centre ping and the older ones, the upper half from
// rows/2 - 1 up the newer ones. draw(group, firstRow) gets each group that is due with the
// first of its rows (which may lie partly outside the view); a half ends when its rows or
// its pings run out.
template <class Draw>
void spaceRows(const target& t, int centre, int rows, double pixelSize, bool firstStartsMerge,
               Draw&& draw) {
    for (const RowSpacer::Half half : {RowSpacer::Half::Lower, RowSpacer::Half::Upper}) {
        const bool lower = half == RowSpacer::Half::Lower;
        RowSpacer spacer(half, pixelSize, firstStartsMerge);
        int next = lower ? rows / 2 : rows / 2 - 1;
        const int step = lower ? -1 : 1;
        for (int s = lower ? centre : centre + 1; s >= 0 && s < slotCount(t); s += step) {
            if (next < 0 || next >= rows) break;
            const PingRecord* ping = pingAt(t, s);
            if (!ping) continue;
            const std::optional<RowSpacer::Group> g = spacer.add(*ping, s);
            if (!g) continue;
            draw(*g, lower ? next : next - g->rows + 1);
            next += lower ? g->rows : -g->rows;
        }
    }
}

// One column per ping of a sub-bottom view of `columns` columns: columns/2 and to the right
// take the centre ping and the newer ones, the columns to the left the older ones.
// draw(ping, column, slot) gets each.
template <class Draw>
void spaceColumns(const target& t, int centre, int columns, Draw&& draw) {
    int x = columns / 2;
    for (int s = centre; s < slotCount(t) && x < columns; ++s) {
        if (const PingRecord* ping = pingAt(t, s)) draw(*ping, x++, s);
    }
    x = columns / 2 - 1;
    for (int s = centre - 1; s >= 0 && x >= 0; --s) {
        if (const PingRecord* ping = pingAt(t, s)) draw(*ping, x--, s);
    }
}

// The samples of a ping as a line is drawn from them.
LineSource lineSourceOf(const PingRecord& ping);

}  // namespace qv::glimmark
