/*
 * Draws the button faces in code and picks the one to show. On a paint, the widget's enabled,
 * pressed and focus flags become a resource name, the name is split again into glyph and state,
 * and a fresh pixmap is drawn from the two. The name is the link between both halves, so the
 * suffixes shownResource adds must match those parse knows. No picture is kept from one paint to
 * the next.
 */
#include "pages/PictureButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <optional>

namespace qv {
namespace {

enum class State { Up, Down, Focus, Disabled };

struct Parsed {
    std::string_view bitmap;
    State state;
};

// The bitmap part is a view into the caller's text and must not outlive it. "PLAYDISABLED" gives
// "PLAY" and Disabled; a bare "UP" gives nothing, since the size test wants at least one character
// before the suffix.
std::optional<Parsed> parse(std::string_view resource) {
    const std::pair<std::string_view, State> suffixes[] = {
        {"DISABLED", State::Disabled}, {"FOCUS", State::Focus}, {"DOWN", State::Down}, {"UP", State::Up}};
    for (const auto& [suffix, state] : suffixes) {
        if (resource.size() > suffix.size() && resource.ends_with(suffix))
            return Parsed{resource.substr(0, resource.size() - suffix.size()), state};
    }
    return std::nullopt;
}

QPolygonF triangle(double left, double right, double top, double bottom, bool pointingRight) {
    const double middle = (top + bottom) / 2;
    if (pointingRight) return QPolygonF({QPointF(left, top), QPointF(right, middle), QPointF(left, bottom)});
    return QPolygonF({QPointF(right, top), QPointF(left, middle), QPointF(right, bottom)});
}

// The glyph of a bitmap in a box of w x h; false for a name without one.
bool drawGlyph(QPainter& p, std::string_view bitmap, double w, double h, const QColor& ink, const QColor& red) {
    // At the button's 34 x 28, top is 7, bottom 21 and cx 17, so PLAY spans x 12 to 23.
    const double top = h * 0.25, bottom = h * 0.75, cx = w / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (bitmap == "PLAY") {
        p.drawPolygon(triangle(cx - 5, cx + 6, top, bottom, true));
    } else if (bitmap == "PAUSE") {
        p.drawRect(QRectF(cx - 6, top, 4, bottom - top));
        p.drawRect(QRectF(cx + 2, top, 4, bottom - top));
    } else if (bitmap == "STOP") {
        p.drawRect(QRectF(cx - 6, top, 12, bottom - top));
    } else if (bitmap == "REWIND") {
        p.drawPolygon(triangle(cx - 9, cx, top, bottom, false));
        p.drawPolygon(triangle(cx, cx + 9, top, bottom, false));
    } else if (bitmap == "FASTFORWARD") {
        p.drawPolygon(triangle(cx - 9, cx, top, bottom, true));
        p.drawPolygon(triangle(cx, cx + 9, top, bottom, true));
    } else if (bitmap == "RECORD") {
        p.setBrush(red);
        p.drawEllipse(QPointF(cx, h / 2), 7, 7);
    } else if (bitmap == "NEWFILE") {
        // A sheet with its corner folded, and a plus.
        QPainterPath sheet;
        sheet.moveTo(cx - 6, top - 2);
        sheet.lineTo(cx + 2, top - 2);
        sheet.lineTo(cx + 6, top + 2);
        sheet.lineTo(cx + 6, bottom + 2);
        sheet.lineTo(cx - 6, bottom + 2);
        sheet.closeSubpath();
        p.setBrush(Qt::white);
        // The outline and the plus need a pen, which was switched off above for the filled glyphs.
        p.setPen(QPen(ink, 1));
        p.drawPath(sheet);
        p.drawLine(QPointF(cx, h / 2 - 3), QPointF(cx, h / 2 + 3));
        p.drawLine(QPointF(cx - 3, h / 2), QPointF(cx + 3, h / 2));
    } else {
        return false;
    }
    return true;
}

}  // namespace

PictureButton::PictureButton(std::string bitmap, QWidget* parent) : QAbstractButton(parent), bitmap_(std::move(bitmap)) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kWidth, kHeight);
}

QPixmap PictureButton::picture(std::string_view resource) {
    const std::optional<Parsed> parsed = parse(resource);
    if (!parsed) return {};
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(QColor(212, 208, 200));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = parsed->state == State::Down;
    const bool disabled = parsed->state == State::Disabled;
    // A raised frame, sunken while pressed.
    const QColor light(255, 255, 255), dark(128, 128, 128);
    p.setPen(down ? dark : light);
    p.drawLine(0, 0, kWidth - 1, 0);
    p.drawLine(0, 0, 0, kHeight - 1);
    p.setPen(down ? light : dark);
    p.drawLine(kWidth - 1, 0, kWidth - 1, kHeight - 1);
    p.drawLine(0, kHeight - 1, kWidth - 1, kHeight - 1);
    // Moved after the frame is drawn, so the glyph alone shifts by a pixel and looks pressed in.
    if (down) p.translate(1, 1);
    const QColor ink = disabled ? QColor(160, 160, 160) : QColor(20, 20, 20);
    const QColor red = disabled ? QColor(190, 160, 160) : QColor(200, 0, 0);
    // An unknown glyph shows up after the frame is drawn, so the half-made pixmap is dropped for a
    // null one.
    if (!drawGlyph(p, parsed->bitmap, kWidth, kHeight, ink, red)) return {};
    if (parsed->state == State::Focus) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3.5, 3.5, kWidth - 8, kHeight - 8));
    }
    return pixmap;
}

// The first state that holds wins: a disabled button shows DISABLED whatever else is true of it,
// and a pressed one shows DOWN even while it has the focus.
std::string PictureButton::shownResource() const {
    if (!isEnabled()) return bitmap_ + "DISABLED";
    if (isDown()) return bitmap_ + "DOWN";
    if (hasFocus()) return bitmap_ + "FOCUS";
    return bitmap_ + "UP";
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture(shownResource()));
}

}  // namespace qv
