/*
 * Collects seafloor profiles in a ring and redraws the whole surface from it whenever paint()
 * finds new ones in the queue. paint() moves the queued lists into the ring, then drawSurface()
 * writes their points straight into the image and lays the legend on top. The legend is worked out
 * before the points because its width fixes the plot's first column. The menu commands only change
 * the members that the next drawing reads.
 */
#include "bathymetry/ui/SeafloorDisplay.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "bathymetry/state/BathyProcessingState.h"
#include "core/settings/BathyBinningSettings.h"
#include "display/store/BathyDisplaySettings.h"

namespace qv {

namespace {

struct MenuItem {
    int id;
    const char* text;
};
// In menu order. actions_ in the header has six places, one for each entry here, and must grow
// with this table or the constructor writes past its end.
constexpr MenuItem kItems[] = {
    {SeafloorDisplay::kRainbow, "&Rainbow"},
    {SeafloorDisplay::kGrey, "&Grey"},
    {SeafloorDisplay::kSpectrum, "&Spectrum"},
    {SeafloorDisplay::kIncreaseExaggeration, "&Increase Vertical Exaggeration"},
    {SeafloorDisplay::kDecreaseExaggeration, "&Decrease Vertical Exaggeration"},
    {SeafloorDisplay::kClearDisplay, "&Clear Display"},
};
constexpr int kLegendRowPixels = 14;
constexpr int kLegendBarX = 8, kLegendBarWidth = 12, kLegendTextX = 22;
// Between the widest legend text and the plot, as between the window's edge and the bars.
constexpr int kLegendMargin = 8;

QFont legendFont() {
    QFont font("Courier New");
    font.setBold(true);
    font.setPixelSize(14);
    return font;
}

}  // namespace

SeafloorDisplay::SeafloorDisplay(const BathyDisplayServices& services, QWidget* parent)
    : BathyDisplayBase(services, "Seafloor", parent) {
    QMenu* view = menu()->addMenu("&View");
    for (size_t i = 0; i < std::size(kItems); ++i) {
        // A copy for the lambda to hold; the same id goes into the action's data, where action()
        // looks for it.
        const int id = kItems[i].id;
        actions_[i] = view->addAction(kItems[i].text, this, [this, id] { command(id); });
        actions_[i]->setData(id);
    }
}

QAction* SeafloorDisplay::action(int id) const {
    for (QAction* a : actions_)
        if (a && a->data().toInt() == id) return a;
    return nullptr;
}

void SeafloorDisplay::command(int id) {
    switch (id) {
        case kRainbow: palette_ = SeafloorPalette::Rainbow; break;
        case kGrey: palette_ = SeafloorPalette::Grey; break;
        case kSpectrum: palette_ = SeafloorPalette::Spectrum; break;
        // Whole steps that stop at the ends: 8 stays 8 here, and 1 stays 1 below.
        case kIncreaseExaggeration: exaggeration_ = std::min<float>(exaggeration_ + 1, kMaxExaggeration); break;
        case kDecreaseExaggeration: exaggeration_ = std::max<float>(exaggeration_ - 1, 1); break;
        case kClearDisplay: clearProfiles(); break;
        default: break;
    }
}

// Also restarts the ring at slot 0, so the next list stored counts as the newest of an empty
// surface.
void SeafloorDisplay::clearProfiles() {
    for (PointListPtr& p : profiles_) p.reset();
    next_ = 0;
}

int SeafloorDisplay::storedProfiles() const {
    return static_cast<int>(std::count_if(profiles_.begin(), profiles_.end(), [](const auto& p) { return p != nullptr; }));
}

void SeafloorDisplay::paint() {
    const ProcessingParameterBlock block = services_.state.getProcessingBlock();
    const float minAltitude = block.MinAltitude, maxAltitude = block.MaxAltitude;
    // Written so that a NaN limit returns too. It keeps the span that drawSurface() divides by
    // above zero, and it comes before the queue is touched, so waiting lists stay there.
    if (!(maxAltitude > minAltitude)) return;  // no colour scale
    DisplayDataQueues::PointQueue* q = queue();
    if (queueCount(q) == 0) {
        if (!eraseWhenResized() && services_.binning.binningMethod.load() == 0) drawNoData();
        return;
    }
    // Takes everything that waits before drawing once, since each new profile shifts all the older
    // ones and the surface has to be redrawn as a whole.
    while (queueCount(q) > 0) {
        PointListPtr list = q->pop(0);
        if (!list) continue;
        // The ring is emptied before the list is stored, so a list flagged clear is itself kept,
        // in slot 0.
        if (BathyPlotRecord(*list).geometry().clear) clearProfiles();
        profiles_[static_cast<size_t>(next_)] = std::move(list);  // the slot's previous profile goes
        next_ = (next_ + 1) % kProfiles;
    }
    drawSurface(minAltitude, maxAltitude);
}

void SeafloorDisplay::drawSurface(float minAltitude, float maxAltitude) {
    resetImage(kBlack);
    const int width = image_.width(), height = image_.height();
    const std::vector<LegendRow> rows = legend(width, height);
    // The older profiles step left across the whole client: they stop at the legend column.
    const int left = plotLeft(rows);
    const BathyPalette& colours = seafloorPalette(palette_);
    const double span = maxAltitude - minAltitude;
    // A point at 85% of the height lands on row 0 at age 0 whatever the exaggeration, and the rest
    // spread from there. With height 400 the lift is 340 at exaggeration 1 and 680 at 2, so y =
    // 350 is drawn on row 10 and then on row 20.
    const double lift = exaggeration_ * height * 0.85;
    // Straight into the scan lines: up to 800,000 points a paint.
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    // From the newest to the oldest, so where two profiles meet on a pixel the older one stays
    // visible.
    for (int age = 0; age < kProfiles; ++age) {
        // Twice kProfiles keeps the left side of the remainder positive. With next_ = 0, age 0
        // gives 1999 % 1000 = 999, the slot filled last, and age 999 gives slot 0.
        const PointList* profile = profiles_[static_cast<size_t>((next_ - 1 - age + 2 * kProfiles) % kProfiles)].get();
        if (!profile) continue;
        const BathyPlotRecord record(*profile);
        const BathyPlotGeometry& g = record.geometry();
        const std::span<const uint32_t> words = profile->words();
        // A zero scale makes the depth 0 for every point instead of dividing by zero.
        const double toDepth = g.scaleY != 0 ? 1.0 / g.scaleY : 0;
        for (uint32_t i = 0; i < record.count(); ++i) {
            float x, y;
            const size_t base = PointList::kHeaderWords + static_cast<size_t>(i) * PointList::kWordsPerPoint;
            // The words hold the bit patterns of floats; memcpy reads them without breaking the
            // aliasing rules.
            std::memcpy(&x, &words[base], sizeof x);
            std::memcpy(&y, &words[base + 1], sizeof y);
            const double column = x - age;
            const double shifted = y - 2.0 * age;
            // The negated test also drops NaN coordinates. The height limit applies to the
            // unexaggerated position, and the test of row below keeps the write inside the image.
            if (!(column >= left && column <= width - 2 && shifted >= 1 && shifted <= height - 1)) continue;
            const double row = exaggeration_ * y - (lift - 2.0 * age);
            if (!(row >= 0 && row < height)) continue;
            const double depth = (y - g.axisY) * toDepth;
            // Shallow points get the high entries: minAltitude gives 256, clamped to 255, halfway
            // gives 128 and maxAltitude gives 0. legend() runs its entries the same way, and the
            // two must agree.
            const double index = std::floor((1 - (depth - minAltitude) / span) * 256 + 0.5);
            // Converting a NaN or an infinity to int is undefined, so those take entry 0.
            const int entry = std::isfinite(index) ? static_cast<int>(std::clamp(index, 0.0, 255.0)) : 0;
            // Each pixel is written as one 32-bit word, so the image must keep a 32-bit format;
            // the stride counts bytes, hence the cast after the addition.
            reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(row) * stride)[static_cast<int>(column)] =
                colours[static_cast<size_t>(entry)];
        }
    }
    // Opened only after the direct writes, so the legend lies over the surface, and ended before
    // the image is shown.
    QPainter p(&image_);
    drawLegend(p, rows);
    p.end();
    blit();
}

std::vector<SeafloorDisplay::LegendRow> SeafloorDisplay::legend(int width, int height) const {
    std::vector<LegendRow> out;
    // More than 47 pixels of height gives at least three rows, so the first and the last row are
    // never the same one.
    if (width <= 99 || height <= 47 || storedProfiles() == 0) return out;
    const int rows = std::min(height / kLegendRowPixels, 256);
    if (rows < 1) return out;
    const ProcessingParameterBlock block = services_.state.getProcessingBlock();
    const double minAltitude = block.MinAltitude, maxAltitude = block.MaxAltitude;
    // Height 448 gives 32 rows of 432 / 32 = 13 pixels, the first at y = 8, each with a bar of 12
    // and a gap of 1.
    const int rowHeight = (height - 16) / rows;
    const double step = 256.0 / rows;
    char text[96];
    for (int r = 0; r < rows; ++r) {
        size_t columnChars = 0;
        if (r == 0 && exaggeration_ > 1) {
            // Formatted once without the note just for its length: "<=    5.0 Meters" counts 16
            // characters. plotLeft() measures only those, so the note does not push the plot to
            // the right.
            columnChars = static_cast<size_t>(std::snprintf(text, sizeof text, "<= %6.1f Meters", minAltitude));
            std::snprintf(text, sizeof text, "<= %6.1f Meters          Vertical Exaggeration: %1.0f", minAltitude,
                          static_cast<double>(exaggeration_));
        } else if (r == 0)
            std::snprintf(text, sizeof text, "<= %6.1f Meters", minAltitude);
        else if (r == rows - 1)
            std::snprintf(text, sizeof text, ">= %6.1f Meters", maxAltitude);
        else {
            // With 32 rows the step is 8, so row 16 has f = 0.5: it shows the middle altitude
            // beside entry 127.
            const double f = std::clamp(r * step / 256.0, 0.0, 1.0);
            std::snprintf(text, sizeof text, "   %6.1f", (1 - f) * minAltitude + f * maxAltitude);
        }
        // The last row is set to the end of the scale; with 32 rows the formula would stop at 255
        // - 248 = 7.
        const int entry = r == rows - 1 ? 0 : std::clamp(static_cast<int>(255 - r * step), 0, 255);
        const std::string whole = text;
        out.push_back({8 + r * rowHeight, std::max(rowHeight - 1, 1), entry, whole,
                       columnChars > 0 ? std::min(columnChars, whole.size()) : whole.size()});
    }
    return out;
}

int SeafloorDisplay::plotLeft(const std::vector<LegendRow>& rows) const {
    if (rows.empty()) return 1;
    // Must be the font drawLegend() sets, or the measured column would not match the drawn text.
    const QFontMetrics metrics(legendFont());
    int widest = 0;
    for (const LegendRow& row : rows)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(row.text.substr(0, row.columnChars))));
    return kLegendTextX + widest + kLegendMargin;
}

void SeafloorDisplay::drawLegend(QPainter& p, const std::vector<LegendRow>& rows) {
    const BathyPalette& colours = seafloorPalette(palette_);
    p.setFont(legendFont());
    p.setPen(QColor(kText));
    for (const LegendRow& row : rows) {
        p.fillRect(kLegendBarX, row.y, kLegendBarWidth, row.height, QColor(colours[static_cast<size_t>(row.entry)]));
        // The exaggeration note runs on over the surface: the text gets the background behind
        // it, and a row whose text would meet the one above keeps its colour bar only.
        const QString text = QString::fromStdString(row.text);
        const int baseline = row.y + p.fontMetrics().ascent() - 2;
        const QRect box = ui::TextLabels::boxOf(p, kLegendTextX, baseline, text);
        if (!labels_.fits(box)) continue;
        p.fillRect(box.adjusted(-1, -1, 1, 1), QColor(kBlack));
        labels_.draw(p, kLegendTextX, baseline, text);
    }
}

}  // namespace qv
