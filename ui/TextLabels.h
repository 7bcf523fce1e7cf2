#pragma once
// Texts drawn into a view's picture (scale values, legends): each label's ink box is kept, and
// a label whose box would meet one already drawn is left out, so that on a small view two
// labels never print over each other. The boxes stay readable for the view's tests.
// User-interface thread only.

#include <QPoint>
#include <QRect>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class QPainter;

namespace qv::ui {

class TextLabels {
public:
    // Forgets the boxes: the picture is drawn anew.
    void clear() { boxes_.clear(); }
    // The box the text covers with its base line starting at (x, baseline) in the painter's font.
    static QRect boxOf(const QPainter& p, int x, int baseline, const QString& text);
    // Whether a box meets no label drawn so far (one pixel apart at least).
    bool fits(const QRect& box) const;
    // Draws the text unless its box meets a drawn label; returns whether it was drawn.
    bool draw(QPainter& p, int x, int baseline, const QString& text);
    // Draws texts that belong together (the two values of one scale step) all or none.
    bool drawAll(QPainter& p, std::initializer_list<std::pair<QPoint, QString>> texts);
    // Keeps a box drawn by other means.
    void add(const QRect& box) { boxes_.push_back(box); }
    const std::vector<QRect>& boxes() const { return boxes_; }

private:
    std::vector<QRect> boxes_;
};

// Whether any two of the boxes meet.
bool anyBoxesMeet(const std::vector<QRect>& boxes);

}  // namespace qv::ui
