#pragma once
// The target views in the main window: the panel the window places between its picture
// buttons and its controls. The views are laid out in the window's client coordinates (the
// central widget's) by the layout rules, with the controls under the panel as the control
// row; the panel paints and takes the mouse over its part of them.

#include <QWidget>

#include "targets/ui/TargetViewPanel.h"
#include "targets/views/TargetViewsUi.h"

namespace qv::glimmark {

class TargetWorkflow;

class TargetViewsPanel final : public TargetViewPanel, private TargetViewSource {
    Q_OBJECT
public:
    explicit TargetViewsPanel(QWidget* parent);
    ~TargetViewsPanel() override;

    void attach(TargetWorkflow& workflow) override;
    void refreshTargetView() override;
    void buildMainView() override;
    void clearViews() override;
    void paletteArrived(const target& incoming) override;
    void selectTool(int tool) override;
    bool timerTick() override;

    TargetViews& views() { return ui_.views; }
    TargetViewsUi& viewsUi() { return ui_; }
    // Client (central widget) coordinates of a point of the panel, and back.
    QPoint toClient(QPoint local) const { return local + pos(); }
    QPoint toLocal(QPoint client) const { return client - pos(); }
    // Lays the views out for the client area as it is now (the window's resize).
    void relayout(bool force) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // TargetViewSource.
    target* shownTarget() override;
    const target* recentTarget(int slot) const override;
    double viewPixelSize() const override;
    GeometrySettings geometrySettings() const override;
    void setRecentCount(int count) override;

    void forward(QMouseEvent* event);
    void afterChange();
    bool chooseRecent(QPoint client);

    TargetWorkflow* workflow_ = nullptr;
    TargetViewsUi ui_;
    QWidget* filtered_ = nullptr;
    bool heightEnabled_ = true;
};

// The window's view panel factory for the target views.
std::unique_ptr<TargetViewPanel> makeTargetViewsPanel(QWidget* parent);

}  // namespace qv::glimmark
