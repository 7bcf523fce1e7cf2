#include "display/views/BufferedView.h"

#include <QPainter>

namespace qv {

BufferedView::BufferedView(QWidget* parent, QRgb emptyColour) : QWidget(parent), emptyColour_(emptyColour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BufferedView::blit(bool force) {
    if (!force && !dirty_) return;
    dirty_ = false;
    update();
}

void BufferedView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull()) {
        p.fillRect(rect(), QColor::fromRgb(emptyColour_));
        return;
    }
    p.drawImage(0, 0, image_);
}

}  // namespace qv
