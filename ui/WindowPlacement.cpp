#include "ui/WindowPlacement.h"

#include <QWidget>

namespace qv::ui {

using settings::WindowPlacementRecord;

WindowPlacementRecord placementOf(const QWidget& window) {
    WindowPlacementRecord r;
    r.status = window.isMinimized()   ? WindowPlacementRecord::kStatusMinimised
               : window.isMaximized() ? WindowPlacementRecord::kStatusMaximised
                                      : WindowPlacementRecord::kStatusNormal;
    const QRect normal = (window.isMinimized() || window.isMaximized()) && window.normalGeometry().isValid()
                             ? window.normalGeometry()
                             : window.geometry();
    r.left = normal.left();
    r.top = normal.top();
    r.right = normal.left() + normal.width();
    r.bottom = normal.top() + normal.height();
    return r;
}

void applyPlacement(QWidget& window, const WindowPlacementRecord& record) {
    if (window.isMinimized() || window.isMaximized()) window.showNormal();
    if (record.right > record.left && record.bottom > record.top)
        window.setGeometry(record.left, record.top, record.right - record.left, record.bottom - record.top);
    if (record.status == WindowPlacementRecord::kStatusMinimised) window.showMinimized();
    else if (record.status == WindowPlacementRecord::kStatusMaximised) window.showMaximized();
}

}  // namespace qv::ui
