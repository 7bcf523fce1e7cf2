#pragma once
// The window of a control-bar page: the page's controls as Qt widgets placed by its layout,
// one tab of the control bar. It moves the page's members to and from the controls (the
// page's PageExchange), hands each control's notification to the page's handler, shows the
// enabled and shown states, captions and list contents after every call into the page, and
// gives every control its tool tip. Each control widget carries its id (controlId property;
// control(id) finds it). User-interface thread only.

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/window/ControlPage.h"
#include "pages/ControlBarPage.h"
#include "pages/PageLayout.h"

namespace qv {

class ControlBarPageWidget final : public QWidget, public ControlPage, private PageExchange {
public:
    ControlBarPageWidget(std::unique_ptr<ControlBarPage> page, const PageLayout& layout, QWidget* parent = nullptr);
    ~ControlBarPageWidget() override;

    ControlBarPage& page() const { return *page_; }
    // The widget of a control of the page, null for an id it does not have.
    QWidget* control(int id) const;

    // ControlPage.
    bool isShown() const override { return isVisible(); }
    void refresh() override;
    void loadSettings() override;

protected:
    // The first activation fills the page's palette lists.
    void showEvent(QShowEvent* event) override;

private:
    void readControls() override;
    void writeControls() override;
    // Enabled and shown states, captions, list contents and selections.
    void showControlStates();
    QWidget* makeControl(int id, const PageControl& c);
    void afterHandler();

    std::unique_ptr<ControlBarPage> page_;
    std::map<int, QWidget*> controls_;
    std::map<int, std::vector<std::string>> listItems_;
};

}  // namespace qv
