/*
 * Sets up a fixed, compact icon toolbar and paints its background itself: setBands stores the band
 * table and the review-mode query, and each paint asks for the bands afresh, so a changed mode
 * shows at the next repaint.
 */
#include "mainframe/CToolBarNew.h"

#include <QLayout>
#include <QPainter>

#include "mainframe/ToolbarTable.h"

namespace qv {

CToolBarNew::CToolBarNew(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 15));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContentsMargins(0, 0, 0, 0);
    if (layout()) {
        layout()->setSpacing(0);
        layout()->setContentsMargins(0, 2, 0, 2);
    }
}

void CToolBarNew::setBands(ToolbarBands bands, std::function<bool()> reviewMode) {
    bands_ = bands;
    reviewMode_ = std::move(reviewMode);
    update();
}

void CToolBarNew::paintEvent(QPaintEvent*) {
    // The whole background is ours: the face, then each band over the earlier ones.
    if (bands_ == ToolbarBands::None) return;
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    const bool review = reviewMode_ && reviewMode_();
    for (const ToolbarBand& band : toolbarBands(bands_, bandLayout, bandVariant, review)) {
        QColor c = face;
        // A band without a colour is painted in the face colour, hiding earlier bands beneath it.
        // Colours are packed as red, green, blue: 0xFF8000 gives 255, 128, 0.
        if (band.colour) c = QColor((*band.colour >> 16) & 0xFF, (*band.colour >> 8) & 0xFF, *band.colour & 0xFF);
        p.fillRect(QRect(band.from, 0, band.to - band.from, height()), c);
    }
}

}  // namespace qv
