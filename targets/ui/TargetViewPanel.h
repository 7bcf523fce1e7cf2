#pragma once
// The place of the target views in the main window: a widget that draws the shown target,
// the bottom strip and the recent targets, and acts on clicks in them. The window makes it
// through a factory, so the full views plug in where the plain panel stands today.

#include <QWidget>
#include <functional>
#include <memory>

#include "targets/workflow/TargetViewHost.h"

namespace qv::glimmark {

class TargetWorkflow;

class TargetViewPanel : public QWidget, public TargetViewHost {
    Q_OBJECT
public:
    explicit TargetViewPanel(QWidget* parent) : QWidget(parent) {}
    ~TargetViewPanel() override = default;

    // Called once the window has made the workflow the panel shows.
    virtual void attach(TargetWorkflow& workflow) = 0;

    // The window comes forward (a target arrived).
    void bringToFront() override;
    // The operator chose a measure tool (0 length, 1 width, 2 area, 3 height).
    virtual void selectTool(int tool) {}
    // The window's timer, after the dispatch: true when the views changed.
    virtual bool timerTick() { return false; }
    // Lays the views out again (force: even when the client area kept its size).
    virtual void relayout(bool force) {}

signals:
    // A click changed the shown target; the window updates its controls.
    void shownTargetChanged();
    // The Height tool applies to the shown target or not.
    void heightToolEnabled(bool enabled);
    // The main view's picture was made for the first time.
    void firstMainViewCreated();
};

using TargetViewPanelFactory = std::function<std::unique_ptr<TargetViewPanel>(QWidget* parent)>;

}  // namespace qv::glimmark
