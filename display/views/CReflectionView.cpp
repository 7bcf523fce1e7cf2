/*
 * Plots one column per ping by shifting the existing pixels, and can redraw the whole strip from
 * stored entries. A trace passes through drawTrace to addPoint, which records it in history_ and
 * draws the new column; rebuild() redraws background, grid, scales and the stored reflections.
 * Both rely on layout_ describing the same size as image_, so a resize renews the layout and then
 * rebuilds.
 */
#include "display/views/CReflectionView.h"

#include <QPainter>
#include <cstring>

#include "display/views/CSBWaveFormView.h"

namespace qv {

namespace {

const QColor kScaleColour(0, 0, 0);
constexpr int kMarkLength = 5;

}  // namespace

CReflectionView::CReflectionView(ReflectionSlots* viewTable, SubBottomWaveformSlots* waveforms,
                                 QWidget* parent)
    : BufferedView(parent), waveforms_(waveforms) {
    claimSlot(viewTable, this);
}

void CReflectionView::configure(int selector, int, int) {
    // Any selector other than 1 becomes 0, so the later lookup in waveforms_ uses index 0 or 1.
    selector_ = selector == 1 ? 1 : 0;
}

void CReflectionView::applySettings(DisplayState&) {
    // No setting is read here; the call itself shows that a document drives the view, which lets
    // resizeEvent reach the waveform view.
    documentKnown_ = true;
    dirty_ = true;
}

void CReflectionView::drawTrace(const DisplayMessage& trace, const DisplayState&) {
    addPoint(trace);
    dirty_ = true;
}

void CReflectionView::block(int x, int y, QRgb colour) {
    // Two columns (x and the one left of it), three rows (y - 1 .. y + 1), inside the plot.
    for (int cx = x - 1; cx <= x; ++cx) {
        // The row pointer is indexed without a bounds check, so these two tests keep the write
        // inside the image and off the scales.
        if (cx < layout_.plotLeft || cx >= layout_.plotRight) continue;
        for (int cy = y - 1; cy <= y + 1; ++cy) {
            if (cy < 0 || cy >= image_.height()) continue;
            reinterpret_cast<QRgb*>(image_.scanLine(cy))[cx] = colour;
        }
    }
}

// The shift in addPoint leaves the previous ping's pixels in the last column, so the column is
// wiped and its grid pixels are put back before the new blocks are drawn. The caller must pass an
// x inside the image.
void CReflectionView::gridColumn(int x) {
    for (int y = 0; y < image_.height(); ++y)
        reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = kBackground;
    for (int row : layout_.gridRows()) {
        if (row >= 0 && row < image_.height())
            reinterpret_cast<QRgb*>(image_.scanLine(row))[x] = 0xFF000000u;
    }
}

void CReflectionView::addPoint(const DisplayMessage& record) {
    const ReflectionEntry e = reflectionEntry(record);
    // The entry is stored even when there is nothing to draw on, so a later rebuild can still show
    // its reflection.
    history_.add(e);
    if (image_.isNull() || !layout_.hasPlot()) return;
    const int left = layout_.plotLeft;
    const int last = layout_.plotRight - 1;
    // With a plot from column 40 up to but not including 340, last is 339 and 299 pixels move from
    // 41..339 to 40..338. The ranges overlap, hence memmove.
    const size_t moved = static_cast<size_t>(last - left) * sizeof(QRgb);
    for (int y = 0; y < image_.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::memmove(row + left, row + left + 1, moved);
    }
    gridColumn(last);
    // Where the blocks meet, roll covers pitch and pitch covers reflection. A value without a row
    // draws nothing.
    if (const auto y = layout_.reflectionRow(e.reflection)) block(last, *y, kReflectionColour);
    if (const auto y = layout_.attitudeRow(e.pitch)) block(last, *y, kPitchColour);
    if (const auto y = layout_.attitudeRow(e.roll)) block(last, *y, kRollColour);
}

void CReflectionView::drawScales() {
    const int W = image_.width();
    const int H = image_.height();
    labels_.clear();
    QPainter p(&image_);
    // One column wider than the margin, because the left scale line stands in column kLeftMargin
    // itself.
    p.fillRect(0, 0, std::min(ReflectionLayout::kLeftMargin + 1, W), H, QColor(kBackground));
    p.fillRect(std::max(W - ReflectionLayout::kRightMargin, 0), 0, ReflectionLayout::kRightMargin,
               H, QColor(kBackground));
    if (!layout_.hasScales()) return;
    const int right = W - ReflectionLayout::kRightMargin;
    const int left = ReflectionLayout::kLeftMargin;
    p.setPen(QPen(kScaleColour, 1));
    p.drawLine(right, 0, right, H - 1);
    p.drawLine(left, 0, left, H - 1);
    for (int row : layout_.gridRows()) {
        p.drawLine(right, row, right + kMarkLength, row);
        p.drawLine(left - kMarkLength, row, left, row);
    }
    useLabelFont(p);
    const int ascent = p.fontMetrics().ascent();
    const QString degree = QString::fromLatin1("\xB0");
    // Top and bottom first, the middle pair where it has room: on a low strip the rows of
    // the three pairs come close, and a label that would meet another is left out.
    auto pair = [&](const QString& db, const QString& attitude, int top) {
        labels_.draw(p, layout_.dbLabelLeft(), top + ascent, db);
        labels_.draw(p, 4, top + ascent, attitude);
    };
    pair(QStringLiteral("   -1 dB"), QStringLiteral("-5") + degree, 2);
    pair(QStringLiteral(" -40 dB"), QStringLiteral(" 5") + degree, layout_.bottomLabelTop());
    if (const auto top = layout_.middleLabelTop()) pair(QStringLiteral(" -20 dB"), QStringLiteral(" 0") + degree, *top);
}

void CReflectionView::rebuild() {
    const QSize size = this->size();
    // The buffer is kept while the size is unchanged; otherwise the layout is renewed together
    // with it, so the two cannot disagree.
    if (!imageFits()) {
        layout_ = ReflectionLayout(size.width(), size.height());
        remakeImage(-801);
        if (!size.isEmpty() && image_.isNull()) return;
    }
    if (image_.isNull()) return;
    image_.fill(kBackground);
    if (layout_.hasPlot()) {
        QPainter p(&image_);
        p.setPen(QPen(Qt::black, 1));
        for (int row : layout_.gridRows()) p.drawLine(layout_.plotLeft, row, layout_.plotRight - 1, row);
    }
    drawScales();
    if (layout_.hasPlot()) {
        // Oldest first, so that each newer block lies over the column it shares with the
        // older one, as when the pings arrived.
        const auto entries = history_.replay(layout_.plotRight - layout_.plotLeft);
        // Aligned to the right: 120 entries start at plotRight - 120 and the newest lands on
        // plotRight - 1, the column addPoint uses.
        int x = layout_.plotRight - static_cast<int>(entries.size());
        for (const ReflectionEntry& e : entries) {
            if (const auto y = layout_.reflectionRow(e.reflection)) block(x, *y, kReflectionColour);
            ++x;
        }
    }
    dirty_ = true;
}

void CReflectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_ = ReflectionLayout(width(), height());
    if (documentKnown_ && waveforms_) {
        // The slot may be empty, so the result of the lookup is tested before use.
        if (CSBWaveFormView* w = waveforms_->at(selector_)) w->rebuild();
    }
    rebuild();
}

}  // namespace qv
