/*
 * Paints small icons in code, so no image files are read. toolbarIcon finds the command's row in a
 * glyph table and draw puts its symbol on the cap made by keyCap; frequencyIcon uses the same cap
 * with its own ring, while frameIcon paints on a bare transparent square. Nothing is cached, so a
 * repeated call paints again. QPixmap needs a QGuiApplication, so the icons must not be requested
 * before one exists.
 */
#include "mainframe/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {

namespace {

enum class Mark { None, Up, Down };
enum class Symbol { Letter, Dot, Square, Play, Pause, FastForward, Page, Flag };

// letter and mark take effect for Symbol::Letter alone: draw ignores an arrow set on another
// symbol.
struct Glyph {
    int id;
    Symbol symbol;
    const char* letter;
    Mark mark;
    QRgb colour;
};

// QRgb is laid out as 0xAARRGGBB. The leading FF makes the colours opaque; with 00 there,
// QColor::fromRgba would give a fully transparent one.
constexpr QRgb kBlue = 0xFF1A3C9C;
constexpr QRgb kGreen = 0xFF1E8A2E;
constexpr QRgb kRed = 0xFFC02020;
constexpr QRgb kDark = 0xFF202020;
constexpr QRgb kPurple = 0xFF7A2A8A;

// clang-format off
constexpr Glyph kGlyphs[] = {
    {32786, Symbol::Dot, "", Mark::None, kGreen},   // Turn Transmit On
    {32787, Symbol::Dot, "", Mark::None, kRed},     // Turn Transmit Off
    {32788, Symbol::Letter, "R", Mark::Up, kBlue},   {32818, Symbol::Letter, "R", Mark::Up, kBlue},
    {32789, Symbol::Letter, "R", Mark::Down, kBlue}, {32819, Symbol::Letter, "R", Mark::Down, kBlue},
    {32790, Symbol::Letter, "N", Mark::None, kDark}, {32820, Symbol::Letter, "N", Mark::None, kDark},
    {32791, Symbol::Letter, "G", Mark::Up, kDark},   {32821, Symbol::Letter, "G", Mark::Up, kDark},
    {32792, Symbol::Letter, "G", Mark::Down, kDark}, {32822, Symbol::Letter, "G", Mark::Down, kDark},
    {32793, Symbol::Letter, "T", Mark::Up, kDark},   {32823, Symbol::Letter, "T", Mark::Up, kDark},
    {32794, Symbol::Letter, "T", Mark::Down, kDark}, {32824, Symbol::Letter, "T", Mark::Down, kDark},
    {32858, Symbol::Letter, "A", Mark::None, kDark}, {32859, Symbol::Letter, "A", Mark::None, kDark},
    {32795, Symbol::Dot, "", Mark::None, kRed},      // Record
    {32797, Symbol::Square, "", Mark::None, kRed},   // Stop Record
    {32950, Symbol::Page, "", Mark::None, kDark},    // New File
    {32798, Symbol::Flag, "", Mark::None, kRed},     // Mark
    {32799, Symbol::Play, "", Mark::None, kGreen},
    {32800, Symbol::Pause, "", Mark::None, kDark},
    {32801, Symbol::Square, "", Mark::None, kDark},
    {32802, Symbol::FastForward, "", Mark::None, kGreen},
    {32816, Symbol::Letter, "S", Mark::None, kGreen},
    {32817, Symbol::Letter, "S", Mark::None, kRed},
    {32855, Symbol::Letter, "D", Mark::None, kBlue},
    {32856, Symbol::Letter, "C", Mark::Down, kPurple}, {32857, Symbol::Letter, "C", Mark::Up, kPurple},
    {32873, Symbol::Letter, "C", Mark::None, kPurple},
    {32889, Symbol::Letter, "V", Mark::Down, kDark}, {32890, Symbol::Letter, "V", Mark::Up, kDark},
    {32891, Symbol::Letter, "Z", Mark::Down, kDark}, {32892, Symbol::Letter, "Z", Mark::Up, kDark},
    {32958, Symbol::Letter, "P", Mark::None, kRed},  {32959, Symbol::Letter, "S", Mark::None, kGreen},
    {32969, Symbol::Letter, "R", Mark::Up, kBlue},   {32970, Symbol::Letter, "R", Mark::Down, kBlue},
    {32971, Symbol::Letter, "R", Mark::Up, kBlue},   {32972, Symbol::Letter, "R", Mark::Down, kBlue},
    {32974, Symbol::Letter, "R", Mark::Up, kBlue},   {32975, Symbol::Letter, "R", Mark::Down, kBlue},
    {32977, Symbol::Letter, "P", Mark::Up, kPurple}, {32978, Symbol::Letter, "P", Mark::Down, kPurple},
    {32880, Symbol::Letter, "n", Mark::None, kDark},
    {32881, Symbol::Letter, "g", Mark::Up, kDark},   {32882, Symbol::Letter, "g", Mark::Down, kDark},
    {32883, Symbol::Letter, "t", Mark::Up, kDark},   {32884, Symbol::Letter, "t", Mark::Down, kDark},
};
// clang-format on

constexpr int kWidth = 16;
// The drawing code below has its coordinates fixed for this 16 by 15 grid, whose centre is (8,
// 7.5); changing the size means redoing them.
constexpr int kHeight = 15;

// A new QPixmap holds undefined pixels, so it must be filled before anything is painted on it.
QPixmap blank() {
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Every image lies on a light key cap: the toolbars' bands are blue, yellow, purple and green
// behind the buttons, and a glyph drawn straight on them vanished where its colour was the
// band's (blue range arrows on the low-frequency band).
QPixmap keyCap() {
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(QColor(0xF7, 0xF7, 0xF7));
    // The half-pixel offset puts the 1-pixel outline on pixel centres, from 0.5 to 15.5 across and
    // 0.5 to 14.5 down, which keeps the straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, kWidth - 1, kHeight - 1), 3, 3);
    return pixmap;
}

// Paints a triangle in the strip from x 11 to 15, to the right of the letter's box in draw. The
// two directions mirror each other about y 7.5: bases at 6 and 9, tips at 2 and 13.
void drawMark(QPainter& p, Mark mark, const QColor& colour) {
    if (mark == Mark::None) return;
    QPainterPath arrow;
    if (mark == Mark::Up) {
        arrow.moveTo(11, 6);
        arrow.lineTo(15, 6);
        arrow.lineTo(13, 2);
    } else {
        arrow.moveTo(11, 9);
        arrow.lineTo(15, 9);
        arrow.lineTo(13, 13);
    }
    arrow.closeSubpath();
    p.fillPath(arrow, colour);
}

QPixmap draw(const Glyph& g) {
    QPixmap pixmap = keyCap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = QColor::fromRgba(g.colour);
    switch (g.symbol) {
        case Symbol::Letter: {
            QFont font;
            // A pixel size, unlike a point size, does not depend on the screen's resolution, so
            // the letter keeps its proportion to the fixed grid.
            font.setPixelSize(12);
            font.setBold(true);
            p.setFont(font);
            p.setPen(colour);
            // With an arrow the letter is centred in the left 11 pixels rather than in all 16,
            // which leaves the arrow its own strip.
            p.drawText(QRect(0, 0, g.mark == Mark::None ? kWidth : 11, kHeight), Qt::AlignCenter, QString::fromLatin1(g.letter));
            drawMark(p, g.mark, colour);
            break;
        }
        case Symbol::Dot:
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(3, 2.5, 10, 10));
            break;
        case Symbol::Square:
            p.fillRect(QRect(4, 3, 9, 9), colour);
            break;
        case Symbol::Play: {
            QPainterPath path;
            path.moveTo(4, 2);
            path.lineTo(13, 7.5);
            path.lineTo(4, 13);
            path.closeSubpath();
            p.fillPath(path, colour);
            break;
        }
        case Symbol::Pause:
            p.fillRect(QRect(4, 3, 3, 9), colour);
            p.fillRect(QRect(9, 3, 3, 9), colour);
            break;
        case Symbol::FastForward: {
            QPainterPath path;
            // Both triangles go into one path: the first spans x 2 to 8 and the second 8 to 14, so
            // the first tip touches the second base.
            for (int x : {2, 8}) {
                path.moveTo(x, 3);
                path.lineTo(x + 6, 7.5);
                path.lineTo(x, 12);
                path.closeSubpath();
            }
            p.fillPath(path, colour);
            break;
        }
        case Symbol::Page:
            p.setPen(colour);
            p.setBrush(Qt::white);
            p.drawRect(QRect(4, 1, 8, 12));
            p.drawLine(6, 5, 10, 5);
            p.drawLine(6, 8, 10, 8);
            break;
        case Symbol::Flag:
            p.setPen(QPen(QColor(Qt::black), 1));
            p.drawLine(4, 1, 4, 14);
            p.fillRect(QRect(5, 2, 8, 6), colour);
            break;
    }
    return pixmap;
}

}  // namespace

// An id absent from the table gives a null QIcon, which the caller can detect with isNull().
QIcon toolbarIcon(int commandId) {
    for (const Glyph& g : kGlyphs)
        if (g.id == commandId) return QIcon(draw(g));
    return {};
}

QIcon frequencyIcon(int slot, bool on) {
    // The frequency colours of the toolbar's bands: sub-bottom green, low blue, high yellow,
    // very high purple.
    static constexpr QRgb kColours[] = {0xFF209020, 0xFF2020FF, 0xFFE0EB19, 0xFFA020A0};
    // A slot outside 0 to 3 takes the colour of slot 0, which also keeps the index inside the
    // table.
    const QColor colour = QColor::fromRgba(kColours[slot >= 0 && slot < 4 ? slot : 0]);
    // On: the frequency's colour filling the ring; off: an empty ring struck through.
    QPixmap pixmap = keyCap();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(Qt::black), 1));
    p.setBrush(on ? QBrush(colour) : QBrush(Qt::white));
    p.drawEllipse(QRectF(3, 2.5, 10, 10));
    if (!on) {
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        // The stroke runs through the centre (8, 7.5) and reaches about 4.2 pixels to each side,
        // so it stays inside the ring of radius 5.
        p.drawLine(QPointF(5, 4.5), QPointF(11, 10.5));
    }
    return QIcon(pixmap);
}

// Unlike the toolbar images, this one is 16 by 16 and has no key cap. Resource 447 gives the green
// fan, and other numbers give the blue one.
QIcon frameIcon(int resource) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A towed sonar's swath: a fan below a dot; the survey edition's is green.
    const QColor colour = resource == 447 ? QColor(0x1E, 0x8A, 0x2E) : QColor(0x1A, 0x3C, 0x9C);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath fan;
    fan.moveTo(8, 4);
    fan.lineTo(1, 15);
    fan.lineTo(15, 15);
    fan.closeSubpath();
    p.drawPath(fan);
    // The dot is painted after the fan so that it covers the fan's tip at (8, 4).
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(5.5, 1, 5, 5));
    return QIcon(pixmap);
}

}  // namespace qv
