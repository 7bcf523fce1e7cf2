/*
 * Shows one reading as large painted text in a small child window. refresh() and updateText()
 * collect the inputs through the source callbacks and hand them to the FloatingReadout member,
 * which formats the text and sets the alarm flags. redraw() then fits title and width to the new
 * text and asks Qt to paint. Painting reads only the stored rows, so it calls no source. After the
 * constructor has sized the window for a sample text, redraw() can widen it but does not narrow it
 * again.
 */
#include "dialogs/alerts/FloatingReadoutWindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "display/document/LatestValues.h"

namespace qv {

namespace {

// 40 pixels, heavy, antialiased; the first family present, else the nearest of its kind.
QFont readoutFont(const QStringList& families, QFont::StyleHint hint) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint, QFont::PreferAntialias);
    font.setPixelSize(40);
    font.setWeight(QFont::Black);
    return font;
}

// Pixel offsets inside the window. The roll row starts 40 pixels below the pitch row, which equals
// the font's pixel size. kValueLeft is only the least left edge of the values; valueColumn() may
// move it to the right.
constexpr int kTextLeft = 8;
constexpr int kTextTop = 12;
constexpr int kPitchTop = 10;
constexpr int kRollTop = 50;
constexpr int kValueLeft = 105;
constexpr int kMargin = 8;

// The widest reading of each kind, for the window's first size.
const char* widestText(ReadoutKind kind, bool ice) {
    switch (kind) {
        case ReadoutKind::Altitude: return ice ? "Ice Clearance: 9999.9 Feet" : "Altitude: 9999.9 Meters";
        case ReadoutKind::Depth: return ice ? "Depth (top of sail): 9999.9 Feet" : "Depth: 9999.9 Meters";
        case ReadoutKind::IceDraft: return "Ice Draft: 9999.9 Feet";
        case ReadoutKind::WaterDepth: return "Water Depth: 9999.9 Meters";
        case ReadoutKind::PitchRoll: break;
    }
    // The pitch/roll sample covers one value without its label. The lowest raw angle, -32768 units
    // of 180 / 32768 degrees, is exactly -180.0.
    return "-180.0";
}

}  // namespace

FloatingReadoutWindow::FloatingReadoutWindow(ReadoutKind kind, ReadoutSources sources, const QString& caption,
                                             QWidget* parent)
    : ui::ChildWindow(parent),
      readout_(kind, sources.systemType),
      sources_(std::move(sources)),
      textFont_(readoutFont({"Segoe UI", "DejaVu Sans", "Liberation Sans", "Noto Sans", "Sans Serif"},
                            QFont::SansSerif)),
      valueFont_(readoutFont({"courier", "Courier New", "DejaVu Sans Mono", "Liberation Mono", "Monospace"},
                             QFont::TypeWriter)) {
    // readout_ is declared before sources_, so it takes the system type from the parameter before
    // the move. From here on only sources_ may be used, not the parameter.
    setWindowTitle(caption);
    setCloseBox(true);
    // Room for the widest reading of the kind; a wider one widens the window.
    const QFontMetrics text(textFont_);
    if (kind == ReadoutKind::PitchRoll) {
        const QFontMetrics value(valueFont_);
        resize(valueColumn() + value.horizontalAdvance(widestText(kind, false)) + kMargin,
               kRollTop + value.height() + kMargin);
    } else {
        resize(kTextLeft + text.horizontalAdvance(widestText(kind, frameTraits(sources_.systemType).iceReadouts)) +
                   kMargin,
               kTextTop + text.height() + kMargin);
    }
    // Never smaller than its text: a place given before the window manager framed it (a frame
    // rectangle taken for the client's) would otherwise cut its lower half off.
    setMinimumSize(size());
}

std::optional<ReadoutInputs> FloatingReadoutWindow::inputs() const {
    // Without a callback or a document the result is empty, and both callers then leave text,
    // title and size alone. Any other callback that is not set leaves its field at the default,
    // for example an offset of 0 ft.
    const LatestValues* latest = sources_.latest ? sources_.latest() : nullptr;
    if (!latest) return std::nullopt;
    ReadoutInputs in;
    in.altitude = latest->altitude;
    in.depth = latest->depth;
    in.depthFlagged = latest->depthMeasured != 0;
    in.bathymetric = sources_.bathymetric && sources_.bathymetric();
    in.pitch = latest->pitch;
    in.roll = latest->roll;
    if (sources_.arrayOffset) in.arrayOffset = sources_.arrayOffset();
    if (sources_.pressureSensorOffset) in.pressureSensorOffset = sources_.pressureSensorOffset();
    if (sources_.alerts) in.alertChanges = sources_.alerts().changeCount;
    if (sources_.depthUnits) in.depthUnits = sources_.depthUnits().value_or(0);
    return in;
}

void FloatingReadoutWindow::refresh() {
    const std::optional<ReadoutInputs> in = inputs();
    if (!in) return;
    // Redraws only when the readout reports a changed input or a redraw still pending, so a pass
    // with the same values costs no painting. Without an alerts callback, default alarm settings
    // are used.
    if (readout_.refresh(*in, sources_.alerts ? sources_.alerts() : AlertSettings{})) redraw();
}

void FloatingReadoutWindow::updateText() {
    const std::optional<ReadoutInputs> in = inputs();
    if (!in) return;
    // Formats even when no input has changed and leaves a redraw pending. The refresh() below
    // takes that request and so reaches redraw(); without it the new text would wait for the next
    // pass.
    readout_.updateText(*in, sources_.alerts ? sources_.alerts() : AlertSettings{});
    refresh();
}

int FloatingReadoutWindow::valueColumn() const {
    const QFontMetrics labels(textFont_);
    const int widest = std::max(labels.horizontalAdvance("Pitch:"), labels.horizontalAdvance("Roll:"));
    // The column stays at 105 until a label is wider than 89 pixels. A label of 100 pixels, for
    // example, moves it to 8 + 100 + 8 = 116.
    return std::max(kValueLeft, kTextLeft + widest + kMargin);
}

void FloatingReadoutWindow::redraw() {
    if (readout_.windowText()) setWindowTitle(QString::fromStdString(*readout_.windowText()));
    // Starting from the present width means that a shorter reading leaves the size as it is, so
    // the window does not jump about as digits come and go.
    int wide = width();
    if (readout_.kind() == ReadoutKind::PitchRoll) {
        const QFontMetrics value(valueFont_);
        for (int r = 0; r < 2; ++r) wide = std::max(wide, valueColumn() + value.horizontalAdvance(text(r)) + kMargin);
    } else {
        wide = std::max(wide, kTextLeft + QFontMetrics(textFont_).horizontalAdvance(text()) + kMargin);
    }
    if (wide > width()) {
        // The minimum rises with the width, so the window cannot afterwards be dragged narrower
        // than the widest reading it has shown.
        setMinimumWidth(wide);
        resize(wide, height());
    }
    update();
}

void FloatingReadoutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QColor normal = palette().color(QPalette::ButtonText);
    // The same colour as FloatingReadout::kAlarmRgb, written out again; change both together.
    const QColor red(0xE0, 0x10, 0x10);
    auto draw = [&](const QFont& font, int x, int y, const QString& s, bool alarm) {
        // The rectangle runs from the given corner to the window's right and bottom edges, and Qt
        // clips text that goes beyond it. That is why redraw() widens the window before it is
        // painted.
        painter.setFont(font);
        painter.setPen(alarm ? red : normal);
        painter.drawText(QRect(x, y, width() - x, height() - y), Qt::AlignLeft | Qt::AlignTop, s);
    };
    if (readout_.kind() == ReadoutKind::PitchRoll) {
        const int column = valueColumn();
        const int tops[2] = {kPitchTop, kRollTop};
        for (int r = 0; r < 2; ++r) {
            const FloatingReadout::Row& row = readout_.row(r);
            draw(textFont_, kTextLeft, tops[r], QString::fromStdString(row.label), row.alarm);
            draw(valueFont_, column, tops[r], QString::fromStdString(row.text), row.alarm);
        }
    } else {
        draw(textFont_, kTextLeft, kTextTop, text(), alarm());
    }
}

void FloatingReadoutWindow::keyPressEvent(QKeyEvent* event) {
    // Enter is the readout's "OK": it ends the readout as its close box does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    ui::ChildWindow::keyPressEvent(event);
}

}  // namespace qv
