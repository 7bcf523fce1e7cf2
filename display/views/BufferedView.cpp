/*
 * Separates drawing from showing: subclasses draw into image_ and set dirty_, blit() turns that
 * into a repaint request, and paintEvent copies the image to the widget.
 */
#include "display/views/BufferedView.h"

#include <QPainter>

#include "display/views/OutOfMemory.h"

namespace qv {

BufferedView::BufferedView(QWidget* parent, QRgb emptyColour) : QWidget(parent), emptyColour_(emptyColour) {
    // Qt no longer clears the background, so paintEvent has to cover the widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

BufferedView::~BufferedView() {
    if (leaveSlot_) leaveSlot_();
}

void BufferedView::showTrace(const DisplayMessage& trace, DisplayState& state) {
    applySettings(state);
    drawTrace(trace, state);
}

void BufferedView::blit(bool force) {
    if (!force && !dirty_) return;
    // update() only queues a paint event, so anything drawn later sets the flag again for the next
    // tick.
    dirty_ = false;
    update();
}

void BufferedView::remakeImage(int exitCode) {
    const QSize size = this->size();
    image_ = QImage(size, QImage::Format_RGB32);
    // An empty size also gives a null image, which is not an allocation failure.
    if (!size.isEmpty() && image_.isNull()) {
        if (exitCode != 0) exitOutOfMemory(exitCode);
        return;
    }
    if (!image_.isNull()) image_.fill(emptyColour_);
}

void BufferedView::useLabelFont(QPainter& p) {
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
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
