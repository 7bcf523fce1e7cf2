#include "targets/ui/InformationWindows.h"

#include <QEvent>
#include <QMoveEvent>
#include <QResizeEvent>

#include "ui/WindowPlacement.h"

namespace qv::glimmark {

InformationWindows::InformationWindows(QWidget& owner, QWidget& client, std::function<const target*()> shown,
                                       const MainSettings& settings)
    : owner_(owner), client_(client), shown_(std::move(shown)), settings_(settings) {
    owner_.installEventFilter(this);
}

InformationWindows::~InformationWindows() {
    owner_.removeEventFilter(this);
    for (Slot& s : slots_) delete s.window.data();
}

InformationWindow* InformationWindows::make(Kind kind) {
    switch (kind) {
        case Measurements: return new mensurationDisplay(&owner_);
        case TargetInformation: return new targetInfoDisplay(&owner_);
        case NavigationOffsets: return new navOffsetsDisplay(&owner_);
    }
    return nullptr;
}

void InformationWindows::open(Kind kind) {
    Slot& s = slots_[kind];
    if (s.window && s.open) {
        if (!owner_.isMinimized()) s.window->show();
        s.window->raise();
        return;
    }
    // A window closed since the last tick goes now, so the command opens a new one rather
    // than raising a hidden one.
    delete s.window.data();
    s.open = true;
    s.window = make(kind);
    s.window->onClosed = [this, kind] { slots_[kind].open = false; };
    s.window->onMovedByOperator = [this, kind] { slots_[kind].docked = false; };
    s.window->adjustSize();
    // Placed before it shows (so it never shows elsewhere) and again once shown, when its
    // frame is known.
    place(kind);
    s.window->show();
    place(kind);
    s.docked = true;
    if (relayout) relayout();
}

QSize InformationWindows::frameSizeOf(const InformationWindow& window) const {
    // A window the window manager has not framed yet (it frames it some time after it is
    // shown) is taken with a frame like the main window's, or with room for a title bar and
    // a border where that is not framed either: a window placed under it then stays clear of
    // its last row.
    QMargins margins = ui::frameMarginsOf(window);
    if (margins.isNull()) margins = ui::frameMarginsOf(owner_);
    if (margins.isNull()) margins = kUnframedMargins;
    return window.geometry().size().grownBy(margins);
}

void InformationWindows::place(Kind kind) {
    InformationWindow& w = *slots_[kind].window;
    const QPoint topLeft = client_.mapToGlobal(QPoint(0, 0));
    const int L = topLeft.x();
    const int T = topLeft.y();
    const QSize size = frameSizeOf(w);
    // The right edge one pixel right of the client area's.
    const int left = L + client_.width() + 1 - size.width();
    auto dockedFrame = [this](Kind other) -> std::optional<QRect> {
        const Slot& o = slots_[other];
        if (!o.window || !o.docked || !o.open) return std::nullopt;
        return QRect(o.window->pos(), frameSizeOf(*o.window));
    };
    int top = T + kTopMargin;
    switch (kind) {
        case NavigationOffsets:
            top = T + client_.height() - size.height();
            break;
        case TargetInformation:
            if (const auto m = dockedFrame(Measurements); m && m->top() == top) top = m->bottom() + 2;
            break;
        case Measurements:
            if (const auto ti = dockedFrame(TargetInformation)) top = ti->bottom() + 2;
            break;
    }
    QRect frame(QPoint(left, top), size);
    // Under the others only while the client area has room for it there (on a short window
    // it would hang below, over what lies under the window or off the screen): else at the
    // top, beside them.
    if (kind != NavigationOffsets && frame.bottom() >= T + client_.height()) frame.moveTop(T + kTopMargin);
    // Left of every docked window it would cover.
    for (bool moved = true; moved;) {
        moved = false;
        for (int other = 0; other < kKinds; ++other) {
            const auto o = other == kind ? std::nullopt : dockedFrame(static_cast<Kind>(other));
            if (o && frame.intersects(*o)) {
                frame.moveRight(o->left() - 1);
                moved = true;
            }
        }
    }
    w.moveByOwner(frame.topLeft());
}

void InformationWindows::tick() {
    const target* t = shown_ ? shown_() : nullptr;
    for (Slot& s : slots_) {
        if (s.window && !s.open) {
            delete s.window.data();
            s.docked = false;
            s.hiddenByMinimise = false;
            continue;
        }
        if (s.window && s.window->isVisible()) s.window->refresh(t, settings_);
    }
}

void InformationWindows::moveDocked(QPoint delta) {
    if (delta.isNull()) return;
    for (Slot& s : slots_)
        if (s.window && s.docked) s.window->moveByOwner(s.window->pos() + delta);
}

void InformationWindows::ownerStateChanged() {
    const bool minimised = owner_.isMinimized();
    for (Slot& s : slots_) {
        if (!s.window) continue;
        if (minimised && s.window->isVisible()) {
            s.window->hide();
            s.hiddenByMinimise = true;
        } else if (!minimised && s.hiddenByMinimise) {
            s.hiddenByMinimise = false;
            if (s.open) s.window->show();
        }
    }
}

bool InformationWindows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &owner_) {
        switch (event->type()) {
            case QEvent::Move: {
                const auto* e = static_cast<QMoveEvent*>(event);
                moveDocked(e->pos() - e->oldPos());
                break;
            }
            case QEvent::Resize: {
                // Docked windows keep to the main window's right edge.
                const auto* e = static_cast<QResizeEvent*>(event);
                if (e->oldSize().isValid()) moveDocked(QPoint(e->size().width() - e->oldSize().width(), 0));
                break;
            }
            case QEvent::WindowStateChange:
                ownerStateChanged();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qv::glimmark
