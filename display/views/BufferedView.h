#pragma once
// A display view drawn into a QImage back buffer of its client size: the buffer is copied to
// the screen only by blit(), once per display tick and only when something was drawn since
// the last copy. Every view of the displays builds on it. User-interface thread only.

#include <QImage>
#include <QWidget>

#include "display/views/DisplayView.h"

namespace qv {

class BufferedView : public QWidget, public DisplayView {
public:
    static constexpr QRgb kBackground = 0xFFDFDFDF;  // RGB(223, 223, 223)

    // emptyColour fills the view while it has no buffer yet.
    explicit BufferedView(QWidget* parent = nullptr, QRgb emptyColour = kBackground);

    // Copies the back buffer to the screen when forced or changed since the last copy.
    void blit(bool force) override;
    bool isDirty() const { return dirty_; }
    const QImage& backBuffer() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

    QImage image_;
    bool dirty_ = false;

private:
    QRgb emptyColour_;
};

}  // namespace qv
