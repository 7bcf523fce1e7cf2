#pragma once
// The frame of a control-bar page: one tab of the control bar holding the page's form (its
// ControlBarPage in a ui::FormWidget placed by its layout). It owns the page, runs the display
// window's refresh and reload through it and shows the controls' states after each.
// User-interface thread only.

#include <QWidget>
#include <memory>

#include "display/window/ControlPage.h"
#include "pages/ControlBarPage.h"
#include "ui/FormLayout.h"

class QBoxLayout;

namespace qv {
namespace ui {
class FormWidget;
}

// A page's form placed in its frame's column as the control bar fits it under the displays:
// close rows, thin margins, scrolling under the tab row where the room is short.
void placeUnderTheDisplays(QBoxLayout& column, ui::FormWidget& form);

class ControlBarPageWidget final : public QWidget, public ControlPage {
public:
    ControlBarPageWidget(std::unique_ptr<ControlBarPage> page, const ui::FormLayout& layout, QWidget* parent = nullptr);
    ~ControlBarPageWidget() override;

    ControlBarPage& page() const { return *page_; }
    // The widget of a control of the page, null for an id it does not have.
    QWidget* control(int id) const;

    // ControlPage.
    bool isShown() const override { return isVisible(); }
    void refresh() override;
    void loadSettings() override;
    void fillPulseList() override;
    void refreshWhileHidden() override;

private:
    std::unique_ptr<ControlBarPage> page_;
    ui::FormWidget* form_ = nullptr;
};

}  // namespace qv
