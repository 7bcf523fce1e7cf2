/*
 * Paints the button faces at run time. A full picture name is split into a base and a state
 * suffix: the base picks the line drawing, the suffix picks colours, edge and offset. The icon
 * builder asks for a picture per state and files each under the Qt mode and state that should show
 * it. Nothing is cached here, so each call paints afresh.
 */
#include "targets/ui/PictureButtons.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>
#include <utility>

namespace qv::glimmark {

namespace {

enum class Face { Up, Down, Focus, Disabled };

// Coordinates are absolute pixels in the 32-pixel square, and pen and brush come from the caller.
// An unmatched name draws nothing.
void drawGlyph(QPainter& p, const QString& base) {
    if (base == "IDB_BITMAP_OPEN") {
        p.drawRect(6, 12, 20, 13);
        p.drawLine(6, 12, 9, 8);
        p.drawLine(9, 8, 15, 8);
        p.drawLine(15, 8, 17, 12);
    } else if (base == "IDB_BITMAP_SAVE") {
        p.drawRect(7, 7, 18, 18);
        p.drawRect(11, 7, 10, 6);
        p.drawRect(10, 17, 12, 8);
    } else if (base == "IDB_BITMAP_DELETE") {
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
    } else if (base == "IDB_BITMAP_LENGTH") {
        p.drawLine(7, 25, 25, 7);
        p.drawLine(5, 23, 9, 27);
        p.drawLine(23, 5, 27, 9);
    } else if (base == "IDB_BITMAP_WIDTH") {
        p.drawLine(6, 16, 26, 16);
        p.drawLine(6, 16, 10, 12);
        p.drawLine(6, 16, 10, 20);
        p.drawLine(26, 16, 22, 12);
        p.drawLine(26, 16, 22, 20);
    } else if (base == "IDB_BITMAP_AREA") {
        p.drawRect(7, 9, 18, 14);
        p.drawLine(7, 18, 12, 9);
        p.drawLine(10, 23, 18, 9);
        p.drawLine(16, 23, 24, 9);
    } else if (base == "IDB_BITMAP_HEIGHT") {
        p.drawLine(16, 6, 16, 26);
        p.drawLine(16, 6, 12, 10);
        p.drawLine(16, 6, 20, 10);
        p.drawLine(10, 26, 22, 26);
    } else if (base == "IDB_BITMAP_ZOOM_OUT" || base == "IDB_BITMAP_ZOOM_IN") {
        p.drawEllipse(6, 6, 14, 14);
        p.drawLine(18, 18, 26, 26);
        p.drawLine(9, 13, 17, 13);
        if (base == "IDB_BITMAP_ZOOM_IN") p.drawLine(13, 9, 13, 17);
    }
}

// The list must hold the same names as the branches of drawGlyph: a name only there yields a null
// pixmap, a name only here yields a face without a glyph.
bool knownBase(const QString& base) {
    static const char* kNames[] = {"IDB_BITMAP_OPEN",   "IDB_BITMAP_SAVE",  "IDB_BITMAP_DELETE",
                                   "IDB_BITMAP_LENGTH", "IDB_BITMAP_WIDTH", "IDB_BITMAP_AREA",
                                   "IDB_BITMAP_HEIGHT", "IDB_BITMAP_ZOOM_OUT", "IDB_BITMAP_ZOOM_IN"};
    for (const char* n : kNames) {
        if (base == n) return true;
    }
    return false;
}

QPixmap draw(const QString& base, Face face) {
    QPixmap pm(kPictureSize, kPictureSize);
    // A new pixmap has undefined content, so the fill has to come before any drawing.
    pm.fill(face == Face::Down ? QColor(170, 170, 170) : QColor(225, 225, 225));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A raised edge, sunk when pressed.
    p.setPen(face == Face::Down ? QColor(90, 90, 90) : Qt::white);
    p.drawLine(0, 0, kPictureSize - 1, 0);
    p.drawLine(0, 0, 0, kPictureSize - 1);
    // Drawn second, these two lines take the shared corners at top right and bottom left.
    p.setPen(face == Face::Down ? Qt::white : QColor(90, 90, 90));
    p.drawLine(kPictureSize - 1, 0, kPictureSize - 1, kPictureSize - 1);
    p.drawLine(0, kPictureSize - 1, kPictureSize - 1, kPictureSize - 1);
    if (face == Face::Focus) {
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
        // With a one-pixel pen the outline spans 27 + 1 pixels, from 2 to 29, which leaves two
        // pixels free on each side.
        p.drawRect(2, 2, kPictureSize - 5, kPictureSize - 5);
    }
    p.setPen(QPen(face == Face::Disabled ? QColor(150, 150, 150) : QColor(20, 20, 80), 2));
    p.setBrush(Qt::NoBrush);
    // Shifted only after the edge is drawn, so the glyph moves and the frame stays put.
    if (face == Face::Down) p.translate(1, 1);
    drawGlyph(p, base);
    return pm;
}

}  // namespace

QPixmap pictureButtonBitmap(const QString& name) {
    static const std::pair<const char*, Face> kSuffixes[] = {
        {"_UP", Face::Up}, {"_DOWN", Face::Down}, {"_FOCUS", Face::Focus}, {"_DISABLED", Face::Disabled}};
    for (const auto& [suffix, face] : kSuffixes) {
        if (name.endsWith(suffix)) {
            // "IDB_BITMAP_OPEN_UP" has 18 characters; taking off the 3 of "_UP" leaves the 15 of
            // "IDB_BITMAP_OPEN".
            const QString base = name.left(name.size() - static_cast<qsizetype>(std::strlen(suffix)));
            if (knownBase(base)) return draw(base, face);
        }
    }
    return {};
}

// For an unknown base the pictures are all null; QIcon ignores null pixmaps, so the icon stays
// null too.
QIcon pictureButtonIcon(const QString& baseName) {
    QIcon icon;
    icon.addPixmap(pictureButtonBitmap(baseName + "_UP"), QIcon::Normal, QIcon::Off);
    icon.addPixmap(pictureButtonBitmap(baseName + "_DOWN"), QIcon::Selected, QIcon::Off);
    // The pressed picture is filed a second time because a checked button asks for the On state.
    icon.addPixmap(pictureButtonBitmap(baseName + "_DOWN"), QIcon::Normal, QIcon::On);
    icon.addPixmap(pictureButtonBitmap(baseName + "_FOCUS"), QIcon::Active, QIcon::Off);
    icon.addPixmap(pictureButtonBitmap(baseName + "_DISABLED"), QIcon::Disabled, QIcon::Off);
    return icon;
}

}  // namespace qv::glimmark
