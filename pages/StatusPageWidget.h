#pragma once
// The "Status" tab's window: it draws the status page's texts itself (black on white cells at
// the layout's pixel positions, in the page's font) and repaints on the display tick only
// when a shown ping changed them. User-interface thread only.

#include <QFont>
#include <QWidget>
#include <memory>

#include "display/window/ControlPage.h"
#include "pages/proppageStatusAlt.h"

namespace qv {

class StatusPageWidget final : public QWidget, public ControlPage {
public:
    StatusPageWidget(const ControlPageArgs& args, std::unique_ptr<proppageStatusAlt> page, QWidget* parent = nullptr);
    ~StatusPageWidget() override;

    proppageStatusAlt& page() const { return *page_; }
    // How many times the page painted itself (the tick's repaints).
    int paints() const { return paints_; }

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
