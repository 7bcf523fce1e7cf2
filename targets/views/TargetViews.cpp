/*
 * Keeps the pictures of the main, bottom and recent views in step with the shown target and the
 * client size. A layout sizes the rasters and then refreshes; an accepted target edit ends in the
 * same refresh, which computes the geometry before the pictures that depend on it. The drawn flags
 * say which views hold a picture, and rebuilding raises the generation counter by which a painter
 * knows that its buffers are stale.
 */
#include "targets/views/TargetViews.h"

#include <new>

#include "platform/MessageBoxService.h"
#include "targets/geometry/PingFields.h"
#include "targets/model/Target.h"
#include "targets/views/TargetEdits.h"

namespace qv::glimmark {

namespace {
constexpr int kExitTargetImage = -37;
}

TargetViews::TargetViews(TargetViewSource& source) : source_(source) {
    initColourTables();
}

void TargetViews::initColourTables() {
    tables_ = ColourTables::initial();
    for (RecentViewImage& r : recent_) r.dataColours = tables_.data;
}

void TargetViews::paletteArrived(const target& incoming) {
    tables_.setPalette(incoming.record.palette);
    // Each recent view holds its own copy of the data colours, so a new palette reaches it only
    // through this loop.
    for (RecentViewImage& r : recent_) r.dataColours = tables_.data;
}

bool TargetViews::layoutViews(int CW, int CH, int controlRowHeight, bool force) {
    if (!force && CW == clientWidth_ && CH == clientHeight_) return false;
    clientWidth_ = CW;
    clientHeight_ = CH;
    layout_ = glimmark::layoutViews(CW, CH, controlRowHeight);
    // Told before any recent view is drawn, since drawRecentViews asks the source for the targets
    // of these slots.
    source_.setRecentCount(layout_.recentCount);

    try {
        main_.resize(layout_.mainView.width(), layout_.mainView.height());
    } catch (const std::bad_alloc&) {
        platform::MessageBoxService::instance().fatalExit("Out of Memory", "Memory Allocation Error",
                                                          kExitTargetImage);
        return true;
    }
    bottom_.raster.reset(layout_.bottomView.width(), layout_.bottomView.height());
    for (int k = 0; k < kMaxRecentViews; ++k) {
        const ViewRect& r = layout_.recentViews[static_cast<size_t>(k)];
        recent_[static_cast<size_t>(k)].raster.reset(r.width(), r.height());
    }
    // The rasters have just been recreated, so no view counts as drawn until the redraw below
    // fills it.
    mainDrawn_ = bottomDrawn_ = false;
    recentDrawn_.fill(false);
    ++generation_;
    // A layout that leaves the main picture empty does not use up the single call. The flag is set
    // before the callback runs, so a layout started from inside it cannot call it again.
    if (!firstMainViewDone_ && !main_.targetImage.empty()) {
        firstMainViewDone_ = true;
        if (onFirstMainView) onFirstMainView();
    }
    refreshTargetView();
    // The refresh reaches the recent views only when the shown target has a main ping, so they are
    // drawn here for the other cases.
    drawRecentViews();
    return true;
}

bool TargetViews::drawable(const target& t) {
    switch (t.record.state) {
        case StateReceivedComplete:
        case 4:
        case StateStoredComplete:
        case StateSaved:
            return true;
        default:
            return false;
    }
}

void TargetViews::refreshTargetView() {
    bottom_.bottomViewOffset = 0;
    target* t = source_.shownTarget();
    if (!t || main_.targetImage.empty() || bottom_.raster.empty()) return;
    heightToolEnabled_ = !isSubBottom(*t);
    ++generation_;
    if (!drawable(*t)) {
        // An incomplete capture is not drawn: its views show their background, never the
        // picture of the target shown before it.
        main_.lineToPing.fill(LinePings{});
        mainDrawn_ = bottomDrawn_ = false;
        return;
    }
    bottom_.raster.fillFace();
    bottomDrawn_ = true;
    if (t->mainPing()) {
        // The palette and the altitude must be in place before buildMainView, which draws with
        // both.
        tables_.setPalette(t->record.palette);
        if (const auto altitude = computeTargetGeometry(*t, source_.geometrySettings())) {
            viewAltitude_ = *altitude;
            t->positionComputed = true;  // the exports may now give its position
        }
        buildMainView();
        drawRecentViews();
    } else {
        // Without its target point there is no main picture; never the previous target's.
        main_.lineToPing.fill(LinePings{});
        mainDrawn_ = false;
    }
    buildBottomView(bottom_, *t);
}

void TargetViews::buildMainView() {
    // The measure points are pixels of the old picture and mean nothing on the new one. The ping
    // and sample pairs stored in the target are not touched.
    resetMeasurePoints();
    const target* t = source_.shownTarget();
    glimmark::buildMainView(main_, t, {source_.viewPixelSize(), viewAltitude_}, tables_);
    if (t && !main_.targetImage.empty()) mainDrawn_ = true;
    ++generation_;
}

void TargetViews::drawRecentViews() {
    for (int k = 0; k < kMaxRecentViews; ++k) {
        const size_t i = static_cast<size_t>(k);
        // Cleared first, so a slot without a target or a raster falls back to the background. A
        // target with a pixel size of 0.1 is drawn at 0.5.
        recentDrawn_[i] = false;
        if (k >= layout_.recentCount || recent_[i].raster.empty()) continue;
        if (const target* t = source_.recentTarget(k)) {
            buildRecentView(recent_[i], *t, t->record.pixelSize * kRecentScale);
            recentDrawn_[i] = true;
        }
    }
    ++generation_;
}

void TargetViews::clearViews() {
    mainDrawn_ = bottomDrawn_ = false;
    // With no ping on any line, clicks in the main view find nothing to act on.
    main_.lineToPing.fill(LinePings{});
    bottom_.bottomViewFirstPing = -1;
    ++generation_;
}

MainViewPlace TargetViews::mainPlace() const {
    // Built anew for each call so that the zoom is current; the image pointer refers to this
    // object's own picture.
    return {layout_.mainView, source_.viewPixelSize(), &main_};
}

bool TargetViews::moveTargetPoint(int x, int y) {
    target* t = source_.shownTarget();
    if (!t || !glimmark::moveTargetPoint(*t, mainPlace(), x, y)) return false;
    // A new main ping changes the geometry as well as the picture, so a full refresh is needed,
    // not just buildMainView.
    refreshTargetView();
    return true;
}

bool TargetViews::confirmBottom(int x, int y) {
    target* t = source_.shownTarget();
    if (!t || !glimmark::confirmBottom(*t, bottom_, layout_.bottomView, x, y)) return false;
    refreshTargetView();
    return true;
}

}  // namespace qv::glimmark
