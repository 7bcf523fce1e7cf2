/*
 * Draws a status bar of panes with their own colours, fonts and borders, and reports clicks on
 * them. setIndicators creates the panes and attachPaneLooks then gives them their looks; the two
 * lists are matched by index, and a pane without a look is not painted. layoutPanes sets the
 * rectangles that painting, text fitting and hit testing share, so it runs after the panes or the
 * bar's size change. Painting goes through a buffer that is copied to the screen in one step.
 */
#include "mainframe/CColorStatusBar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegularExpression>

namespace qv {

namespace {

constexpr int kPaneGap = 2;       // between panes
constexpr int kPanePadding = 8;   // around an indicator's text
constexpr int kGripWidth = 16;    // kept free at the right for the size grip
constexpr int kTopMargin = 2;
constexpr int kLeastLinePixels = 9;  // the smallest font a long status line is drawn in

// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xFF8000 gives 255, 128, 0.
QColor colourOf(Rgb c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

Rgb rgbOf(const QColor& c) {
    return colourRgb(c.red(), c.green(), c.blue());
}

}  // namespace

CColorStatusBar::CColorStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusBar"));
    barFont_ = fontOf(PaneFont{});
    // Qt no longer erases the background before painting, so paintEvent must cover the whole
    // widget; its filled buffer does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CColorStatusBar::~CColorStatusBar() = default;

QFont CColorStatusBar::fontOf(const std::optional<PaneFont>& spec) const {
    // Without a font of its own a pane uses the bar's. The constructor passes a spec because
    // barFont_ is not set yet at that point.
    if (!spec) return barFont_;
    QFont font(QString::fromStdString(spec->face));
    font.setStyleHint(QFont::SansSerif);
    // The sign of the height is dropped, as Qt needs a positive pixel size: -12 and 12 both give
    // 12.
    font.setPixelSize(spec->height < 0 ? -spec->height : spec->height);
    font.setWeight(static_cast<QFont::Weight>(spec->weight));
    return font;
}

void CColorStatusBar::applyFont() {
    setFont(barFont_);
}

bool CColorStatusBar::setIndicators(std::span<const StatusIndicator> indicators) {
    // An empty list is refused before anything is cleared, so the existing panes stay.
    if (indicators.empty()) return false;
    panes_.clear();
    const QFontMetrics metrics(barFont_);
    for (const StatusIndicator& i : indicators) {
        const QString text = QString::fromLatin1(i.text.data(), static_cast<qsizetype>(i.text.size()));
        // The message pane has no border and takes the rest of the bar.
        const uint32_t style = i.id == 0 ? (kPaneNoBorders | kPaneStretch) : kPaneSunken;
        // The width is measured here once, in the bar's font; a later setPaneText does not change
        // it. The rectangle stays empty until layoutPanes runs.
        panes_.push_back({i.id, text, style, metrics.horizontalAdvance(text) + kPanePadding, {}});
    }
    layoutPanes();
    return true;
}

void CColorStatusBar::attachPaneLooks() {
    const QPalette p = palette();
    // Starts after the looks already present, so a repeated call keeps them and adds the missing
    // ones: with 3 looks and 5 panes it adds two.
    for (size_t i = infos_.size(); i < panes_.size(); ++i) {
        infos_.push_back(std::make_unique<CStatusPaneInfo>(rgbOf(p.color(QPalette::Window)),
                                                           rgbOf(p.color(QPalette::WindowText)), PaneFont{}, false,
                                                           true));
    }
}

int CColorStatusBar::paneId(int index) const {
    return index >= 0 && index < paneCount() ? panes_[static_cast<size_t>(index)].id : -1;
}

CStatusPaneInfo* CColorStatusBar::getPaneInfo(int index) const {
    if (index < 0 || index >= static_cast<int>(infos_.size())) return nullptr;
    return infos_[static_cast<size_t>(index)].get();
}

void CColorStatusBar::setPaneText(int index, const QString& text, bool updateNow) {
    if (index < 0 || index >= paneCount()) return;
    panes_[static_cast<size_t>(index)].text = text;
    // Without updateNow the new text appears at whatever repaint comes next, so several panes can
    // be changed before one update.
    if (updateNow) update();
}

QString CColorStatusBar::paneText(int index) const {
    return index >= 0 && index < paneCount() ? panes_[static_cast<size_t>(index)].text : QString();
}

void CColorStatusBar::setPaneStyle(int index, uint32_t style) {
    if (index < 0 || index >= paneCount()) return;
    panes_[static_cast<size_t>(index)].style = style;
    update();
}

uint32_t CColorStatusBar::paneStyle(int index) const {
    return index >= 0 && index < paneCount() ? panes_[static_cast<size_t>(index)].style : 0;
}

// Makes a line fit in steps, stopping at the first that suffices: as it is, long gaps cut to two
// spaces, gaps cut to one space, smaller fonts, and at last an ellipsis. Five spaces between two
// words thus become two, then one, before the font shrinks.
CColorStatusBar::Shown CColorStatusBar::fitLine(const QString& line, const QFont& font, int width) {
    auto fits = [width](const QString& text, const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) <= width; };
    if (fits(line, font)) return {line, font};
    static const QRegularExpression kLongRuns(QStringLiteral(" {3,}"));
    static const QRegularExpression kRuns(QStringLiteral(" {2,}"));
    QString closed = line;
    closed.replace(kLongRuns, QStringLiteral("  "));
    if (fits(closed, font)) return {closed, font};
    closed.replace(kRuns, QStringLiteral(" "));
    QFont smaller = font;
    // pixelSize is -1 for a font set in points; the font's height then serves as the starting
    // size.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    // The first round tries the original size again, since the text has just become shorter.
    for (int size = pixels; size >= kLeastLinePixels; --size) {
        smaller.setPixelSize(size);
        if (fits(closed, smaller)) return {closed, smaller};
    }
    // smaller now holds the last size tried, or the untouched font if that was already below the
    // least size.
    return {QFontMetrics(smaller).elidedText(closed, Qt::ElideRight, width), smaller};
}

CColorStatusBar::Shown CColorStatusBar::shown(int index) const {
    if (index < 0 || index >= paneCount()) return {};
    const Pane& pane = panes_[static_cast<size_t>(index)];
    // A pane may not have a look yet; its text is then shown in the bar's font.
    const CStatusPaneInfo* info = index < static_cast<int>(infos_.size()) ? infos_[static_cast<size_t>(index)].get() : nullptr;
    const QFont font = info && info->font ? fontOf(info->font) : barFont_;
    if (!(pane.style & kPaneStretch)) return {pane.text, font};
    // The 2 pixels are the one on each side that drawPane leaves to the border, so the text is
    // fitted to the width it is drawn in.
    return fitLine(pane.text, font, std::max(0, pane.rect.width() - 2));
}

QRect CColorStatusBar::paneRect(int index) const {
    return index >= 0 && index < paneCount() ? panes_[static_cast<size_t>(index)].rect : QRect();
}

Rgb CColorStatusBar::faceColour() const {
    return rgbOf(palette().color(QPalette::Button));
}

Rgb CColorStatusBar::textColour() const {
    return rgbOf(palette().color(QPalette::ButtonText));
}

QSize CColorStatusBar::sizeHint() const {
    return {200, QFontMetrics(barFont_).height() + 8};
}

void CColorStatusBar::layoutPanes() {
    const int h = height();
    int fixed = 0;
    for (const Pane& p : panes_)
        if (!(p.style & kPaneStretch)) fixed += p.width + kPaneGap;
    // With a bar 400 wide and two fixed panes of 50, fixed is 104 and the stretch pane gets 400 -
    // 16 - 2 - 104 = 278. The last pane then ends at 384, just before the grip. A bar too narrow
    // gives 0, not a negative width.
    const int stretch = std::max(0, width() - kGripWidth - kPaneGap - fixed);
    int x = kPaneGap;
    for (Pane& p : panes_) {
        const int w = (p.style & kPaneStretch) ? stretch : p.width;
        p.rect = QRect(x, kTopMargin, w, std::max(0, h - kTopMargin - 1));
        x += w + kPaneGap;
    }
}

void CColorStatusBar::resizeEvent(QResizeEvent*) {
    layoutPanes();
}

int CColorStatusBar::paneAt(QPoint point) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].rect.contains(point)) return static_cast<int>(i);
    // A point in a gap, in the margin or on the grip belongs to no pane.
    return -1;
}

void CColorStatusBar::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes here too.
    if (paneClicked_ && event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void CColorStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Clicks count on release, and the pane under the release point is reported, even if the press
    // was on another one.
    if (event->button() != Qt::LeftButton || !paneClicked_) return;
    const int pane = paneAt(event->position().toPoint());
    // The callback receives the pane's id, not its index.
    if (pane >= 0) paneClicked_(panes_[static_cast<size_t>(pane)].id);
}

// Needs a look at this index, which is read unchecked; the loop in paintEvent stops at the shorter
// list to ensure that.
void CColorStatusBar::drawPane(int index, QPainter& target) const {
    const Pane& pane = panes_[static_cast<size_t>(index)];
    const CStatusPaneInfo& info = *infos_[static_cast<size_t>(index)];
    const QRect r = pane.rect.adjusted(1, 1, -1, -1);
    if (r.width() <= 0 || r.height() <= 0) return;
    // The pane has an image of its own, so text longer than a fixed pane is cut at its edge and
    // cannot run into the next one.
    QImage image(r.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled even when the look has no background
    // fill.
    image.fill(palette().color(QPalette::Button));
    if (info.fill) image.fill(colourOf(info.background));
    QPainter p(&image);
    const Shown text = shown(index);
    p.setFont(text.font);
    if (!info.transparent) {
        // Opaque text shows the context's default white behind the glyphs.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
    }
    // The disabled style overrides the look's own text colour.
    p.setPen((pane.style & kPaneDisabled) ? colourOf(kDisabledPaneText) : colourOf(info.textColour));
    p.drawText(QRect(QPoint(0, 0), r.size()), Qt::AlignLeft | Qt::AlignTop, text.text);
    p.end();
    target.drawImage(r.topLeft(), image);
}

void CColorStatusBar::paintEvent(QPaintEvent*) {
    ++paints_;
    // The buffer is made again just when the size has changed; otherwise the old one is painted
    // over.
    if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
    const QPalette pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Light);
    buffer_.fill(face);
    QPainter p(&buffer_);
    for (int i = 0; i < paneCount() && i < static_cast<int>(infos_.size()); ++i) {
        QRect r = panes_[static_cast<size_t>(i)].rect;
        // The lower border lies one pixel below the pane's rectangle. In a bar 24 high the
        // rectangle covers rows 2 to 22, and the line goes on row 23, the last.
        r.setBottom(r.bottom() + 1);
        const uint32_t style = panes_[static_cast<size_t>(i)].style;
        // A bordered pane is dark at the top and left and white opposite, which looks sunken. The
        // pop-out look reverses this and needs the no-borders flag set as well.
        if (!(style & kPaneNoBorders)) {
            p.setPen(shadow);
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.drawLine(r.topLeft(), r.topRight());
            p.setPen(Qt::white);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.bottomRight(), r.topRight());
        } else if (style & kPanePopOut) {
            p.setPen(highlight);
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.drawLine(r.topLeft(), r.topRight());
            p.setPen(shadow);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.bottomRight(), r.topRight());
        }
        // Comes after the border lines and stays inside them, as drawPane leaves out the outer
        // pixel.
        drawPane(i, p);
    }
    const QWidget* frame = window();
    // A maximised window cannot be resized by its corner, so no grip is drawn.
    if (!frame || !frame->isMaximized()) {
        const int right = width();
        const int bottom = height();
        p.setPen(highlight);
        // Diagonals repeat every 4 pixels: a light one at 15, dark ones at 14 and 13, and 12 left
        // free. The farthest, 15, stays within the 16 pixels layoutPanes keeps clear.
        for (int k : {15, 11, 7, 3}) p.drawLine(right - k, bottom, right, bottom - k);
        p.setPen(shadow);
        for (int k : {14, 10, 6, 2, 13, 9, 5, 1}) p.drawLine(right - k, bottom, right, bottom - k);
    }
    // Painting on the buffer must end before the buffer is itself drawn to the widget.
    p.end();
    QPainter screen(this);
    screen.drawImage(0, 0, buffer_);
}

}  // namespace qv
