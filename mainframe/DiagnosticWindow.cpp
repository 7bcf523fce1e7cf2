/*
 * Provides the common frame of the diagnostic windows: it copies watched values through optional
 * callbacks, draws text lines into an image and sizes the window to what was drawn. A panel paint
 * must run beginPanel, then the drawing calls, then fitToPanel, because the first clears the
 * drawn_ rectangle, the next grow it and the last reads it. paintEvent only copies the finished
 * image, so exposing the window does not rebuild any text.
 */
#include "mainframe/DiagnosticWindow.h"

#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace qv {

DiagnosticWindow::DiagnosticWindow(const COkarn2App& app, const GeneralSettings& general, DiagnosticSources sources,
                                   std::function<void()> onDone, QSize panelSize, QWidget* parent)
    : ChildWindow(parent),
      app_(app),
      general_(general),
      sources_(std::move(sources)),
      panel_(panelSize, QImage::Format_RGB32),
      onDone_(std::move(onDone)) {
    setWindowTitle(QStringLiteral("Diagnostic Information"));
    setFixedSize(panelSize);
    font_ = QFont(QStringLiteral("Segoe UI"));
    font_.setPixelSize(20);
    font_.setWeight(QFont::DemiBold);
    font_.setStyleHint(QFont::SansSerif);
    // Whole pixels in the alert colour, so the panel can be checked by its colours.
    font_.setStyleStrategy(QFont::NoAntialias);
    face_ = palette().color(QPalette::Button);
    panel_.fill(face_);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setObjectName(QStringLiteral("done"));
    done_->setProperty("controlId", kDoneControlId);
    done_->setDefault(true);
    done_->setGeometry(panelSize.width() - 90, 6, 80, 28);
    connect(done_, &QPushButton::clicked, this, &DiagnosticWindow::accept);
}

DiagnosticWindow::LinkWatch DiagnosticWindow::readLink() const {
    // Without its source a value reads as no replies, link down or ping result 1, which
    // linkDownHeadline words as a network error. These fallbacks differ from the initial -1, so a
    // first comparison still sees a change.
    LinkWatch w;
    w.replyCount = sources_.replyCount ? sources_.replyCount() : 0;
    w.linkWord = sources_.commandLinkWord ? sources_.commandLinkWord() : 0;
    w.pingResult = sources_.pingResult ? sources_.pingResult() : 1;
    return w;
}

SonarHealthFields DiagnosticWindow::readHealth() const {
    return sources_.healthBlock ? SonarHealthFields::decode(sources_.healthBlock()) : SonarHealthFields{};
}

void DiagnosticWindow::accept() {
    if (onDone_) onDone_();
    clearOverflowAlert();
    ChildWindow::accept();
}

void DiagnosticWindow::setVisible(bool visible) {
    // Has to precede the base call, and is skipped when the window is already showing.
    if (visible && !isVisible()) refresh();
    ChildWindow::setVisible(visible);
}

void DiagnosticWindow::fitToPanel(QPushButton* extra) {
    constexpr int kGap = 8;
    const QRect used = drawn_.isValid() ? drawn_ : QRect(0, 0, 1, 1);
    int buttons = done_->width();
    if (extra && !extra->isHidden()) buttons += kGap + extra->width();
    // right() is the last pixel inside the rectangle, hence the + 1: text ending at pixel 299 asks
    // for 308, "Done" alone for 80 + 16 = 96. The larger wins, up to the panel width.
    const int width = std::min(panel_.width(), std::max(used.right() + 1 + kGap, buttons + 2 * kGap));
    const int buttonsTop = used.bottom() + 1 + kGap;
    done_->move(width - kGap - done_->width(), buttonsTop);
    if (extra) extra->move(done_->x() - kGap - extra->width(), buttonsTop);
    const QSize fitted(width, buttonsTop + done_->height() + kGap);
    if (size() != fitted) setFixedSize(fitted);
}

void DiagnosticWindow::beginPanel(QPainter& painter) {
    ++paintCount_;
    drawn_ = QRect();
    panel_.fill(face_);
    painter.setFont(font_);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(face_);
}

void DiagnosticWindow::drawLine(QPainter& painter, const std::string& text, int x, int y, bool right, bool red) const {
    if (text.empty()) return;
    painter.setPen(red ? QColor(kAlertRed) : palette().color(QPalette::ButtonText));
    const QString shown = QString::fromStdString(text);
    const int width = painter.fontMetrics().horizontalAdvance(shown);
    const int height = painter.fontMetrics().height();
    // For a right-aligned line x is the right edge: 300 with a 120-pixel text starts at 180. Empty
    // lines have already returned, so they do not enlarge the window.
    const QRect box(right ? x - width : x, y, width, height);
    noteDrawn(box);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
}

void DiagnosticWindow::drawColumns(QPainter& painter, std::span<const std::string> lines, std::span<const Column> columns,
                                   const std::function<bool(int line)>& red) const {
    for (const Column& c : columns)
        for (int line = c.first; line <= c.last; ++line)
            drawLine(painter, lines[static_cast<size_t>(line)], c.x, rowY(c.firstRow + line - c.first), c.right,
                     red && red(line));
}

void DiagnosticWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), face_);
    painter.drawImage(0, 0, panel_);
}

}  // namespace qv
