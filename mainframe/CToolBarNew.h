#pragma once
// A toolbar of the main frame: its buttons and value boxes as its resource lists them, the
// flags the frame's arrangement reads, and a background painted in coloured bands behind the
// button groups (pixel ranges from the toolbar's left edge, by the system type's band table
// and the toolbar's band flags).
//
// User-interface thread only.

#include <QToolBar>
#include <functional>

#include "core/app/FrameTraits.h"

namespace qv {

class CToolBarNew final : public QToolBar {
public:
    explicit CToolBarNew(QWidget* parent = nullptr);

    // The band table of the system type; reviewMode is read at every paint.
    void setBands(ToolbarBands bands, std::function<bool()> reviewMode);

    bool inUse = false;
    bool shownOnce = false;
    bool showAtFirstSize = false;
    int bandLayout = 0;
    int bandVariant = 0;

    int resource() const { return resource_; }
    void setResource(int resource) { resource_ = resource; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolbarBands bands_ = ToolbarBands::FaceOnly;
    std::function<bool()> reviewMode_;
    int resource_ = 0;
};

}  // namespace qv
