/*
 * Joins the target views to Qt and to the workflow. The panel is both the widget that receives
 * events and the source from which the views read targets, zoom and settings, so before attach it
 * lays nothing out and drops mouse input. Mouse positions are shifted into client coordinates and
 * the painter is shifted the other way, which lets the view code work in one coordinate system.
 * Picture changes pass through afterChange, which reports the height tool's state and asks for a
 * repaint.
 */
#include "targets/views/TargetViewsPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "targets/ui/GlimmarkCommands.h"
#include "targets/workflow/TargetWorkflow.h"

namespace qv::glimmark {

namespace {

// The client area is the panel's parent (the window's central widget) when it has one.
QWidget* clientOf(QWidget* panel) {
    return panel->parentWidget() ? panel->parentWidget() : panel;
}

}  // namespace

std::unique_ptr<TargetViewPanel> makeTargetViewsPanel(QWidget* parent) {
    return std::make_unique<TargetViewsPanel>(parent);
}

// The panel hands itself over as the source while still under construction. That works because the
// constructors of the views only keep the reference and do not call it.
TargetViewsPanel::TargetViewsPanel(QWidget* parent) : TargetViewPanel(parent), ui_(*this) {
    // Without tracking, moves would arrive only with a button down and the cross cursor would not
    // follow the mouse. The opaque attribute stops Qt clearing the background, so paintEvent has
    // to fill the whole panel.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ui_.views.onFirstMainView = [this] { emit firstMainViewCreated(); };
}

TargetViewsPanel::~TargetViewsPanel() {
    if (filtered_) filtered_->removeEventFilter(this);
}

void TargetViewsPanel::attach(TargetWorkflow& workflow) {
    workflow_ = &workflow;
    // The active tool's mark is drawn under its picture button, on the client area.
    if (QWidget* client = parentWidget(); client && client != filtered_) {
        if (filtered_) filtered_->removeEventFilter(this);
        filtered_ = client;
        client->installEventFilter(this);
    }
    // Forced, because the client size may be unchanged while the workflow is new and has yet to be
    // told the recent count.
    relayout(true);
}

void TargetViewsPanel::relayout(bool force) {
    if (!workflow_) return;
    const QWidget* client = clientOf(this);
    // Everything under the panel is the control row the views leave room for.
    const int controlRow = client == this ? 0 : client->height() - (y() + height());
    ui_.setFaceColour(palette().color(QPalette::Button));
    if (ui_.views.layoutViews(client->width(), client->height(), controlRow, force)) afterChange();
}

void TargetViewsPanel::resizeEvent(QResizeEvent*) { relayout(false); }

// The panel's y enters the control row, so a move can change the layout with the client size
// unchanged; the size test has to be bypassed.
void TargetViewsPanel::moveEvent(QMoveEvent*) { relayout(true); }

void TargetViewsPanel::refreshTargetView() {
    ui_.views.refreshTargetView();
    // The recent list changes with the shown target; its views follow it even when the
    // shown one is not drawn (none, incomplete, or without its target point).
    if (!ui_.views.mainDrawn()) ui_.views.drawRecentViews();
    afterChange();
}

void TargetViewsPanel::buildMainView() {
    ui_.views.buildMainView();
    afterChange();
}

void TargetViewsPanel::clearViews() {
    ui_.views.clearViews();
    afterChange();
}

void TargetViewsPanel::paletteArrived(const target& incoming) { ui_.views.paletteArrived(incoming); }

void TargetViewsPanel::selectTool(int tool) {
    ui_.views.measurer.selectTool(tool);
    update();
    // The underline of the active tool is painted on the client, so updating the panel alone would
    // leave it under the old button.
    if (filtered_) filtered_->update();
}

bool TargetViewsPanel::timerTick() {
    if (!ui_.timerTick()) return false;
    update();
    return true;
}

void TargetViewsPanel::afterChange() {
    // The signal goes out only on a change. The remembered value starts as true, like the one in
    // the views.
    if (ui_.views.heightToolEnabled() != heightEnabled_) {
        heightEnabled_ = ui_.views.heightToolEnabled();
        emit heightToolEnabled(heightEnabled_);
    }
    update();
}

void TargetViewsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // With the panel at (0, 60), client point (10, 70) lands on panel point (10, 10).
    p.translate(-pos());
    ui_.paint(p);
}

bool TargetViewsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filtered_ && event->type() == QEvent::Paint) {
        // Relies on the tool commands being numbered in the order of MeasureTool, starting at
        // CmdToolLength.
        const int id = CmdToolLength + ui_.views.measurer.measureTool;
        for (QToolButton* b : filtered_->findChildren<QToolButton*>()) {
            if (b->property("commandId").toInt() == id && b->isVisible()) {
                QPainter p(filtered_);
                TargetViewsUi::paintToolUnderline(p, b->geometry());
            }
        }
    }
    // False passes the event on, so the client's own painting still takes place.
    return false;
}

bool TargetViewsPanel::chooseRecent(QPoint c) {
    const ViewLayout& l = ui_.views.layout();
    // A click on the main view is not a choice while a target is shown there. With none shown, the
    // recent views are still tested.
    if (l.mainView.contains(c.x(), c.y()) && shownTarget()) return false;
    for (int i = 0; i < l.recentCount; ++i) {
        if (l.recentViews[static_cast<size_t>(i)].contains(c.x(), c.y()) && recentTarget(i)) {
            workflow_->chooseRecent(i);
            emit shownTargetChanged();
            return true;
        }
    }
    return false;
}

void TargetViewsPanel::forward(QMouseEvent* event) {
    if (!workflow_) return;
    const QPoint c = toClient(event->position().toPoint());
    // A copy of the event that differs only in its local position, now in client coordinates.
    QMouseEvent client(event->type(), QPointF(c), event->globalPosition(), event->button(), event->buttons(),
                       event->modifiers());
    // The handler's result does not tell an edit from any other event, so the record's values are
    // kept and compared afterwards.
    const target* before = shownTarget();
    const int32_t centre = before ? before->record.centrePing : 0;
    const uint8_t confirmed = before ? before->record.bottomConfirmed : 0;
    const double altitude = before ? before->record.confirmedAltitude : 0;
    ui_.mouseEvent(*this, client);
    // A moved target point or a confirmed bottom changes what the window's controls show.
    if (before && (before->record.centrePing != centre || before->record.bottomConfirmed != confirmed ||
                   before->record.confirmedAltitude != altitude)) {
        afterChange();
        emit shownTargetChanged();
    }
}

void TargetViewsPanel::mousePressEvent(QMouseEvent* e) { forward(e); }

void TargetViewsPanel::mouseReleaseEvent(QMouseEvent* e) {
    forward(e);
    // chooseRecent uses the workflow unchecked, hence the test here. The views have already
    // handled the release by then.
    if (e->button() == Qt::LeftButton && workflow_) chooseRecent(toClient(e->position().toPoint()));
}

void TargetViewsPanel::mouseDoubleClickEvent(QMouseEvent* e) { forward(e); }

void TargetViewsPanel::mouseMoveEvent(QMouseEvent* e) { forward(e); }

target* TargetViewsPanel::shownTarget() { return workflow_ ? workflow_->shownTarget() : nullptr; }

const target* TargetViewsPanel::recentTarget(int slot) const {
    // The views may have more slots than the workflow has recent targets; null leaves such a slot
    // showing its background.
    return workflow_ && slot < workflow_->recentCount() ? workflow_->recentTarget(slot) : nullptr;
}

double TargetViewsPanel::viewPixelSize() const { return workflow_ ? workflow_->viewPixelSize() : 0.1; }

GeometrySettings TargetViewsPanel::geometrySettings() const {
    if (!workflow_) return {};
    return {workflow_->settings().headingSource, workflow_->settings().hullMount};
}

void TargetViewsPanel::setRecentCount(int count) {
    if (workflow_) workflow_->setRecentCount(count);
}

}  // namespace qv::glimmark
