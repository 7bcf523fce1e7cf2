#include "display/views/BufferedView.h"

#include <QPainter>

namespace qv {

BufferedView::BufferedView(QWidget* parent) : QWidget(parent) {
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
        p.fillRect(rect(), QColor(kBackground));
        return;
    }
    p.drawImage(0, 0, image_);
}

}  // namespace qv
