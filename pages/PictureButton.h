#pragma once
// The picture buttons of the Disk page: a button drawn from four pictures of its bitmap name,
// one per state (up, down, with the focus, disabled), for example "PLAYUP", "PLAYDOWN",
// "PLAYFOCUS" and "PLAYDISABLED". The pictures are our own, drawn in code: PLAY, PAUSE,
// STOP, REWIND, FASTFORWARD, RECORD and NEWFILE.

#include <QAbstractButton>
#include <QPixmap>
#include <string>
#include <string_view>

namespace qv {

class PictureButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 34;
    static constexpr int kHeight = 28;

    // bitmap: the bitmap name without its state ("PLAY").
    explicit PictureButton(std::string bitmap, QWidget* parent = nullptr);

    const std::string& bitmap() const { return bitmap_; }
    // The picture of a resource name: the bitmap name followed by UP, DOWN, FOCUS or DISABLED.
    // A name without a known state or bitmap gives a null picture.
    static QPixmap picture(std::string_view resource);
    // The resource the button shows now.
    std::string shownResource() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string bitmap_;
};

}  // namespace qv
