#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/Clock.h"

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

QMargins frameMarginsBetween(const QRect& frame, const QRect& client) {
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    // The window manager makes a frame before it gives it its size: a frame read meanwhile (a
    // pixel square) lies inside the client area, its margins negative. Placed with those, a
    // window would take the wrong place and about twice its size; it is not framed yet.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    return margins;
}

QMargins frameMarginsOf(const QWidget& window) {
    return frameMarginsBetween(window.frameGeometry(), window.geometry());
}

namespace {

// How much of a title bar stays reachable at the sides and the bottom of the screen.
constexpr int kTitleGrip = 100;

QRect availableAround(const QWidget& window, const QRect& frame) {
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft() + QPoint(frame.width() / 2, 0));
    if (!screen) screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Puts the frame on the rectangle with the margins known now.
QMargins placeFrame(QWidget& window, const QRect& frame) {
    const QMargins margins = frameMarginsOf(window);
    const QRect client = clientRectOnScreen(frame, margins, availableAround(window, frame));
    window.resize(client.size());
    // A move places the frame, so the window manager puts the title bar where it belongs
    // even before it has told its size.
    window.move(client.topLeft() - QPoint(margins.left(), margins.top()));
    return margins;
}

// Waits for the window manager's frame around a window placed before it was framed, then puts
// the frame on the rectangle once more with the margins it has, and goes once they hold. The
// frame arrives without an event of the window's own when the manager keeps the client where it
// was, so the keeper looks every few milliseconds, and gives up a few seconds after it began, by
// the program's clock (looks come late on a busy machine: counted, they would last far longer).
// The first margins read may be those of a frame whose client position is not known yet (all of
// the border at its right and bottom): the window is placed again whenever its margins change,
// until they have held for a few looks. A window that sizes itself meanwhile (a control shown,
// a word gone) keeps its size: the frame goes to the rectangle's corner at the size the window
// chose, not back to the size it was placed with.
class FrameKeeper final : public QObject {
public:
    static constexpr const char* kName = "frameKeeper";
    static constexpr int kLookMs = 50;
    static constexpr int kSteadyLooks = 3;

    FrameKeeper(QWidget& window, const QRect& frame)
        : QObject(&window), window_(&window), frame_(frame), size_(window.size()), giveUp_(kFramePlacementGiveUpMs) {
        setObjectName(kName);
        window.installEventFilter(this);
        timer_.setInterval(kLookMs);
        connect(&timer_, &QTimer::timeout, this, &FrameKeeper::look);
        timer_.start();
    }

    // Done, or a later placement takes over: the keeper does nothing more and goes (later: the
    // placement may come from within its own look, through the window's resize).
    void retire() {
        timer_.stop();
        setObjectName(QString());
        retired_ = true;
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A resize the program makes (not the window manager's answer, nor this keeper's own)
        // is the window's own size from now on. (A hidden window is told its size only as it
        // shows: the change is taken from the size last seen.)
        if (watched == window_ && event->type() == QEvent::Resize && !retired_) {
            const QSize now = static_cast<const QResizeEvent*>(event)->size();
            if (!event->spontaneous() && !placing_) frame_.setSize(frame_.size() + (now - size_));
            size_ = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void look() {
        if (window_ && window_->isVisible()) {
            if (const QMargins margins = frameMarginsOf(*window_); !margins.isNull()) {
                if (!placedWith_ || *placedWith_ != margins) {
                    placing_ = true;
                    const QMargins placedWith = placeFrame(*window_, frame_);
                    placing_ = false;
                    if (retired_) return;
                    placedWith_ = placedWith;
                    steadyLooks_ = 0;
                } else if (++steadyLooks_ >= kSteadyLooks) {
                    retire();
                    return;
                }
            }
        }
        if (giveUp_.expired()) retire();  // no window manager frames this window
    }

    QPointer<QWidget> window_;
    QRect frame_;
    QSize size_;  // the window's size when last seen
    platform::Deadline giveUp_;
    QTimer timer_;
    std::optional<QMargins> placedWith_;
    int steadyLooks_ = 0;
    bool placing_ = false;
    bool retired_ = false;
};

}  // namespace

void placeFrameAgainWhenFramed(QWidget& window, const QRect& frame) {
    for (QObject* earlier : window.findChildren<QObject*>(FrameKeeper::kName, Qt::FindDirectChildrenOnly))
        static_cast<FrameKeeper*>(earlier)->retire();
    if (frameMarginsOf(window).isNull()) new FrameKeeper(window, frame);
}

bool framePlacementPending(const QWidget& window) {
    return window.findChild<QObject*>(FrameKeeper::kName, Qt::FindDirectChildrenOnly) != nullptr;
}

QRect clientRectOnScreen(const QRect& frame, const QMargins& margins, const QRect& screen) {
    QRect f = frame;
    if (screen.isValid()) {
        // A rectangle made for a larger screen is made no larger than this one.
        f.setSize(f.size().boundedTo(screen.size()));
        const int grip = std::min(kTitleGrip, f.width());
        if (f.left() > screen.right() + 1 - grip) f.moveLeft(screen.right() + 1 - grip);
        if (f.right() < screen.left() + grip - 1) f.moveRight(screen.left() + grip - 1);
        const int title = std::max(margins.top(), 1);
        if (f.top() > screen.bottom() + 1 - title) f.moveTop(screen.bottom() + 1 - title);
        if (f.top() < screen.top()) f.moveTop(screen.top());
    }
    return f.marginsRemoved(margins);
}

QRect freePlaceOnScreen(const QRect& frame, const std::vector<QRect>& keepClear, const QRect& screen) {
    if (!screen.isValid()) return frame;
    QRect f(frame.topLeft(), frame.size().boundedTo(screen.size()));
    const int lastX = screen.right() + 1 - f.width();
    const int lastY = screen.bottom() + 1 - f.height();
    f.moveTo(std::clamp(f.left(), screen.left(), lastX), std::clamp(f.top(), screen.top(), lastY));
    auto firstMet = [&](const QRect& r) -> const QRect* {
        for (const QRect& k : keepClear)
            if (r.intersects(k)) return &k;
        return nullptr;
    };
    if (!firstMet(f)) return f;
    // The columns to try: this one, then the ones just right of each rectangle to keep clear,
    // those right of this one first.
    std::vector<int> columns{f.left(), screen.left()};
    for (const QRect& k : keepClear) columns.push_back(k.right() + 1);
    std::erase_if(columns, [&](int x) { return x < screen.left() || x > lastX; });
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::stable_partition(columns.begin(), columns.end(), [&](int x) { return x >= f.left(); });
    for (const int start : {f.top(), screen.top()}) {
        for (const int x : columns) {
            // Down the column, each time past the bottom of what the place met: every place
            // above that bottom meets it too.
            QRect r(QPoint(x, start), f.size());
            while (r.top() <= lastY) {
                const QRect* met = firstMet(r);
                if (!met) return r;
                r.moveTop(met->bottom() + 1);
            }
        }
    }
    return f;
}

namespace {

bool meetsAny(const QRect& place, const std::vector<QRect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.intersects(place); });
}

std::vector<QRect> joined(std::initializer_list<const std::vector<QRect>*> lists) {
    std::vector<QRect> all;
    for (const std::vector<QRect>* list : lists) all.insert(all.end(), list->begin(), list->end());
    return all;
}

// Whether a place stands on the corner of another window: exactly there, or off it by no more
// than the few pixels kept round what a window is placed clear of.
bool onACorner(QPoint place, const std::vector<QPoint>& corners) {
    constexpr int kSameCorner = 8;
    return std::any_of(corners.begin(), corners.end(), [&](QPoint c) {
        return std::abs(c.x() - place.x()) <= kSameCorner && std::abs(c.y() - place.y()) <= kSameCorner;
    });
}

std::vector<QPoint> cornersOf(const std::vector<QRect>& rects) {
    std::vector<QPoint> corners;
    for (const QRect& r : rects) corners.push_back(r.topLeft());
    return corners;
}

int64_t coveredArea(const QRect& place, const std::vector<QRect>& rects) {
    int64_t covered = 0;
    for (const QRect& r : rects) {
        const QRect met = r & place;
        if (!met.isEmpty()) covered += int64_t{met.width()} * met.height();
    }
    return covered;
}

// The place that covers the least of what comes first, then the least of the rest, the nearest
// to where the window was among equals.
class LeastCovering {
public:
    explicit LeastCovering(QPoint from) : from_(from) {}
    void offer(const QRect& place, int64_t first, int64_t then) {
        const int64_t dx = place.left() - from_.x();
        const int64_t dy = place.top() - from_.y();
        const std::tuple<int64_t, int64_t, int64_t> score{first, then, dx * dx + dy * dy};
        if (!best_.isValid() || score < score_) {
            best_ = place;
            score_ = score;
        }
    }
    const QRect& best() const { return best_; }

private:
    QPoint from_;
    QRect best_;
    std::tuple<int64_t, int64_t, int64_t> score_{};
};

// leastCoveringPlace, what it covers of `first` before what it covers of `rather`; a place
// whose corner is one of `taken` (exactly on a window open there, which it would hide whole,
// its title bar and all) counting as covering its own area once more of each: as bad as
// hiding that much of what is watched.
QRect leastCoveringAvoiding(const QRect& frame, const std::vector<QRect>& never, const std::vector<QRect>& first,
                            const std::vector<QRect>& rather, const std::vector<QPoint>& taken, const QRect& screen) {
    if (!screen.isValid()) return {};
    const QSize size = frame.size().boundedTo(screen.size());
    const int lastX = screen.right() + 1 - size.width();
    const int lastY = screen.bottom() + 1 - size.height();
    // The best place touches an edge of the screen or of a rectangle on each axis: those
    // lines, and where the window is now, are all the places to try.
    std::vector<int> xs{frame.left(), screen.left(), lastX};
    std::vector<int> ys{frame.top(), screen.top(), lastY};
    for (const std::vector<QRect>* rects : {&never, &first, &rather}) {
        for (const QRect& r : *rects) {
            xs.push_back(r.right() + 1);
            xs.push_back(r.left() - size.width());
            ys.push_back(r.bottom() + 1);
            ys.push_back(r.top() - size.height());
        }
    }
    // Off a taken corner by about a title bar's height, as a window manager cascades windows:
    // where every edge is a taken corner, the place that shows the one below's title.
    constexpr int kCascade = 30;
    for (const QPoint& corner : taken) {
        xs.push_back(corner.x() + kCascade);
        ys.push_back(corner.y() + kCascade);
    }
    auto usable = [](std::vector<int>& v, int first, int last) {
        for (int& x : v) x = std::clamp(x, first, last);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    usable(xs, screen.left(), lastX);
    usable(ys, screen.top(), lastY);
    LeastCovering least(frame.topLeft());
    for (const int y : ys)
        for (const int x : xs) {
            const QRect place(QPoint(x, y), size);
            if (meetsAny(place, never)) continue;
            const bool onAnother = onACorner(place.topLeft(), taken);
            const int64_t hidden = onAnother ? int64_t{place.width()} * place.height() : int64_t{0};
            least.offer(place, coveredArea(place, first) + hidden, coveredArea(place, rather) + hidden);
        }
    return least.best();
}

}  // namespace

QRect leastCoveringPlace(const QRect& frame, const std::vector<QRect>& never, const std::vector<QRect>& rather,
                         const QRect& screen) {
    return leastCoveringAvoiding(frame, never, {}, rather, {}, screen);
}

QRect placeClearOf(const QRect& frame, const KeepClearOf& keep, const QRect& screen) {
    if (!screen.isValid()) return frame;
    const std::vector<QRect> all = joined({&keep.never, &keep.watched, &keep.open});
    if (screen.contains(frame) && !meetsAny(frame, all)) return frame;
    const QRect free = freePlaceOnScreen(frame, all, screen);
    if (!meetsAny(free, all)) return free;
    // No place free of the windows open beside: one still clear of what is watched, over the
    // least of them (never exactly on one of them).
    const std::vector<QPoint> taken = cornersOf(keep.open);
    if (const QRect place =
            leastCoveringAvoiding(frame, joined({&keep.never, &keep.watched}), {}, keep.open, taken, screen);
        place.isValid())
        return place;
    return leastCoveringAvoiding(frame, keep.never, keep.watched, keep.open, taken, screen);
}

QRect grownInPlace(const QRect& before, QSize size, const KeepClearOf& keep, const QRect& screen) {
    if (!screen.isValid() || size.width() > screen.width() || size.height() > screen.height()) return {};
    // The positions on one axis where the grown window holds the one before (or, narrower on
    // it, lies within it) and lies on the screen: those touching an edge of the range or of a
    // rectangle to keep clear are all that need trying.
    auto positions = [&](int start, int length, int grown, int first, int last, auto edges) {
        const int lo = std::max(std::min(start, start + length - grown), first);
        const int hi = std::min(std::max(start, start + length - grown), last + 1 - grown);
        std::vector<int> at;
        if (lo > hi) return at;
        at = {start, start + length - grown, lo, hi};
        for (const std::vector<QRect>* rects : {&keep.never, &keep.watched, &keep.open})
            for (const QRect& r : *rects) {
                const auto [low, high] = edges(r);
                at.push_back(high + 1);
                at.push_back(low - grown);
            }
        for (int& p : at) p = std::clamp(p, lo, hi);
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        return at;
    };
    const std::vector<int> xs = positions(before.left(), before.width(), size.width(), screen.left(), screen.right(),
                                          [](const QRect& r) { return std::pair{r.left(), r.right()}; });
    const std::vector<int> ys = positions(before.top(), before.height(), size.height(), screen.top(), screen.bottom(),
                                          [](const QRect& r) { return std::pair{r.top(), r.bottom()}; });
    const std::vector<QPoint> taken = cornersOf(keep.open);
    LeastCovering least(before.topLeft());
    for (const int y : ys)
        for (const int x : xs) {
            const QRect place(QPoint(x, y), size);
            // Never exactly on another window: that one would be hidden whole.
            if (!meetsAny(place, keep.never) && !onACorner(place.topLeft(), taken))
                least.offer(place, coveredArea(place, keep.watched), coveredArea(place, keep.open));
        }
    return least.best();
}

void keepAboveOthers(QWidget& window, bool above) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == above) return;
    // setWindowFlags would make the window anew; the flag on the native window is told to the
    // window manager as it stands (and read when the window is mapped).
    window.overrideWindowFlags(window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, above));
    if (QWindow* native = window.windowHandle()) {
        native->setFlags(window.windowFlags());
        if (above && window.isVisible()) window.raise();
    }
}

QRect tallestFreeBand(const std::vector<QRect>& never, const QRect& screen) {
    if (!screen.isValid()) return {};
    std::vector<std::pair<int, int>> taken;  // rows [top, bottom] a rectangle takes
    for (const QRect& r : never)
        if (r.bottom() >= screen.top() && r.top() <= screen.bottom()) taken.emplace_back(r.top(), r.bottom());
    std::sort(taken.begin(), taken.end());
    QRect best;
    int from = screen.top();
    auto consider = [&](int top, int bottom) {
        if (bottom >= top && bottom - top + 1 > best.height())
            best = QRect(screen.left(), top, screen.width(), bottom - top + 1);
    };
    for (const auto& [top, bottom] : taken) {
        consider(from, top - 1);
        from = std::max(from, bottom + 1);
    }
    consider(from, screen.bottom());
    return best;
}

bool scrollToHeight(QWidget& window, int height) {
    if (window.height() <= height) return true;
    static constexpr const char* kScrolled = "scrolledContents";
    auto* area = window.findChild<QScrollArea*>(kScrolled, Qt::FindDirectChildrenOnly);
    if (!area) {
        QLayout* contents = window.layout();
        if (!contents) return false;
        // The window's layout, with every widget it holds, goes into the scroll area's widget
        // (setLayout takes a layout off the widget it was on); the window then holds only the
        // scroll area, and may be as low as the screen needs.
        auto* inner = new QWidget;
        // The window keeps its margins round the scroll area: its rows stand where they stood.
        const QMargins margins = contents->contentsMargins();
        contents->setContentsMargins(0, 0, 0, 0);
        inner->setLayout(contents);
        area = new QScrollArea(&window);
        area->setObjectName(kScrolled);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(inner);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(margins);
        column->addWidget(area);
        // Shown now: a layout shows a widget added to a visible window only at the event loop's
        // next turn, and until then every control of the window counts as hidden.
        area->show();
        // Now, not at the next event loop's turn: the minimum size the contents gave the window
        // goes with them.
        column->activate();
    }
    // As wide as before, and the scroll bar beside.
    const int bar = area->verticalScrollBar()->sizeHint().width();
    const int width = std::max(window.width(), area->widget()->minimumSizeHint().width() + bar);
    window.resize(width, height);
    return true;
}

namespace {

// Whether the window manager draws a frame around the window (menus, tool tips and frameless
// windows have none).
bool getsFrame(const QWidget& window) {
    switch (window.windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return !(window.windowFlags() & Qt::FramelessWindowHint);
    }
}

}  // namespace

QRect expectedFrameOf(const QWidget& window, const QMargins& unframed) {
    if (!frameMarginsOf(window).isNull() || !getsFrame(window)) return window.frameGeometry();
    return window.geometry().marginsAdded(unframed);
}

std::vector<QRect> titleBarsOnScreen(const QWidget* except, const QMargins& unframed) {
    std::vector<QRect> bars;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == except || !top->isVisible() || top->isMinimized()) continue;
        const bool framed = !frameMarginsOf(*top).isNull();
        const QRect frame = expectedFrameOf(*top, unframed);
        const int title = framed ? top->geometry().top() - frame.top() : getsFrame(*top) ? unframed.top() : 0;
        if (title > 0) bars.emplace_back(frame.left(), frame.top(), frame.width(), title);
    }
    return bars;
}

WindowPlacementRecord framePlacementOf(const QWidget& window) {
    WindowPlacementRecord r = placementOf(window);
    const QMargins m = frameMarginsOf(window);
    r.left -= m.left();
    r.top -= m.top();
    r.right += m.right();
    r.bottom += m.bottom();
    return r;
}

void applyFramePlacement(QWidget& window, const WindowPlacementRecord& record) {
    if (window.isMinimized() || window.isMaximized()) window.showNormal();
    if (record.right > record.left && record.bottom > record.top) {
        for (QObject* earlier : window.findChildren<QObject*>(FrameKeeper::kName, Qt::FindDirectChildrenOnly))
            static_cast<FrameKeeper*>(earlier)->retire();
        const QRect frame(record.left, record.top, record.right - record.left, record.bottom - record.top);
        const QMargins used = placeFrame(window, frame);
        // Not framed yet (not shown, or the window manager has not answered): once more when it is.
        if (used.isNull()) new FrameKeeper(window, frame);
    }
    if (record.status == WindowPlacementRecord::kStatusMinimised) window.showMinimized();
    else if (record.status == WindowPlacementRecord::kStatusMaximised) window.showMaximized();
}

}  // namespace qv::ui
