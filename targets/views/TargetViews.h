#pragma once
// The three kinds of target view of the main window and their state: the layout, the main
// view (with targetImage and lineToPing), the bottom view, the recent views, their colour
// tables, the view altitude and the measurement. It rebuilds the pictures only on the events
// that change them (a shown target, a moved target point, a confirmed bottom, a layout, a
// zoom); the window paints what it holds and forwards its mouse events and timer here.

#include <array>
#include <cstdint>
#include <functional>

#include "targets/geometry/TargetGeometry.h"
#include "targets/image/ColourTables.h"
#include "targets/image/MainViewImage.h"
#include "targets/image/RecentViewImage.h"
#include "targets/views/TargetMeasurer.h"
#include "targets/views/BottomViewImage.h"
#include "targets/views/ViewLayout.h"

namespace qv::glimmark {

class target;

// What the views read of the main window's target workflow.
class TargetViewSource {
public:
    virtual ~TargetViewSource() = default;
    virtual target* shownTarget() = 0;
    virtual const target* recentTarget(int slot) const = 0;
    virtual double viewPixelSize() const = 0;
    virtual GeometrySettings geometrySettings() const = 0;
    // The layout decided how many recent views there are.
    virtual void setRecentCount(int count) = 0;
};

class TargetViews {
public:
    // Recent views are drawn at five times their target's own pixel size.
    static constexpr double kRecentScale = 5.0;

    explicit TargetViews(TargetViewSource& source);

    // Lays the views out for a client area; without force nothing happens when the size is
    // unchanged. Recreates the pictures and redraws. True when it laid out.
    bool layoutViews(int clientWidth, int clientHeight, int controlRowHeight, bool force);
    void refreshTargetView();
    void buildMainView();
    void drawRecentViews();
    void clearViews();
    void resetMeasurePoints() { measurer.resetMeasurePoints(); }
    void initColourTables();
    // A start message began a target: its palette goes into every view's data colours.
    void paletteArrived(const target& incoming);

    // Right double-click in the main view, left double-click in the bottom view (client
    // coordinates); true when the target changed and the views were redrawn.
    bool moveTargetPoint(int x, int y);
    bool confirmBottom(int x, int y);

    // Runs once, the first time the main view's picture is made (the window opens the Target
    // Information and Measurements windows then).
    std::function<void()> onFirstMainView;

    const ViewLayout& layout() const { return layout_; }
    const MainViewImage& mainView() const { return main_; }
    const BottomViewImage& bottomView() const { return bottom_; }
    const RecentViewImage& recentView(int k) const { return recent_[static_cast<size_t>(k)]; }
    const ColourTables& colourTables() const { return tables_; }
    // Whether a view shows a picture; otherwise it shows the background pattern.
    bool mainDrawn() const { return mainDrawn_; }
    bool bottomDrawn() const { return bottomDrawn_; }
    bool recentDrawn(int k) const { return recentDrawn_[static_cast<size_t>(k)]; }
    // Rises whenever a picture changes, so the window renders its back buffers only then.
    uint64_t generation() const { return generation_; }
    double viewAltitude() const { return viewAltitude_; }
    // The Height tool applies to side-scan targets only.
    bool heightToolEnabled() const { return heightToolEnabled_; }
    MainViewPlace mainPlace() const;

    TargetMeasurer measurer;

private:
    static bool drawable(const target& t);

    TargetViewSource& source_;
    ViewLayout layout_ = initialViewLayout();
    int clientWidth_ = -1;
    int clientHeight_ = -1;
    bool firstMainViewDone_ = false;
    MainViewImage main_;
    BottomViewImage bottom_;
    std::array<RecentViewImage, kMaxRecentViews> recent_;
    ColourTables tables_ = ColourTables::initial();
    bool mainDrawn_ = false;
    bool bottomDrawn_ = false;
    std::array<bool, kMaxRecentViews> recentDrawn_{};
    uint64_t generation_ = 0;
    double viewAltitude_ = 0;
    bool heightToolEnabled_ = true;
};

}  // namespace qv::glimmark
