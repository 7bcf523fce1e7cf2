/*
 * Earlier labels win: draw hands its one text to drawAll, which tests every box before it paints
 * or records any. Boxes last until clear(), so a repaint without it would refuse labels at their
 * old places.
 */
#include "ui/TextLabels.h"

#include <QFontMetrics>
#include <QPainter>

namespace qv::ui {

namespace {

// Growing one box by a pixel makes close neighbours meet: a right edge at 10 meets a left edge at
// 11, but not at 12.
bool meet(const QRect& a, const QRect& b) { return a.adjusted(-1, -1, 1, 1).intersects(b); }

}  // namespace

QRect TextLabels::boxOf(const QPainter& p, int x, int baseline, const QString& text) {
    // Leading blanks pad a value to its column: they cover nothing.
    return p.fontMetrics().tightBoundingRect(text).translated(x, baseline);
}

bool TextLabels::fits(const QRect& box) const {
    for (const QRect& drawn : boxes_)
        if (meet(drawn, box)) return false;
    return true;
}

bool TextLabels::draw(QPainter& p, int x, int baseline, const QString& text) {
    return drawAll(p, {{QPoint(x, baseline), text}});
}

bool TextLabels::drawAll(QPainter& p, std::initializer_list<std::pair<QPoint, QString>> texts) {
    std::vector<QRect> boxes;
    for (const auto& [at, text] : texts) {
        const QRect box = boxOf(p, at.x(), at.y(), text);
        if (!fits(box)) return false;
        for (const QRect& other : boxes)
            if (meet(other, box)) return false;
        boxes.push_back(box);
    }
    for (const auto& [at, text] : texts) p.drawText(at, text);
    boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
    return true;
}

// No pixel is added here, so boxes standing edge to edge do not meet, unlike in fits().
bool anyBoxesMeet(const std::vector<QRect>& boxes) {
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].intersects(boxes[j])) return true;
    return false;
}

}  // namespace qv::ui
