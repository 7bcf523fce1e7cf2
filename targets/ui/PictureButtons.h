#pragma once
// The pictures of the nine picture buttons, drawn in code: each button has four pictures
// (its base name with "_UP", "_DOWN", "_FOCUS" and "_DISABLED"), which become the normal,
// pressed, focused and disabled modes of its icon.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qv::glimmark {

inline constexpr int kPictureSize = 32;

// One picture: base name plus state suffix; a null pixmap for an unknown name.
QPixmap pictureButtonBitmap(const QString& name);
// The four pictures of a base name as one icon.
QIcon pictureButtonIcon(const QString& baseName);

}  // namespace qv::glimmark
