#pragma once
// The "Status" tab's window: it draws the status page's texts itself (black on white cells in
// the layout's order, in the page's font) and repaints on the display tick only when a shown
// ping changed them. User-interface thread only.

#include <QFont>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

#include "display/window/ControlPage.h"
#include "pages/proppageStatusAlt.h"

namespace qv {

class StatusPageWidget final : public QWidget, public ControlPage {
public:
    // One text where it is drawn.
    struct PlacedText {
        int text;
        QRect box;
    };
    // The texts' boxes: the layout's rows and columns, each column moved right where the widest
    // text of the column before it (label or value) would reach into it, and the headings with
    // the columns under them; the font is the page's, made smaller only while that is wider
    // than `width`. Empty texts take no box. `font` is set to the font used.
    static std::vector<PlacedText> arrange(const proppageStatusAlt::Texts& texts,
                                           const std::vector<StatusTextPlace>& layout, QFont& font, int width);

    StatusPageWidget(const ControlPageArgs& args, std::unique_ptr<proppageStatusAlt> page, QWidget* parent = nullptr);
    ~StatusPageWidget() override;

    proppageStatusAlt& page() const { return *page_; }
    // How many times the page painted itself (the tick's repaints).
    int paints() const { return paints_; }
    // The boxes of the texts shown now, at the window's width.
    std::vector<PlacedText> placedTexts() const;

    // ControlPage.
    bool isShown() const override { return isVisible(); }
    // Repaints at once when a ping changed the texts since the last tick.
    void refresh() override;
    void loadSettings() override { page_->loadSettings(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<proppageStatusAlt> page_;
    QFont font_;
    int paints_ = 0;
};

}  // namespace qv
