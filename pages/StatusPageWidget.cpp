#include "pages/StatusPageWidget.h"

#include <QPainter>

namespace qv {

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

void StatusPageWidget::refresh() {
    if (!page_->takeRepaint()) return;
    repaint();
}

void StatusPageWidget::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.setFont(font_);
    p.setPen(Qt::black);
    const QFontMetrics metrics(font_);
    for (const StatusTextPlace& place : page_->layout()) {
        const QString text = QString::fromStdString(page_->text(place.text));
        if (text.isEmpty()) continue;
        // An opaque white cell behind each text, as wide as the text.
        const QRect cell(place.x, place.y, metrics.horizontalAdvance(text), metrics.height());
        p.fillRect(cell, Qt::white);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, text);
    }
}

}  // namespace qv
