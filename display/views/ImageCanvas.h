#pragma once
// A waterfall engine's canvas over a window's 32-bit back buffer.

#include <QImage>
#include <QSize>

#include "display/views/WaterfallEngine.h"
#include "platform/MessageBoxService.h"

namespace qv {

// Makes `image` a 32-bit RGB image of `size` (a failed allocation of a non-empty image ends
// the program with exitCode after the "Out of Memory" box) and returns the canvas over it,
// empty when there is no image.
inline WaterfallCanvas remakeImageCanvas(QImage& image, QSize size, int exitCode) {
    image = QImage(size, QImage::Format_RGB32);
    if (!size.isEmpty() && image.isNull()) {
        platform::MessageBoxService::instance().fatalExit("Memory Allocation Error",
                                                          "Out of Memory", exitCode);
    }
    WaterfallCanvas canvas;
    if (!image.isNull()) {
        canvas.bits = reinterpret_cast<uint32_t*>(image.bits());
        canvas.width = image.width();
        canvas.height = image.height();
        canvas.stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(uint32_t));
    }
    return canvas;
}

}  // namespace qv
