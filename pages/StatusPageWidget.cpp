#include "pages/StatusPageWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <iterator>
#include <map>

namespace qv {

namespace {

// Blank pixels between a column's widest text and the next column.
constexpr int kColumnGap = 8;
// The smallest size the page's font is taken down to on a narrow page.
constexpr int kSmallestPixelSize = 12;

// The headings ("Navigation", "Towfish Sensors") stand over the columns and move with them.
bool isHeading(int text) {
    return text >= 28;
}

std::vector<StatusPageWidget::PlacedText> arrangeIn(const proppageStatusAlt::Texts& texts,
                                                    const std::vector<StatusTextPlace>& layout, const QFont& font) {
    const QFontMetrics metrics(font);
    auto textOf = [&](int i) { return QString::fromStdString(texts[static_cast<size_t>(i)]); };
    // The columns: the layout's x positions of the rows under the headings, left to right,
    // each with the width of its widest text.
    std::map<int, int> widest;
    for (const StatusTextPlace& place : layout) {
        if (isHeading(place.text)) continue;
        int& w = widest[place.x];
        w = std::max(w, metrics.horizontalAdvance(textOf(place.text)));
    }
    std::map<int, int> shift;  // by the layout's x, how far right the column moves
    int reach = 0, moved = 0;
    for (const auto& [x, w] : widest) {
        moved = std::max(moved, reach - x);
        shift[x] = moved;
        if (w > 0) reach = x + moved + w + kColumnGap;
    }
    // A heading moves with the column it starts over (the nearest one at or left of it).
    auto shiftAt = [&](int x) {
        auto it = shift.upper_bound(x);
        return it == shift.begin() ? 0 : std::prev(it)->second;
    };
    std::vector<StatusPageWidget::PlacedText> placed;
    for (const StatusTextPlace& place : layout) {
        const QString text = textOf(place.text);
        if (text.isEmpty()) continue;
        placed.push_back({place.text, QRect(place.x + shiftAt(place.x), place.y, metrics.horizontalAdvance(text),
                                            metrics.height())});
    }
    return placed;
}

}  // namespace

std::vector<StatusPageWidget::PlacedText> StatusPageWidget::arrange(const proppageStatusAlt::Texts& texts,
                                                                    const std::vector<StatusTextPlace>& layout,
                                                                    QFont& font, int width) {
    for (;;) {
        std::vector<PlacedText> placed = arrangeIn(texts, layout, font);
        int right = 0;
        for (const PlacedText& t : placed) right = std::max(right, t.box.right() + 1);
        if (right <= width || font.pixelSize() <= kSmallestPixelSize) return placed;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

StatusPageWidget::StatusPageWidget(const ControlPageArgs& args, std::unique_ptr<proppageStatusAlt> page, QWidget* parent)
    : QWidget(parent), ControlPage(args), page_(std::move(page)), font_(QStringLiteral("Segoe UI")) {
    setObjectName(QStringLiteral("proppageStatusAlt"));
    font_.setPixelSize(20);
    font_.setWeight(QFont::DemiBold);
    font_.setStyleHint(QFont::SansSerif);
    // The strip's three rows of 20-pixel text.
    setMinimumHeight(84);
}

StatusPageWidget::~StatusPageWidget() = default;

std::vector<StatusPageWidget::PlacedText> StatusPageWidget::placedTexts() const {
    QFont font = font_;
    return arrange(page_->texts(), page_->layout(), font, width());
}

void StatusPageWidget::refresh() {
    if (!page_->takeRepaint()) return;
    repaint();
}

void StatusPageWidget::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    QFont font = font_;
    const std::vector<PlacedText> placed = arrange(page_->texts(), page_->layout(), font, width());
    p.setFont(font);
    p.setPen(Qt::black);
    for (const PlacedText& t : placed) {
        // An opaque white cell behind each text, as wide as the text.
        p.fillRect(t.box, Qt::white);
        p.drawText(t.box, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(page_->text(t.text)));
    }
}

}  // namespace qv
