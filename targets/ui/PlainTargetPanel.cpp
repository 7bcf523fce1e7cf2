/*
 * Scales a target's pings into an image and keeps the main one between paints. Attaching or
 * resizing works out how many recent pictures fit, tells the workflow and rebuilds that image;
 * painting copies it and renders the recent pictures anew. The workflow is borrowed, not owned,
 * and is null until attach, so the methods that use it test it first. A click on a recent picture
 * goes to the workflow and is then signalled to the window.
 */
#include "targets/ui/PlainTargetPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "targets/workflow/TargetWorkflow.h"

namespace qv::glimmark {

namespace {
constexpr int kRecentLeft = 5;
constexpr int kRecentWidth = 120;
constexpr int kRecentHeight = 80;
constexpr int kRecentPitch = 100;
constexpr int kViewTop = 10;
constexpr QColor kBackground(192, 192, 192);
}  // namespace

PlainTargetPanel::PlainTargetPanel(QWidget* parent) : TargetViewPanel(parent) {
    setMinimumSize(200, 80);
    setAutoFillBackground(false);
}

void PlainTargetPanel::attach(TargetWorkflow& workflow) {
    workflow_ = &workflow;
    layoutViews();
}

QRect PlainTargetPanel::recentViewRect(int slot) const {
    return QRect(kRecentLeft, kViewTop + kRecentPitch * slot, kRecentWidth, kRecentHeight);
}

QRect PlainTargetPanel::mainViewRect() const {
    // With recent pictures the main view starts at 5 + 120 + 10 = 135, otherwise at 5. The size is
    // held to at least 1 so that a tiny panel still gives a valid rectangle.
    const int left = workflow_ && workflow_->recentCount() > 0 ? kRecentLeft + kRecentWidth + 10 : kRecentLeft;
    return QRect(left, kViewTop, std::max(width() - left - 5, 1), std::max(height() - kViewTop - 5, 1));
}

void PlainTargetPanel::layoutViews() {
    if (!workflow_) return;
    // Each row needs its full pitch: a height of 330 gives (330 - 10) / 100 = 3 rows, before the
    // limit of kRecentSlots.
    const int rows = std::clamp((height() - kViewTop) / kRecentPitch, 0, TargetWorkflow::kRecentSlots);
    // The count has to be set before the refresh, because mainViewRect reads it to place and size
    // the main image.
    workflow_->setRecentCount(width() >= 500 ? rows : 0);
    refreshTargetView();
}

void PlainTargetPanel::resizeEvent(QResizeEvent*) { layoutViews(); }

QImage PlainTargetPanel::picture(const target& t, QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(4, 12, 100));  // beyond the samples
    const int pings = std::clamp(t.record.pingCount, 0, kMaxTargetPings);
    if (pings == 0 || size.isEmpty()) return image;
    // Rows map to slots by integer scaling: with 4 pings on 8 rows, row 0 takes slot 3 and row 7
    // takes 3 - 28 / 8 = 0. A missing or empty ping leaves its row in the fill colour.
    for (int y = 0; y < size.height(); ++y) {
        // Newest ping at the top.
        const int slot = pings - 1 - static_cast<int>(static_cast<int64_t>(y) * pings / size.height());
        const PingRecord* p = t.ping(slot);
        if (!p || p->samples.empty()) continue;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const size_t n = p->samples.size();
        for (int x = 0; x < size.width(); ++x) {
            // Since x is below the width, s stays below n: 1000 samples on 500 pixels give sample
            // 998 for x = 499.
            const size_t s = static_cast<size_t>(x) * n / static_cast<size_t>(size.width());
            // Only the low byte is kept, so the palette index stays within 0 to 255.
            const int v = p->samples[s] & 0xFF;
            line[x] = qRgb(t.record.red(v), t.record.green(v), t.record.blue(v));
        }
    }
    return image;
}

void PlainTargetPanel::refreshTargetView() {
    buildMainView();
}

void PlainTargetPanel::buildMainView() {
    const target* shown = workflow_ ? workflow_->shownTarget() : nullptr;
    // Incomplete captures are listed and saved, but not drawn.
    const bool drawn = shown && (shown->record.state == StateReceivedComplete || shown->record.state == 4 ||
                                 shown->record.state == StateStoredComplete || shown->record.state == StateSaved);
    // A null image makes paintEvent leave the main view in the plain button colour.
    mainImage_ = drawn ? picture(*shown, mainViewRect().size()) : QImage();
    update();
}

void PlainTargetPanel::clearViews() {
    mainImage_ = QImage();
    update();
}

// Nothing to keep here: picture() reads the colours from the target's record each time it builds.
void PlainTargetPanel::paletteArrived(const target&) {}

void PlainTargetPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QRect main = mainViewRect();
    p.fillRect(main, palette().color(QPalette::Button));
    if (!mainImage_.isNull()) p.drawImage(main.topLeft(), mainImage_);
    if (!workflow_) return;
    for (int i = 0; i < workflow_->recentCount(); ++i) {
        const QRect r = recentViewRect(i);
        p.fillRect(r, palette().color(QPalette::Button));
        if (const target* t = workflow_->recentTarget(i)) p.drawImage(r.topLeft(), picture(*t, r.size()));
    }
}

void PlainTargetPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !workflow_) return;
    const QPoint at = event->position().toPoint();
    if (mainViewRect().contains(at) && workflow_->shownTarget()) return;
    for (int i = 0; i < workflow_->recentCount(); ++i) {
        if (recentViewRect(i).contains(at) && workflow_->recentTarget(i)) {
            // The choice is made before the signal, so that a listener asking for the shown target
            // gets the new one.
            workflow_->chooseRecent(i);
            emit shownTargetChanged();
            return;
        }
    }
}

}  // namespace qv::glimmark
