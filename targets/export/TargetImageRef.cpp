/*
 * Paints the target mark straight into the picture that the image reference points to, leaving the
 * point itself uncovered.
 */
#include "targets/export/TargetImageRef.h"

namespace qv::glimmark {

namespace {

void red(const TargetImageRef& image, int x, int y) {
    // Clips each pixel, so that a mark near an edge cannot write outside the picture.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint8_t* p = image.pixel(x, y);
    p[0] = 255;
    p[1] = 0;
    p[2] = 0;
}

}  // namespace

void drawTargetMark(const TargetImageRef& image) {
    if (!image.usable()) return;
    const int x = image.markColumn;
    const int w = image.width;
    const int h = image.height;
    const int mid = h / 2;
    // The bars reach 21 columns to the left and 20 to the right. With the mark at column 100 they
    // cover 79 to 93 and 106 to 120.
    if (x > 25 && h > 4) {
        for (int c = x - 21; c <= x - 7; ++c) {
            red(image, c, mid - 1);
            red(image, c, mid + 1);
        }
    }
    if (x < w - 25 && h > 4) {
        for (int c = x + 6; c <= x + 20; ++c) {
            red(image, c, mid - 1);
            red(image, c, mid + 1);
        }
    }
    if (x > 4 && x < w - 4 && h > 50) {
        for (int r = mid - 21; r <= mid - 7; ++r) {
            red(image, x - 1, r);
            red(image, x + 1, r);
        }
        for (int r = mid + 6; r <= mid + 20; ++r) {
            red(image, x - 1, r);
            red(image, x + 1, r);
        }
    }
}

}  // namespace qv::glimmark
